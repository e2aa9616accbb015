/*
 * Builds small chat values and an in-memory ChatRepository for the chat tests. The helpers make
 * participants, messages and threads that all use thread id "t1", and bot() makes the participant
 * with the bot account id. FakeChatRepository appends a text line to calls for most operations, so
 * tests can assert the exact order and arguments of requests. Its public fields let a test choose
 * failures, canned results, or a gate that holds send open. The thread, cache and invite queries
 * return empty results without recording anything.
 */
#pragma once

#include "Domain/Chat/ChatRepository.h"
#include "Domain/Feed/FeedTesting.h"
#include "Support/Errors.h"
#include "Support/Kit/Gate.h"

#include <QMap>
#include <QSet>
#include <QStringList>

// Shared by the chat tests: small values and a chat repository in memory that records every call.
namespace ChatTesting {

using FeedTesting::person;

// The third field is always true here, and muted defaults to false.
inline Domain::ChatParticipant member(QString id, std::optional<QString> username = std::nullopt,
                                      bool muted = false)
{
    return Domain::ChatParticipant{person(std::move(id), std::move(username)), muted, true};
}

// The thread id is fixed to "t1" to match the threads made by thread().
inline Domain::ChatMessage message(QString id, QString authorId, QString text = QString())
{
    Domain::ChatMessage message;
    message.id = std::move(id);
    message.threadId = QStringLiteral("t1");
    message.authorId = std::move(authorId);
    message.text = std::move(text);
    return message;
}

// The id is always "t1". A nullopt name and an empty QString name are different inputs, and the
// group rules treat them differently.
inline Domain::ChatThread thread(QList<Domain::ChatParticipant> participants,
                                 std::optional<QString> name = std::nullopt, bool isPublic = false)
{
    Domain::ChatThread thread;
    thread.id = QStringLiteral("t1");
    thread.participants = std::move(participants);
    thread.name = std::move(name);
    thread.isPublic = isPublic;
    return thread;
}

// The bot gets the username "bot".
inline Domain::ChatParticipant bot()
{
    return member(Domain::ChatMessage::botAccountId, QStringLiteral("bot"));
}

class FakeChatRepository final : public Domain::ChatRepository {
public:
    // One line per recorded call, in call order; for example, a first messages call for t1 records
    // "messages t1 -".
    QStringList calls;

    // How many of the next `messages` calls fail.
    int messagesFailures = 0;
    bool joinFails = false;
    // messages returns a copy of this page, and messagesNewerThan returns a copy of its message
    // list. By default it holds message m1 by author "a", with the page's flag set to true.
    Domain::MessagePage page{{message("m1", "a")}, true};
    // Reason per link as written by the URL; links not listed pass.
    QMap<QString, QString> linkProblems;
    // When set, linkProblem throws "offline" after recording the call.
    bool linkCheckFails = false;
    // When set, `send` waits for the test to answer.
    TestKit::Gate<void>* sendGate = nullptr;
    bool sendFails = false;
    // Copied onto every message that send returns, as its replyTo.
    std::optional<Domain::MessageQuote> storedQuote;
    // The mention ranges of each send, kept even when that send then fails.
    QList<QList<Domain::CommentText::MentionRange>> sentRanges;
    bool uploadFails = false;
    QList<Domain::MessageReaction> reactions;
    // setPhoto returns this URL when it is given bytes.
    std::optional<QUrl> newPhoto = QUrl(QStringLiteral("https://pics.test/new.jpg"));
    QList<Domain::Account> messaging;
    QSet<QString> marks;
    // Without it, drafts go to the interface's own operations, which keep nothing.
    bool keepsDrafts = false;
    // Drafts by thread id, used only while keepsDrafts is true.
    QMap<QString, QString> drafts;
    QStringList startedWith;
    // Account ids whose direct chat cannot be started.
    QSet<QString> unreachable;

    Support::Task<Domain::ChatThreadPage> threads(std::optional<QString> before) override
    {
        // "-" marks a call with no cursor.
        calls << "threads " + before.value_or("-");
        co_return Domain::ChatThreadPage{};
    }
    Support::Task<QList<Domain::ChatThread>> cachedThreads() override { co_return {}; }
    Support::Task<std::optional<Domain::ChatThread>> thread(QString) override { co_return std::nullopt; }
    Support::Task<QList<Domain::ChatThread>> publicThreads() override { co_return {}; }
    Support::Task<QList<Domain::ChatThread>> cachedPublicThreads() override { co_return {}; }
    Support::Task<QList<Domain::ChatThread>> invites() override { co_return {}; }
    Support::Task<Domain::ChatThread> startChat(QStringList accountIds) override
    {
        calls << "startChat " + accountIds.join(',');
        // The call is recorded before the check, so a refused start still shows in calls. The
        // first unreachable id makes the whole call throw.
        for (const QString& id : accountIds) {
            if (unreachable.contains(id))
                throw Support::Error("no chat with " + id);
        }
        Domain::ChatThread chat = ChatTesting::thread({});
        // The result's id is "with " plus the joined ids, so startChat({"a","b"}) gives a thread
        // with id "with a,b".
        chat.id = "with " + accountIds.join(',');
        co_return chat;
    }
    // record returns void, and a co_return of a void expression is allowed in a Task<void>
    // coroutine.
    Support::Task<void> archive(QString id) override { co_return record("archive " + id); }
    Support::Task<void> setMuted(bool muted, QString id) override
    {
        co_return record(QStringLiteral("setMuted %1 %2").arg(muted).arg(id));
    }
    Support::Task<void> setPinned(bool pinned, QString id) override
    {
        co_return record(QStringLiteral("setPinned %1 %2").arg(pinned).arg(id));
    }
    Support::Task<void> answerInvite(QString id, bool accept) override
    {
        co_return record(QStringLiteral("answerInvite %1 %2").arg(id).arg(accept));
    }
    Support::Task<void> join(QString threadId, bool again) override
    {
        // The second word is "again" or "first", depending on the flag.
        calls << QStringLiteral("join %1 %2").arg(threadId, again ? "again" : "first");
        if (joinFails)
            throw Support::Error(QStringLiteral("join refused"));
        co_return;
    }
    Support::Task<QList<Domain::Account>> messagingList(QString query) override
    {
        calls << "messagingList [" + query + "]";
        co_return QList<Domain::Account>(messaging);
    }
    Support::Task<Domain::MessagePage> messages(QString threadId, std::optional<QString> olderThan) override
    {
        calls << "messages " + threadId + " " + olderThan.value_or("-");
        // Each failing call uses up one failure: with messagesFailures = 2, the first two calls
        // throw "not a member" and the third returns the page.
        if (messagesFailures > 0) {
            --messagesFailures;
            throw Support::Error(QStringLiteral("not a member"));
        }
        co_return Domain::MessagePage(page);
    }
    Support::Task<QList<Domain::ChatMessage>> messagesNewerThan(QString threadId, QString newerThan) override
    {
        calls << "newer " + threadId + " " + newerThan;
        co_return QList<Domain::ChatMessage>(page.messages);
    }
    Support::Task<QList<Domain::ChatMessage>> cachedMessages(QString threadId) override
    {
        calls << "cached " + threadId;
        co_return {};
    }
    Support::Task<QString> draft(QString threadId) override
    {
        // Forwards to the base ChatRepository implementation and leaves the drafts map untouched.
        if (!keepsDrafts)
            co_return co_await ChatRepository::draft(threadId);
        co_return drafts.value(threadId);
    }
    Support::Task<void> saveDraft(QString draft, QString threadId) override
    {
        if (!keepsDrafts)
            co_return co_await ChatRepository::saveDraft(draft, threadId);
        drafts.insert(threadId, draft);
    }
    Support::Task<Domain::ChatMessage> send(QString text, QList<Domain::CommentText::MentionRange> mentionRanges,
                                            QString threadId, std::optional<QString> replyTo) override
    {
        calls << "send [" + text + "] " + threadId + " " + replyTo.value_or("-");
        // The ranges and the call are recorded before the wait, so a test can inspect them while
        // send is held at the gate.
        sentRanges << mentionRanges;
        // The gate is not owned here, so the test must keep it alive until send resumes.
        if (sendGate)
            co_await sendGate->wait();
        if (sendFails)
            throw Support::Error(QStringLiteral("send refused"));
        // The stored message has id "new" and author "me", echoes the text, and takes its thread
        // id from the argument.
        Domain::ChatMessage stored = message("new", "me", text);
        stored.threadId = threadId;
        stored.replyTo = storedQuote;
        co_return stored;
    }
    Support::Task<QList<Domain::MessageReaction>> react(std::optional<QString> emoji, QString messageId) override
    {
        calls << "react " + emoji.value_or("-") + " " + messageId;
        co_return QList<Domain::MessageReaction>(reactions);
    }
    Support::Task<Domain::ReactionUpdates> reactionUpdates(QString threadId, Support::Date since) override
    {
        // The date is written as its seconds since the reference date.
        calls << QStringLiteral("reactionUpdates %1 %2").arg(threadId).arg(since.secondsSinceReferenceDate);
        co_return Domain::ReactionUpdates{};
    }
    Support::Task<void> markRead(QString id) override { co_return record("markRead " + id); }
    Support::Task<void> pin(std::optional<QString> messageId, QString id) override
    {
        co_return record("pin " + messageId.value_or("-") + " " + id);
    }
    Support::Task<void> deleteMessage(QString id) override { co_return record("delete " + id); }
    Support::Task<std::optional<QString>> linkProblem(QUrl url) override
    {
        calls << "linkProblem " + url.toString();
        if (linkCheckFails)
            throw Support::Error(QStringLiteral("offline"));
        // Links are looked up by url.toString(), so a key must match the URL's printed form
        // exactly.
        if (linkProblems.contains(url.toString()))
            co_return linkProblems.value(url.toString());
        co_return std::nullopt;
    }
    Support::Task<QList<Domain::ChatParticipant>> participants(QString) override { co_return {}; }
    Support::Task<void> addParticipants(QStringList ids, QString id) override
    {
        co_return record("add " + ids.join(',') + " " + id);
    }
    Support::Task<void> leave(QString id) override { co_return record("leave " + id); }
    Support::Task<void> remove(QString accountId, QString id) override
    {
        co_return record("remove " + accountId + " " + id);
    }
    Support::Task<void> rename(QString id, std::optional<QString> name) override
    {
        co_return record("rename " + id + " " + name.value_or("-"));
    }
    Support::Task<std::optional<QUrl>> setPhoto(std::optional<QByteArray> jpeg, QString id) override
    {
        // The bytes are printed as Latin-1, so a test can pass readable text as the jpeg and see
        // it in calls.
        calls << "setPhoto " + (jpeg ? QString::fromLatin1(*jpeg) : QStringLiteral("-")) + " " + id;
        // Without bytes, the call answers nullopt.
        co_return jpeg ? newPhoto : std::nullopt;
    }
    Support::Task<QUrl> uploadPicture(QByteArray jpeg) override
    {
        calls << "upload " + QString::fromLatin1(jpeg);
        if (uploadFails)
            throw Support::Error(QStringLiteral("upload refused"));
        // The fixed result URL contains an encoded space.
        co_return QUrl(QStringLiteral("https://pics.test/up%20loaded.jpg"));
    }
    Support::Task<void> makeOwner(QString accountId, QString id) override
    {
        co_return record("makeOwner " + accountId + " " + id);
    }
    // Returns a copy, so a caller's set does not follow later changes to marks.
    Support::Task<QSet<QString>> unreadMarks() override { co_return QSet<QString>(marks); }
    // This call is not recorded in calls; its effect shows only in marks.
    Support::Task<void> setUnreadMark(bool unread, QString id) override
    {
        if (unread)
            marks.insert(id);
        else
            marks.remove(id);
        co_return;
    }

private:
    void record(const QString& call) { calls << call; }
};

} // namespace ChatTesting
