#pragma once

#include "Parlor/Controller/MessagesAppHost.h"
#include "Parlor/Host/FolderConversation.h"
#include "Parlor/Host/MessagesHostState.h"

#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <memory>

namespace Parlor {

// parlor-host's side of the extension: the window with its conversation pane and the extension's pane, the
// folder conversation, and the presentation style, which it reports to the controller as the Messages app
// would. Main thread only.
class MessagesHost final : public QObject, public MessagesAppHost {
    Q_OBJECT

public:
    // Loads the window into `engine`, whose views are installed already. The conversation is `folder`.
    MessagesHost(QQmlApplicationEngine& engine, const QString& folder);
    // Closes the window first: it binds to the state that goes with the host.
    ~MessagesHost() override;

    bool isLoaded() const { return m_window != nullptr; }
    QQuickWindow* window() const { return m_window; }
    MessagesHostState& state() { return m_state; }
    const std::shared_ptr<FolderConversation>& conversation() const { return m_conversation; }

    std::shared_ptr<Conversation> activeConversation() override;
    PresentationStyle presentationStyle() const override;
    void requestPresentationStyle(PresentationStyle style) override;
    QQmlEngine& engine() override { return m_engine; }
    QQuickItem* view() override { return m_pane; }

Q_SIGNALS:
    // After each transition, for the controller.
    void presentationStyleChanged(Parlor::PresentationStyle style);

private:
    QQmlApplicationEngine& m_engine;
    MessagesHostState m_state;
    std::shared_ptr<FolderConversation> m_conversation;
    QPointer<QQuickWindow> m_window;
    QPointer<QQuickItem> m_pane;
};

} // namespace Parlor
