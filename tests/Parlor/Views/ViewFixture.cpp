/*
 * Builds the fixture that the view tests share. A real composer runs over the shared fakes, and a
 * private QML engine gets the design system, an image pipeline and the views with the test clock.
 * showRoot creates the root view from the controller's URL, passes in the recorder's expand and
 * send as callbacks, and hosts it in a QQuickWindow. Helpers find items by objectName in the
 * window's visual tree and drive input through QTest at item centres. settle() after each step
 * lets posted work and polish finish, advance() moves only the fake clock, and waitUntil() waits
 * in real time.
 */
#include "ViewFixture.h"

#include "DesignSystem/Colors/Palette.h"
#include "DesignSystem/DesignSystemModule.h"
#include "Parlor/Controller/MessagesViewController.h"
#include "Parlor/Quick/ParlorViews.h"
#include "Platform/Http.h"
#include "Support/Kit/RunSync.h"

#include <QDir>
#include <algorithm>
#include <QJSValue>
#include <QQmlComponent>
#include <QTest>
#include <QtQuickTest/quicktest.h>

namespace ParlorTesting {

namespace {

// Depth-first and parent before children, so item() returns the first match in that order; a null
// start finds nothing.
void collect(QQuickItem* from, const QString& name, QList<QQuickItem*>& found)
{
    if (!from)
        return;
    if (from->objectName() == name)
        found.append(from);
    const QList<QQuickItem*> children = from->childItems();
    for (QQuickItem* child : children)
        collect(child, name, found);
}

} // namespace

ViewFixture::ViewFixture() : engine(std::make_unique<QQmlEngine>())
{
    // The trailing slash marks the output URL as a folder inside the temporary folder.
    composer = std::make_unique<Presentation::MessagesComposerViewModel>(templates, editor, renderer,
                                                                         QUrl::fromLocalFile(output.path() + "/"));
    // Pictures load from a closed loopback port: they fail at once, nothing leaves the machine.
    auto pipeline = std::make_shared<DesignSystem::ImagePipeline>(std::make_shared<Platform::NetworkHttp>(), std::nullopt);
    DesignSystem::install(*engine, {&settings, pipeline});
    // The views get the test clock, which is why debounces wait on advance() and not on real time.
    Parlor::installViews(*engine, {clock});
}

ViewFixture::~ViewFixture()
{
    // The root is parented to the window's content item only as a visual item, so it is deleted
    // here; root and window both go before the engine that created their QML objects.
    delete root;
    window.reset();
    engine.reset();
}

QQuickItem* ViewFixture::showRoot(QSize size)
{
    const QJSValue recorder = engine->newQObject(&actions);
    // newQObject would otherwise let the JS engine own and delete the recorder, which is a member
    // of the fixture.
    QQmlEngine::setObjectOwnership(&actions, QQmlEngine::CppOwnership);
    QQmlComponent component(engine.get(), Parlor::MessagesViewController::rootViewURL());
    QObject* made = component.createWithInitialProperties({
        {QStringLiteral("viewModel"), QVariant::fromValue(static_cast<QObject*>(composer.get()))},
        {QStringLiteral("expand"), QVariant::fromValue(recorder.property(QStringLiteral("expand")))},
        {QStringLiteral("send"), QVariant::fromValue(recorder.property(QStringLiteral("send")))},
    });
    root = qobject_cast<QQuickItem*>(made);
    // On failure the QML errors are reported and null is returned, so ASSERT_TRUE(showRoot())
    // stops the test.
    if (!root) {
        ADD_FAILURE() << component.errorString().toStdString();
        delete made;
        return nullptr;
    }
    window = std::make_unique<QQuickWindow>();
    window->resize(size);
    root->setParentItem(window->contentItem());
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // The window is activated so key events reach the focused item.
    window->requestActivate();
    settle();
    return root;
}

void ViewFixture::resize(QSize size)
{
    window->resize(size);
    settle();
}

QQuickItem* ViewFixture::item(const QString& name) const
{
    const QList<QQuickItem*> found = items(name);
    return found.isEmpty() ? nullptr : found.constFirst();
}

QList<QQuickItem*> ViewFixture::items(const QString& name) const
{
    QList<QQuickItem*> found;
    if (window)
        collect(window->contentItem(), name, found);
    return found;
}

void ViewFixture::click(QQuickItem* target)
{
    ASSERT_TRUE(target);
    // Settling first makes the target's geometry current before its centre is computed.
    settle();
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    settle();
}

void ViewFixture::settle()
{
    TestKit::drainEvents();
    // Polish is waited for only while a window exists, for at most two seconds.
    if (window)
        QQuickTest::qWaitForPolish(window.get(), 2000);
}

void ViewFixture::typeText(const QString& text)
{
    for (const QChar character : text) {
        // Letters map to their uppercase key code, while the event's text keeps the original
        // character and its case.
        const auto key = character == u' ' ? Qt::Key_Space : Qt::Key(character.toUpper().unicode());
        QTest::sendKeyEvent(QTest::Click, window.get(), key, QString(character), Qt::NoModifier);
    }
}

void ViewFixture::pressReturn()
{
    QTest::keyClick(window.get(), Qt::Key_Return);
}

void ViewFixture::advance(std::chrono::milliseconds duration)
{
    clock->advance(duration);
    settle();
}

bool ViewFixture::waitUntil(const std::function<bool()>& done)
{
    // Gives up after five seconds of real time and returns false.
    return QTest::qWaitFor(done, 5000);
}

void ViewFixture::openCaptionScreen()
{
    advance(std::chrono::milliseconds(350));
    ASSERT_TRUE(composer->state().isReady());
    // Chooses the first template of the ready state and waits for that work to complete before
    // looking for the fields.
    TestKit::runSync(composer->choose(composer->state().value()->constFirst()));
    ASSERT_TRUE(waitUntil([this] { return item(QStringLiteral("messages-caption-0")) != nullptr; }));
    settle();
}

void ViewFixture::screenshot(const QString& name)
{
    const QString folder = QDir::currentPath() + QStringLiteral("/artifacts");
    QDir().mkpath(folder);
    const auto previous = settings.colorScheme();
    // Both schemes are captured, with the window's background set to match each one and 30 ms for
    // the view to redraw; the previous scheme is restored afterwards.
    for (const auto scheme : {DesignSystem::DisplaySettings::Light, DesignSystem::DisplaySettings::Dark}) {
        settings.setColorScheme(scheme);
        window->setColor(DesignSystem::Palette::background().resolve(scheme == DesignSystem::DisplaySettings::Dark));
        QTest::qWait(30);
        const QString suffix = scheme == DesignSystem::DisplaySettings::Dark ? QStringLiteral("dark") : QStringLiteral("light");
        EXPECT_TRUE(window->grabWindow().save(folder + QStringLiteral("/parlor-%1-%2.png").arg(name, suffix)))
            << name.toStdString();
    }
    settings.setColorScheme(previous);
}

int ViewFixture::loads() const
{
    // Counts page-0 calls of any operation, whether search or browse.
    return int(std::count_if(templates->calls.cbegin(), templates->calls.cend(),
                             [](const TemplateCall& call) { return call.page == 0; }));
}

} // namespace ParlorTesting
