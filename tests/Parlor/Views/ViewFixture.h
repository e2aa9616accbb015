#pragma once

#include "DesignSystem/Images/ImagePipeline.h"
#include "DesignSystem/Quick/DisplaySettings.h"
#include "../Fakes/FakeComposerServices.h"
#include "Presentation/Creation/MessagesComposerViewModel.h"
#include "Support/Kit/TemporaryFolder.h"
#include "Support/Kit/TestClock.h"

#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>

namespace ParlorTesting {

// Hears the root view's requests.
class ActionRecorder : public QObject {
    Q_OBJECT
public:
    int expansions = 0;
    QList<QUrl> sent;

    Q_INVOKABLE void expand() { ++expansions; }
    Q_INVOKABLE void send(const QUrl& file) { sent.append(file); }
};

// The extension's root view over a real composer with fake use cases and renderer, in an offscreen window;
// the grid's debounce waits on a test clock.
class ViewFixture : public testing::Test {
protected:
    ViewFixture();
    ~ViewFixture() override;

    // Shows the root view in a window of `size`.
    QQuickItem* showRoot(QSize size = QSize(390, 640));
    void resize(QSize size);

    // The first item of the window with that objectName (visual tree, popups included).
    QQuickItem* item(const QString& name) const;
    QList<QQuickItem*> items(const QString& name) const;
    void click(QQuickItem* target);
    // Lets posted work run and the window lay out what changed.
    void settle();
    void typeText(const QString& text);
    void pressReturn();
    // Moves the virtual clock and lets the work it wakes run.
    void advance(std::chrono::milliseconds duration);
    // Lets the event loop run until `done` holds (real time, a few seconds at most).
    static bool waitUntil(const std::function<bool()>& done);
    // Opens the caption screen for the first template of a loaded grid.
    void openCaptionScreen();
    // Saves the window as <build>/artifacts/parlor-<name>-light.png and -dark.png.
    void screenshot(const QString& name);

    // First pages asked for (further pages, which cells coming on screen ask for, are not counted).
    int loads() const;

    std::shared_ptr<TestKit::TestClock> clock = std::make_shared<TestKit::TestClock>();
    std::shared_ptr<FakeTemplates> templates = std::make_shared<FakeTemplates>();
    std::shared_ptr<FakeEditor> editor = std::make_shared<FakeEditor>();
    std::shared_ptr<FakeRenderer> renderer = std::make_shared<FakeRenderer>();
    TestKit::TemporaryFolder output;
    std::unique_ptr<Presentation::MessagesComposerViewModel> composer;
    ActionRecorder actions;
    DesignSystem::DisplaySettings settings;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    QQuickItem* root = nullptr;
};

} // namespace ParlorTesting
