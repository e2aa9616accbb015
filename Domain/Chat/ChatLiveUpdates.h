#pragma once

#include "Domain/Accounts/Account.h"
#include "Support/Date.h"

#include <QList>
#include <QString>
#include <qcoro/qcoroasyncgenerator.h>
#include <variant>

namespace Domain {

// Someone typing in a thread, until the indication lapses unless renewed.
struct ChatTypist {
    QString accountId;
    QString username;
    Support::Date until;

    bool operator==(const ChatTypist&) const = default;
};

// What a live channel reports about one thread.
struct ChatLiveEvent {
    // A message arrived; the receiver fetches the newer messages itself.
    struct NewMessage {
        bool operator==(const NewMessage&) const = default;
    };
    // Everyone typing now; the receiver replaces its own list with it.
    struct Typing {
        QList<ChatTypist> typists;
        bool operator==(const Typing&) const = default;
    };
    // Reactions changed; the receiver fetches them itself.
    struct Reactions {
        bool operator==(const Reactions&) const = default;
    };

    std::variant<NewMessage, Typing, Reactions> value;

    bool operator==(const ChatLiveEvent&) const = default;
};

// The live channel of an open chat. Called on the main thread; no operation blocks or fails.
class ChatLiveUpdates {
public:
    virtual ~ChatLiveUpdates() = default;
    // The thread's events, read by the chat screen until the stream ends or the screen goes away.
    virtual QCoro::AsyncGenerator<ChatLiveEvent> events(QString threadId) = 0;
    // A message of the viewer was stored by the server.
    virtual void sent(const QString& messageId, const QString& threadId) = 0;
    virtual void setTyping(bool typing, const QString& threadId, const Account& account) = 0;
    // The viewer's reaction was stored by the server.
    virtual void reacted(const QString& threadId) = 0;
};

// The app has no live channel: the stream ends at once and the signals go nowhere, so the chat screens keep
// themselves current by polling.
class NoChatLiveUpdates final : public ChatLiveUpdates {
public:
    QCoro::AsyncGenerator<ChatLiveEvent> events(QString threadId) override;
    void sent(const QString&, const QString&) override {}
    void setTyping(bool, const QString&, const Account&) override {}
    void reacted(const QString&) override {}
};

} // namespace Domain
