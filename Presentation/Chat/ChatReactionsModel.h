#pragma once

#include "Domain/Chat/ChatLiveUpdates.h"
#include "Domain/Chat/ChatMessage.h"
#include "Domain/Chat/ChatThread.h"
#include "Domain/Chat/ChatUseCases.h"
#include "Support/Async/Clock.h"
#include "Support/Async/Task.h"
#include "Support/Date.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

namespace Presentation {

// The emoji reactions of the messages of one open conversation, kept apart from the messages so that a tap shows
// at once and the server's answer then corrects it. Main thread only.
class ChatReactionsModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isEnabled READ isEnabled CONSTANT)
    Q_PROPERTY(QVariant failure READ failureForView WRITE setFailureForView NOTIFY failureChanged)

public:
    using Table = QHash<QString, QList<Domain::MessageReaction>>;

    // Changes are asked for from the moment the model is made, by `clock`'s wall time.
    ChatReactionsModel(std::shared_ptr<Domain::ChatUseCases> chats, std::shared_ptr<Domain::ChatLiveUpdates> live,
                       Domain::ChatThread thread, bool isEnabled, std::shared_ptr<Support::Clock> clock,
                       QObject* parent = nullptr);
    ~ChatReactionsModel() override;

    // Message id to its reactions, where they are known apart from the message.
    const Table& byMessage() const { return m_byMessage; }
    bool isEnabled() const { return m_isEnabled; }
    // The last failed reaction's text; the screen clears it after showing it.
    const std::optional<QString>& failure() const { return m_failure; }
    void setFailure(const std::optional<QString>& failure);
    // The server time up to which changes have been fetched.
    Support::Date since() const { return m_since; }

    QList<Domain::MessageReaction> reactions(const Domain::ChatMessage& message) const;
    // Messages just loaded from the server: their reactions replace what is kept, the optimistic ones included.
    void took(const QList<Domain::ChatMessage>& messages);
    // The viewer tapped `emoji` on a sent message: tapping their own emoji takes it back, another one moves it.
    // Shown at once; the server's answer replaces it, a refusal puts back what was shown before. When the viewer
    // taps the same message again before the answer comes, only the latest tap's answer counts.
    Support::Task<void> toggle(QString emoji, Domain::ChatMessage message, std::optional<QString> viewerId);
    // Fetches the reactions that changed since the last refresh; a failure is ignored.
    Support::Task<void> refresh();

    Q_INVOKABLE void dismissFailure() { setFailure(std::nullopt); }
    QVariant failureForView() const;
    void setFailureForView(const QVariant& failure);

Q_SIGNALS:
    void byMessageChanged();
    void failureChanged();

private:
    void setEntry(const QString& messageId, const QList<Domain::MessageReaction>& reactions);

    std::shared_ptr<Domain::ChatUseCases> m_chats;
    std::shared_ptr<Domain::ChatLiveUpdates> m_live;
    Domain::ChatThread m_thread;
    bool m_isEnabled;
    Table m_byMessage;
    std::optional<QString> m_failure;
    Support::Date m_since;
    // The latest tap per message; the answers of earlier taps are dropped.
    QHash<QString, quint64> m_latestToggle;
    quint64 m_toggles = 0;
    // Refresh answers are applied only when newer than the last one applied.
    quint64 m_refreshes = 0;
    quint64 m_appliedRefresh = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Presentation
