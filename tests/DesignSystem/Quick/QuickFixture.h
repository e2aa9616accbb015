#pragma once

#include "DesignSystem/DesignSystemModule.h"
#include "DesignSystem/Images/ImagePipeline.h"
#include "DesignSystem/Quick/DisplaySettings.h"
#include "Support/Kit/LoopbackServer.h"
#include "Support/Kit/TemporaryFolder.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>
#include <memory>

// A QML engine with the DesignSystem module installed, its own display settings, and an image pipeline that
// fetches from a loopback server into a temporary Caches folder. Components are shown in an offscreen window.
class QuickFixture : public testing::Test {
protected:
    QuickFixture();
    ~QuickFixture() override;

    // Creates `qml` (which imports QtQuick and DesignSystem itself) filling a window of `size`. Fails the test
    // on QML errors.
    QQuickItem* show(const QByteArray& qml, QSize size = QSize(320, 200));

    template<typename T = QQuickItem>
    T* child(const char* objectName) const
    {
        return m_root ? m_root->findChild<T*>(QString::fromLatin1(objectName)) : nullptr;
    }

    // Whether the item and all its ancestors are visible (QQuickItem::isVisible already folds in ancestors).
    static bool shown(const QQuickItem* item) { return item && item->isVisible() && item->opacity() > 0; }

    // The shown component goes away, as when its screen closes.
    void destroyRoot();
    void click(QQuickItem* item);
    // Lets the event loop run until `done` holds; false when it did not within a few seconds of real time.
    static bool waitUntil(const std::function<bool()>& done);

    // Saves the window as <build folder>/artifacts/<name>-light.png and -dark.png.
    void screenshot(const QString& name);

    QQuickWindow& window() { return *m_window; }
    QQuickItem* root() const { return m_root; }

    TestKit::LoopbackServer server;
    TestKit::TemporaryFolder caches;
    DesignSystem::DisplaySettings settings;
    std::shared_ptr<DesignSystem::ImagePipeline> pipeline;
    std::unique_ptr<QQmlEngine> engine;

private:
    std::unique_ptr<QQuickWindow> m_window;
    QQuickItem* m_root = nullptr;
};
