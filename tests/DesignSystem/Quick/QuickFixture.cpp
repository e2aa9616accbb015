/*
 * Implements the QuickFixture helpers. The constructor installs the DesignSystem module on the
 * engine with the fixture's display settings and an image pipeline whose disk cache lives in the
 * temporary caches folder. show compiles QML, places its root item in a fresh window and waits
 * until that window is exposed. screenshot grabs the window once per colour scheme. destroyRoot
 * and the destructor delete the root, which no QObject parent owns.
 */
#include "DesignSystem/Quick/QuickFixture.h"

#include "DesignSystem/Colors/Palette.h"
#include "Platform/Http.h"

#include <QDir>
#include <QImage>
#include <QQmlComponent>
#include <QTest>

// Members are initialised in declaration order, so caches exists before its path is used here and
// the engine is created after the pipeline.
QuickFixture::QuickFixture()
    : pipeline(std::make_shared<DesignSystem::ImagePipeline>(
          std::make_shared<Platform::NetworkHttp>(), DesignSystem::ImagePipeline::cacheFolder(caches.path())))
    , engine(std::make_unique<QQmlEngine>())
{
    // The settings object is passed by address, so it must outlive the engine. It does, because
    // the engine is reset first in the destructor.
    DesignSystem::install(*engine, {&settings, pipeline});
}

QuickFixture::~QuickFixture()
{
    // The root is deleted before its window and the engine that created it. The remaining members
    // then go in reverse declaration order.
    delete m_root;
    m_window.reset();
    engine.reset();
}

QQuickItem* QuickFixture::show(const QByteArray& qml, QSize size)
{
    QQmlComponent component(engine.get());
    // The base URL makes relative references in the QML resolve against the current directory.
    component.setData(qml, QUrl::fromLocalFile(QDir::current().filePath(QStringLiteral("Test.qml"))));
    // create is attempted only for a compiled component; otherwise the failure message carries the
    // component's status and errors.
    QObject* created = component.isReady() ? component.create() : nullptr;
    if (!created) {
        ADD_FAILURE() << "status " << component.status() << ": " << component.errorString().toStdString();
        return nullptr;
    }
    m_root = qobject_cast<QQuickItem*>(created);
    if (!m_root) {
        ADD_FAILURE() << "the QML's root is not an item";
        // A non-item root is deleted here because nothing else owns it.
        delete created;
        return nullptr;
    }
    m_window = std::make_unique<QQuickWindow>();
    m_window->resize(size);
    // setParentItem sets only the visual parent, not the QObject parent, so the fixture still
    // deletes the root itself.
    m_root->setParentItem(m_window->contentItem());
    m_root->setSize(size);
    m_window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    return m_root;
}

void QuickFixture::destroyRoot()
{
    delete m_root;
    m_root = nullptr;
}

void QuickFixture::click(QQuickItem* item)
{
    ASSERT_TRUE(item);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

bool QuickFixture::waitUntil(const std::function<bool()>& done)
{
    return QTest::qWaitFor(done, 10000);
}

void QuickFixture::screenshot(const QString& name)
{
    const QString folder = QDir::currentPath() + QStringLiteral("/artifacts");
    QDir().mkpath(folder);
    const auto previous = settings.colorScheme();
    for (const auto scheme : {DesignSystem::DisplaySettings::Light, DesignSystem::DisplaySettings::Dark}) {
        settings.setColorScheme(scheme);
        // The window's clear colour is set from the palette for each scheme, so areas the
        // component leaves unpainted match the scheme.
        m_window->setColor(DesignSystem::Palette::background().resolve(scheme == DesignSystem::DisplaySettings::Dark));
        // Let bindings and painted items catch up before grabbing.
        QTest::qWait(50);
        const QImage image = m_window->grabWindow();
        const QString suffix = scheme == DesignSystem::DisplaySettings::Dark ? QStringLiteral("dark") : QStringLiteral("light");
        EXPECT_TRUE(image.save(folder + QStringLiteral("/%1-%2.png").arg(name, suffix))) << name.toStdString();
    }
    settings.setColorScheme(previous);
}
