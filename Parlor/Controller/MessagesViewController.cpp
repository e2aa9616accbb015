/*
 * Implements the controller. The composer is made lazily by the factory, and from then on its
 * template and document changes are counted, so a send can compare the count taken when rendering
 * started with the current one. viewDidLoad makes the root view from QML once, wiring the expand
 * and send actions through a ViewActions bridge that the view then owns. A send hands the file to
 * the active conversation, whose completion only reports failures, then goes back and collapses
 * unless the user has moved on.
 */
#include "Parlor/Controller/MessagesViewController.h"

#include "Parlor/Composition/MessagesComposition.h"
#include "Parlor/Controller/ViewActions.h"
#include "Support/Errors.h"
#include "Support/Logging.h"

#include <QJSValue>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <cstdio>

namespace Parlor {

namespace {

QByteArray describe(std::exception_ptr error)
{
    // Rethrows to learn the error's type: a Support::Error gives its message, another standard
    // exception gives what(), and anything else gives a fixed text.
    try {
        std::rethrow_exception(error);
    } catch (const Support::Error& failure) {
        return failure.message().toUtf8();
    } catch (const std::exception& failure) {
        return failure.what();
    } catch (...) {
        return "unknown error";
    }
}

} // namespace

void reportInsertion(std::exception_ptr error)
{
    // No error means success, which prints nothing.
    if (!error)
        return;
    // One write, so that lines from several threads never interleave.
    const QByteArray line = "insertAttachment: " + describe(error).replace('\n', ' ') + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    // Flushed so the line is not held back in the buffer.
    std::fflush(stdout);
}

MessagesViewController::MessagesViewController(MessagesAppHost& host, ComposerFactory makeComposer)
    : m_host(host), m_makeComposer(std::move(makeComposer))
{
}

// The factory builds the standard deployment's graph on the composer's first read.
MessagesViewController::MessagesViewController(MessagesAppHost& host)
    : MessagesViewController(host, [] { return MessagesComposition::makeComposer(); })
{
}

MessagesViewController::~MessagesViewController()
{
    // The view binds to the composer: it goes first.
    delete m_rootView.data();
}

QUrl MessagesViewController::rootViewURL()
{
    return QUrl(QStringLiteral("qrc:/qt-project.org/imports/Parlor/MessagesRootView.qml"));
}

MessagesViewController::Composer& MessagesViewController::composer()
{
    if (!m_composer) {
        m_composer = m_makeComposer();
        // Watching starts as soon as the composer exists, so no change is missed.
        watchChoices();
    }
    return *m_composer;
}

void MessagesViewController::watchChoices()
{
    // Any change of template or document raises the count by one.
    const auto moved = [this] { ++m_choice; };
    connect(m_composer.get(), &Composer::chosenChanged, this, moved);
    connect(m_composer.get(), &Composer::documentChanged, this, moved);
    connect(m_composer.get(), &Composer::isRenderingChanged, this, [this] {
        // The count when a render starts is what a later send compares against; the end of a
        // render changes nothing.
        if (m_composer->isRendering())
            m_renderedChoice = m_choice;
    });
}

void MessagesViewController::viewDidLoad()
{
    // The composer is built even when the view already exists, and a second call makes no new
    // view.
    Composer& model = composer();
    if (m_rootView)
        return;

    QQmlEngine& engine = m_host.engine();
    auto* actions = new ViewActions(expandAction(), sendAction());
    // With C++ ownership the QML engine never deletes the bridge; it is deleted here on failure,
    // or with the root view afterwards.
    QQmlEngine::setObjectOwnership(actions, QQmlEngine::CppOwnership);
    const QJSValue bridge = engine.newQObject(actions);

    QQmlComponent component(&engine, rootViewURL());
    QObject* made = component.createWithInitialProperties({
        {QStringLiteral("viewModel"), QVariant::fromValue(static_cast<QObject*>(&model))},
        {QStringLiteral("expand"), QVariant::fromValue(bridge.property(QStringLiteral("expand")))},
        {QStringLiteral("send"), QVariant::fromValue(bridge.property(QStringLiteral("send")))},
    });
    auto* root = qobject_cast<QQuickItem*>(made);
    // On failure both objects made here are deleted and no view is hosted, so a later viewDidLoad
    // tries again.
    if (!root) {
        qCCritical(lcDaduzed) << "The Messages root view could not be made:" << component.errors();
        delete made;
        delete actions;
        return;
    }
    // From here the root view owns the bridge.
    actions->setParent(root);
    QQmlEngine::setObjectOwnership(root, QQmlEngine::CppOwnership);
    // The view follows the pane's size (it binds to its parent) and draws its own background.
    root->setParentItem(m_host.view());
    m_rootView = root;
}

void MessagesViewController::didTransitionToPresentationStyle(PresentationStyle style)
{
    // Only a collapse matters; expanding changes nothing.
    if (style != PresentationStyle::compact)
        return;
    Composer& model = composer();
    if (!model.chosen())
        return;
    // A running render keeps the caption screen; its send goes back by itself.
    if (model.isRendering())
        return;
    model.back();
}

std::function<void()> MessagesViewController::expandAction()
{
    QPointer<MessagesViewController> weak(this);
    return [weak] {
        // The weak pointer turns calls made after the controller is gone into no-ops.
        if (weak)
            weak->m_host.requestPresentationStyle(PresentationStyle::expanded);
    };
}

std::function<void(QUrl)> MessagesViewController::sendAction()
{
    QPointer<MessagesViewController> weak(this);
    return [weak](QUrl file) {
        if (weak)
            weak->send(file);
    };
}

void MessagesViewController::send(const QUrl& file)
{
    // With no open conversation nothing is inserted, but the rest still runs.
    if (const std::shared_ptr<Conversation> conversation = m_host.activeConversation())
        conversation->insertAttachment(file, std::nullopt, &reportInsertion);

    Composer& model = composer();
    // The user went back and opened another template while this meme rendered: the meme goes in, but their
    // new captions stay where they are.
    const bool movedOn = model.chosen() && m_renderedChoice && *m_renderedChoice != m_choice;
    // Cleared either way, so a later send without a render never compares against an old count.
    m_renderedChoice.reset();
    if (movedOn)
        return;
    model.back();
    // After a send the composer goes back to the grid and the extension asks to collapse.
    m_host.requestPresentationStyle(PresentationStyle::compact);
}

} // namespace Parlor
