#pragma once

#include "Parlor/Controller/MessagesAppHost.h"
#include "Presentation/Creation/MessagesComposerViewModel.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class QQuickItem;

namespace Parlor {

// The extension's entry point: the Messages app (its host) makes it, calls viewDidLoad and reports presentation
// changes. It builds the composer on first use, hosts the root view in the host's pane, and turns the views'
// two requests, for more room and for putting a rendered meme into the conversation, into calls on the host.
// Main thread only.
class MessagesViewController : public QObject {
    Q_OBJECT

public:
    using Composer = Presentation::MessagesComposerViewModel;
    using ComposerFactory = std::function<std::unique_ptr<Composer>()>;

    // Nothing is built yet: the composer comes from `makeComposer` on its first read.
    explicit MessagesViewController(MessagesAppHost& host, ComposerFactory makeComposer);
    // With the production composition root.
    explicit MessagesViewController(MessagesAppHost& host);
    ~MessagesViewController() override;

    // Built on the first read; the same object for the controller's whole life.
    Composer& composer();
    bool hasComposer() const { return m_composer != nullptr; }

    // Builds the composer and puts the root view into the host's pane.
    void viewDidLoad();
    // Collapsing to compact while a template is open, and nothing renders, goes back to the grid.
    void didTransitionToPresentationStyle(PresentationStyle style);

    // The views' requests. Each refers to the controller weakly: once it is gone they do nothing.
    std::function<void()> expandAction();
    std::function<void(QUrl)> sendAction();

    // The hosted root view; none before viewDidLoad.
    QQuickItem* rootView() const { return m_rootView; }

    // The URL of the root view's QML file.
    static QUrl rootViewURL();

private:
    void send(const QUrl& file);
    void watchChoices();

    MessagesAppHost& m_host;
    ComposerFactory m_makeComposer;
    std::unique_ptr<Composer> m_composer;
    QPointer<QQuickItem> m_rootView;
    // Counts the composer's changes of template or document, so a send can tell whether the user has moved on
    // to another template while the meme was rendering.
    quint64 m_choice = 0;
    std::optional<quint64> m_renderedChoice;
};

// What a failed insertion leaves: one line on standard output, "insertAttachment: " and the error's
// description. Success prints nothing. Safe on any thread.
void reportInsertion(std::exception_ptr error);

} // namespace Parlor
