/*
 * Test doubles that stand in for the chat, inbox, profile, search and daily-meme services, so view
 * models can run without a network. Each fake method appends a short text to its public `calls`
 * list. It then returns the `next()` task of its own `Reply` field, which holds that method's
 * stored answer, its stored failure and the queue of gates for held calls. `FakeChatUseCases` also
 * keeps the latest thread, reply target and photo bytes it was given. `FakeChatLiveUpdates`
 * matches pushes to reads by index through one deque of gates, so a test may push before or after
 * the generator waits. The free helpers build bare accounts, messages and threads.
 */
#pragma once

#include "Domain/Accounts/ProfileUseCases.h"
#include "Domain/Chat/ChatError.h"
#include "Domain/Chat/ChatLiveUpdates.h"
#include "Domain/Chat/ChatPhotoReading.h"
#include "Domain/Chat/ChatUseCases.h"
#include "Domain/Chat/InboxUseCases.h"
#include "Domain/Feed/SearchUseCases.h"
#include "Domain/Memes/TodayMemes.h"
#include "Support/Errors.h"
#include "Support/Ids.h"
#include "Support/Kit/Gate.h"

#include <QStringList>
#include <deque>
#include <exception>
#include <optional>

// Fakes of the chat use cases and the live channel for the chat view models' tests. Every call is recorded in
// `calls` as short text; each answer is given at once from a stored value, or, while its `hold` is on, waits on a
// gate of its own that the test opens or fails.
namespace ChatFakes {

// A plain error with no server reason. It is the usual scripted failure, and every picker method
// the tests do not expect to be called throws it.
struct Offline : Support::Error {
    Offline() : Error(QStringLiteral("offline")) {}
};

// A refusal that carries the server's own words.
struct Refused : Support::Error {
    // The base error text stays "refused" whatever reason is given; only `serverReason()` hands
    // back the given text.
    explicit Refused(QString reason) : Error(QStringLiteral("refused")), reason(std::move(reason)) {}
    std::optional<QString> serverReason() const override { return reason; }
    QString reason;
};

// Scripts the answers of one fake method. `hold` is read on each call of `next()`, so switching it
// between calls affects only later calls, and a held call never looks at `value` or `failure`.
template<typename T>
struct Reply {
    bool hold = false;
    // One gate per held call, in call order. A deque keeps existing elements in place when more
    // are appended, so the gate a suspended call waits on stays valid as later held calls add
    // theirs.
    std::deque<TestKit::Gate<T>> gates;
    // The answer for every unheld call while no failure is set.
    T value{};
    // Once set, every unheld call throws it until a test clears it by assigning nullptr.
    std::exception_ptr failure;

    // Wraps the error in an exception_ptr, so each later unheld call rethrows the same stored
    // error.
    template<typename E>
    void failWith(E error) { failure = std::make_exception_ptr(std::move(error)); }
    // Only valid after at least one held call, since `back()` needs a non-empty deque.
    TestKit::Gate<T>& last() { return gates.back(); }

    Support::Task<T> next()
    {
        if (hold) {
            // The gate is appended before the await, so the test reaches it through `last()` while
            // this call is suspended. Whatever value the test opens it with, or error it fails it
            // with, becomes this call's result.
            gates.emplace_back();
            co_return co_await gates.back().wait();
        }
        if (failure)
            std::rethrow_exception(failure);
        // The answer is copied into a local at call time, so changing `value` afterwards reaches
        // only later calls.
        T copy = value;
        co_return copy;
    }
};

// The same scripting for methods with no result. With no `value` to give, an unheld call without a
// failure just completes.
template<>
struct Reply<void> {
    bool hold = false;
    std::deque<TestKit::Gate<void>> gates;
    std::exception_ptr failure;

    template<typename E>
    void failWith(E error) { failure = std::make_exception_ptr(std::move(error)); }
    TestKit::Gate<void>& last() { return gates.back(); }

    Support::Task<void> next()
    {
        if (hold) {
            gates.emplace_back();
            co_await gates.back().wait();
            co_return;
        }
        if (failure)
            std::rethrow_exception(failure);
    }
};

// Only the id and optional username are set; every other account field keeps its default.
inline Domain::Account person(QString id, std::optional<QString> username = std::nullopt)
{
    Domain::Account account;
    account.id = std::move(id);
    account.username = std::move(username);
    return account;
}

// Every message is placed in thread "T1". The defaults give a sent "hi" from author "7".
inline Domain::ChatMessage message(QString id, QString authorId = QStringLiteral("7"), QString text = QStringLiteral("hi"),
                                   Domain::ChatMessage::State state = Domain::ChatMessage::State::sent)
{
    Domain::ChatMessage result;
    result.id = std::move(id);
    result.threadId = QStringLiteral("T1");
    result.authorId = std::move(authorId);
    result.text = std::move(text);
    result.state = state;
    return result;
}

inline Domain::ChatThread thread(QString id = QStringLiteral("T1"))
{
    Domain::ChatThread result;
    result.id = std::move(id);
    return result;
}

// Methods that take a thread record through `note`, which also sets `lastThread`. `react` and
// `deleteMessage` take no thread and append directly, so they leave `lastThread` as it was.
class FakeChatUseCases final : public Domain::ChatUseCases {
public:
    // Each entry is the method's short name followed by its key argument, e.g. "send hi", "older
    // 5" or "delete 42".
    QStringList calls;
    // The thread given with the latest call that takes one.
    std::optional<Domain::ChatThread> lastThread;
    // The message answered by the latest text send.
    std::optional<Domain::ChatMessage> lastReplyingTo;
    // The bytes passed to each `sendPhoto` call, in call order.
    QList<QByteArray> sentPhotos;

    Reply<std::optional<Domain::Account>> viewerReply;
    Reply<QList<Domain::ChatMessage>> cachedReply;
    Reply<QString> draftReply;
    Reply<void> saveDraftReply;
    Reply<Domain::MessagePage> latestReply;
    Reply<Domain::MessagePage> olderReply;
    Reply<QList<Domain::ChatMessage>> newerReply;
    // Every send (text, meme, photo, GIF) answers through this one.
    Reply<Domain::ChatMessage> sendReply;
    Reply<QList<Domain::MessageReaction>> reactReply;
    Reply<Domain::ReactionUpdates> reactionUpdatesReply;
    Reply<void> markReadReply;
    Reply<void> joinReply;
    Reply<void> pinReply;
    Reply<void> deleteReply;
    Reply<QList<Domain::ChatParticipant>> participantsReply;
    Reply<void> addReply;
    Reply<void> leaveReply;
    Reply<Domain::ChatThread> renameReply;
    Reply<Domain::ChatThread> setPhotoReply;
    Reply<Domain::ChatThread> makeOwnerReply;
    Reply<Domain::ChatThread> removeReply;

    Support::Task<std::optional<Domain::Account>> viewer() override
    {
        calls.append(QStringLiteral("viewer"));
        return viewerReply.next();
    }
    Support::Task<QList<Domain::ChatMessage>> cachedMessages(Domain::ChatThread thread) override
    {
        note(QStringLiteral("cached"), thread);
        return cachedReply.next();
    }
    Support::Task<QString> draft(Domain::ChatThread thread) override
    {
        note(QStringLiteral("draft"), thread);
        return draftReply.next();
    }
    Support::Task<void> saveDraft(QString text, Domain::ChatThread thread) override
    {
        note(QStringLiteral("saveDraft ") + text, thread);
        return saveDraftReply.next();
    }
    Support::Task<Domain::MessagePage> latest(Domain::ChatThread thread) override
    {
        note(QStringLiteral("latest"), thread);
        return latestReply.next();
    }
    Support::Task<Domain::MessagePage> older(Domain::ChatMessage than, Domain::ChatThread thread) override
    {
        note(QStringLiteral("older ") + than.id, thread);
        return olderReply.next();
    }
    Support::Task<QList<Domain::ChatMessage>> newer(Domain::ChatMessage than, Domain::ChatThread thread) override
    {
        note(QStringLiteral("newer ") + than.id, thread);
        return newerReply.next();
    }
    Support::Task<Domain::ChatMessage> send(QString text, Domain::ChatThread thread,
                                            std::optional<Domain::ChatMessage> replyingTo) override
    {
        note(QStringLiteral("send ") + text, thread);
        // Only text sends set this; meme, photo and GIF sends leave the previous value in place.
        lastReplyingTo = replyingTo;
        return sendReply.next();
    }
    Support::Task<QList<Domain::MessageReaction>> react(std::optional<QString> emoji,
                                                        Domain::ChatMessage message) override
    {
        // Clearing a reaction passes no emoji and is recorded as "none", e.g. "react none 42".
        calls.append(QStringLiteral("react ") + emoji.value_or(QStringLiteral("none")) + u' ' + message.id);
        return reactReply.next();
    }
    Support::Task<Domain::ReactionUpdates> reactionUpdates(Domain::ChatThread thread, Support::Date since) override
    {
        // The date is written with no decimals ('f', 0) and is rounded, so 1234.6 seconds is
        // recorded as "reactionUpdates 1235".
        note(QStringLiteral("reactionUpdates ") + QString::number(since.secondsSinceReferenceDate, 'f', 0), thread);
        return reactionUpdatesReply.next();
    }
    Support::Task<Domain::ChatMessage> send(Domain::FeedMeme meme, Domain::ChatThread thread) override
    {
        note(QStringLiteral("sendMeme ") + meme.id, thread);
        return sendReply.next();
    }
    Support::Task<Domain::ChatMessage> sendPhoto(QByteArray jpeg, Domain::ChatThread thread) override
    {
        note(QStringLiteral("sendPhoto"), thread);
        sentPhotos.append(jpeg);
        return sendReply.next();
    }
    Support::Task<Domain::ChatMessage> sendGIF(QUrl url, Domain::ChatThread thread) override
    {
        note(QStringLiteral("sendGIF ") + url.toString(), thread);
        return sendReply.next();
    }
    Support::Task<void> markRead(Domain::ChatThread thread) override
    {
        note(QStringLiteral("markRead"), thread);
        return markReadReply.next();
    }
    Support::Task<void> join(Domain::ChatThread thread) override
    {
        note(QStringLiteral("join"), thread);
        return joinReply.next();
    }
    Support::Task<void> pin(std::optional<Domain::ChatMessage> message, Domain::ChatThread thread) override
    {
        // Unpinning passes no message and is recorded as "pin none".
        note(QStringLiteral("pin ") + (message ? message->id : QStringLiteral("none")), thread);
        return pinReply.next();
    }
    Support::Task<void> deleteMessage(Domain::ChatMessage message) override
    {
        calls.append(QStringLiteral("delete ") + message.id);
        return deleteReply.next();
    }
    Support::Task<QList<Domain::ChatParticipant>> participants(Domain::ChatThread thread) override
    {
        note(QStringLiteral("participants"), thread);
        return participantsReply.next();
    }
    Support::Task<void> add(QList<Domain::Account> accounts, Domain::ChatThread thread) override
    {
        QStringList ids;
        for (const Domain::Account& account : accounts)
            ids.append(account.id);
        // Ids are joined by commas without spaces, so accounts 5 and 6 give "add 5,6" and an empty
        // list gives "add ".
        note(QStringLiteral("add ") + ids.join(u','), thread);
        return addReply.next();
    }
    Support::Task<void> leave(Domain::ChatThread thread) override
    {
        note(QStringLiteral("leave"), thread);
        return leaveReply.next();
    }
    Support::Task<Domain::ChatThread> rename(Domain::ChatThread thread, QString name) override
    {
        note(QStringLiteral("rename ") + name, thread);
        return renameReply.next();
    }
    Support::Task<Domain::ChatThread> setPhoto(std::optional<QByteArray> jpeg, Domain::ChatThread thread) override
    {
        // Only whether a picture was given is recorded, not its bytes.
        note(jpeg ? QStringLiteral("setPhoto") : QStringLiteral("setPhoto none"), thread);
        return setPhotoReply.next();
    }
    Support::Task<Domain::ChatThread> makeOwner(Domain::Account account, Domain::ChatThread thread) override
    {
        note(QStringLiteral("makeOwner ") + account.id, thread);
        return makeOwnerReply.next();
    }
    Support::Task<Domain::ChatThread> remove(Domain::Account account, Domain::ChatThread thread) override
    {
        note(QStringLiteral("remove ") + account.id, thread);
        return removeReply.next();
    }

    // Counts exact entries only, so "send hi there" is not counted for "send hi".
    qsizetype count(const QString& call) const { return calls.count(call); }

private:
    // Records the call and remembers the thread, in that order.
    void note(const QString& call, const Domain::ChatThread& thread)
    {
        calls.append(call);
        lastThread = thread;
    }
};

// A live channel whose events the test pushes one by one; `finish()` ends the stream.
class FakeChatLiveUpdates final : public Domain::ChatLiveUpdates {
public:
    // "events T1", "sent 5 T1", "typing true T1 7", "reacted T1", in order.
    QStringList calls;
    // When false, the stream ends at once, as without a live channel.
    bool streams = true;

    // Fills the next push slot. Slots are matched by index, so the n-th push feeds the n-th read
    // whether the generator is already waiting on it or reaches it later.
    void push(Domain::ChatLiveEvent event) { gateAt(m_pushed++).open(std::optional<Domain::ChatLiveEvent>(event)); }
    // Fills the next slot with an empty optional, which the generator reads as the end of the
    // stream.
    void finish() { gateAt(m_pushed++).open(std::optional<Domain::ChatLiveEvent>()); }

    // Slots and counters belong to the fake, not to one stream, so a later `events` call goes on
    // from where earlier streams stopped reading.
    QCoro::AsyncGenerator<Domain::ChatLiveEvent> events(QString threadId) override
    {
        calls.append(QStringLiteral("events ") + threadId);
        if (!streams)
            co_return;
        while (true) {
            // The slot is claimed before waiting, so each read gets its own index even while
            // earlier reads are still pending.
            const std::size_t index = m_taken++;
            auto waiting = gateAt(index).wait();
            std::optional<Domain::ChatLiveEvent> next = co_await std::move(waiting);
            // An empty slot, from `finish()`, ends the generator instead of yielding.
            if (!next)
                co_return;
            co_yield *next;
        }
    }
    void sent(const QString& messageId, const QString& threadId) override
    {
        calls.append(QStringLiteral("sent ") + messageId + u' ' + threadId);
    }
    void setTyping(bool typing, const QString& threadId, const Domain::Account& account) override
    {
        calls.append(QStringLiteral("typing ") + (typing ? QStringLiteral("true ") : QStringLiteral("false ")) + threadId
                     + u' ' + account.id);
    }
    void reacted(const QString& threadId) override { calls.append(QStringLiteral("reacted ") + threadId); }

    qsizetype count(const QString& call) const { return calls.count(call); }

private:
    // Grows the deque up to `index`, so whichever of push and read comes first creates the slot.
    // Growing at the end leaves existing gates in place for readers already waiting.
    TestKit::Gate<std::optional<Domain::ChatLiveEvent>>& gateAt(std::size_t index)
    {
        while (m_gates.size() <= index)
            m_gates.emplace_back();
        return m_gates[index];
    }

    std::deque<TestKit::Gate<std::optional<Domain::ChatLiveEvent>>> m_gates;
    // Index of the next slot `push` or `finish` will fill.
    std::size_t m_pushed = 0;
    // Index of the next slot a stream will read.
    std::size_t m_taken = 0;
};

// Reads picked pictures as the test says: "read <file name>" for each call.
class FakeChatPhotoReading final : public Domain::ChatPhotoReading {
public:
    QStringList calls;
    Reply<QByteArray> jpegReply;

    Support::Task<QByteArray> jpeg(QUrl file) override
    {
        // Only the file name is recorded, so "/tmp/pick/a.jpg" reads as "read a.jpg".
        calls.append(QStringLiteral("read ") + file.fileName());
        return jpegReply.next();
    }
};

// The inbox's use cases, answering the same way: at once from `…Reply.value`, or at a gate while `hold` is on.
// Every call is recorded as short text ("threads -", "threads c1", "archive T1", "setUnread false T1").
class FakeInboxUseCases final : public Domain::InboxUseCases {
public:
    QStringList calls;

    Reply<std::optional<Domain::Account>> viewerReply;
    Reply<Domain::ChatThreadPage> threadsReply;
    Reply<QList<Domain::ChatThread>> cachedThreadsReply;
    Reply<std::optional<Domain::ChatThread>> threadReply;
    Reply<QList<Domain::ChatThread>> invitesReply;
    Reply<QList<Domain::ChatThread>> publicReply;
    Reply<QList<Domain::ChatThread>> cachedPublicReply;
    Reply<void> answerReply;
    Reply<Domain::ChatThread> chatReply;
    Reply<void> archiveReply;
    Reply<void> setMutedReply;
    Reply<void> setPinnedReply;
    Reply<QList<Domain::Account>> peopleReply;
    Reply<QSet<QString>> unreadMarksReply;
    Reply<void> setUnreadReply;
    // The people a chat was asked with, in order.
    QList<QList<Domain::Account>> chatsWith;

    Support::Task<std::optional<Domain::Account>> viewer() override
    {
        calls.append(QStringLiteral("viewer"));
        return viewerReply.next();
    }
    Support::Task<Domain::ChatThreadPage> threads(std::optional<QString> before) override
    {
        // The first page, with no `before` cursor, is recorded as "threads -".
        calls.append(QStringLiteral("threads ") + before.value_or(QStringLiteral("-")));
        return threadsReply.next();
    }
    Support::Task<QList<Domain::ChatThread>> cachedThreads() override
    {
        calls.append(QStringLiteral("cachedThreads"));
        return cachedThreadsReply.next();
    }
    Support::Task<std::optional<Domain::ChatThread>> thread(QString id) override
    {
        calls.append(QStringLiteral("thread ") + id);
        return threadReply.next();
    }
    Support::Task<QList<Domain::ChatThread>> invites() override
    {
        calls.append(QStringLiteral("invites"));
        return invitesReply.next();
    }
    Support::Task<QList<Domain::ChatThread>> publicThreads() override
    {
        calls.append(QStringLiteral("publicThreads"));
        return publicReply.next();
    }
    Support::Task<QList<Domain::ChatThread>> cachedPublicThreads() override
    {
        calls.append(QStringLiteral("cachedPublicThreads"));
        return cachedPublicReply.next();
    }
    Support::Task<void> answer(Domain::ChatThread thread, bool accept) override
    {
        // Written as "answer <thread id> <true|false>", e.g. "answer I2 false".
        calls.append(QStringLiteral("answer %1 %2").arg(thread.id, accept ? "true" : "false"));
        return answerReply.next();
    }
    Support::Task<Domain::ChatThread> chat(QList<Domain::Account> accounts) override
    {
        QStringList ids;
        for (const Domain::Account& account : accounts)
            ids.append(account.id);
        calls.append(QStringLiteral("chat ") + ids.join(u','));
        // The full accounts are kept, so tests can check more than the ids in `calls`.
        chatsWith.append(accounts);
        return chatReply.next();
    }
    Support::Task<void> archive(Domain::ChatThread thread) override
    {
        calls.append(QStringLiteral("archive ") + thread.id);
        return archiveReply.next();
    }
    Support::Task<void> setMuted(bool muted, Domain::ChatThread thread) override
    {
        calls.append(QStringLiteral("setMuted %1 %2").arg(muted ? "true" : "false", thread.id));
        return setMutedReply.next();
    }
    Support::Task<void> setPinned(bool pinned, Domain::ChatThread thread) override
    {
        calls.append(QStringLiteral("setPinned %1 %2").arg(pinned ? "true" : "false", thread.id));
        return setPinnedReply.next();
    }
    Support::Task<QList<Domain::Account>> people(QString query) override
    {
        // Brackets keep surrounding spaces visible, e.g. "people [ bob ]".
        calls.append(QStringLiteral("people [") + query + u']');
        return peopleReply.next();
    }
    Support::Task<QSet<QString>> unreadMarks() override
    {
        calls.append(QStringLiteral("unreadMarks"));
        return unreadMarksReply.next();
    }
    Support::Task<void> setUnread(bool unread, Domain::ChatThread thread) override
    {
        calls.append(QStringLiteral("setUnread %1 %2").arg(unread ? "true" : "false", thread.id));
        return setUnreadReply.next();
    }

    qsizetype count(const QString& call) const { return calls.count(call); }
};

// What the meme picker of a chat reads: the viewer's meme lists, the meme search and today's ready memes,
// answering like the fakes above. Calls read "me", "memes voted", "search cats", "topics", "picture r1".
class FakePickerProfiles final : public Domain::ProfileUseCases {
public:
    QStringList calls;
    Reply<std::optional<Domain::Account>> meReply;
    Reply<Domain::FeedPage> memesReply;

    Support::Task<std::optional<Domain::Account>> me() override
    {
        calls.append(QStringLiteral("me"));
        return meReply.next();
    }
    Support::Task<Domain::FeedPage> memes(Domain::ProfileList list, Domain::Account of, int page,
                                          Domain::ProfileMemeSort sort) override
    {
        // List, account id, page and sort are joined by spaces; the page goes through its own
        // `arg` call so it is formatted as an integer.
        calls.append(QStringLiteral("memes %1 %2 %3 %4").arg(Domain::rawValue(list), of.id).arg(page).arg(
            Domain::rawValue(sort)));
        return memesReply.next();
    }

    // These bodies have no co_await or co_return, so they are plain functions: the Offline error
    // is thrown by the call itself rather than carried in a returned task.
    Support::Task<Domain::Profile> profile(QString) override { throw Offline(); }
    Support::Task<std::optional<Domain::Profile>> profileNamed(QString) override { throw Offline(); }
    Support::Task<std::optional<Domain::Profile::Votes>> votesReceived(Domain::Account) override { throw Offline(); }
    Support::Task<Domain::Account> edit(Domain::ProfileEdit) override { throw Offline(); }
    Support::Task<Domain::Account> setAvatar(QByteArray) override { throw Offline(); }
    Support::Task<Domain::Account> removeAvatar() override { throw Offline(); }
    Support::Task<QList<Domain::CoverPhoto>> coverPhotos() override { throw Offline(); }
    Support::Task<QString> uploadCover(QByteArray) override { throw Offline(); }
    Support::Task<Domain::Profile> setPostNotifications(bool, Domain::Profile) override { throw Offline(); }
    // Always reports no cover address rather than throwing, since it is not asynchronous.
    std::optional<QUrl> coverURL(const Domain::Account&) const override { return std::nullopt; }
};

class FakePickerSearch final : public Domain::SearchUseCases {
public:
    QStringList calls;
    Reply<Domain::FeedPage> memesReply;

    Support::Task<Domain::FeedPage> memesMatching(QString query, qint64 page) override
    {
        // Recorded as query then page, e.g. "search cats 1".
        calls.append(QStringLiteral("search %1 %2").arg(query).arg(page));
        return memesReply.next();
    }
    // Like the profile methods above, these throw at the call itself.
    Support::Task<QList<Domain::MemeTag>> popularTags() override { throw Offline(); }
    Support::Task<QList<Domain::MemeTag>> tagsMatching(QString) override { throw Offline(); }
    Support::Task<Domain::FeedPage> memesTaggedWith(Domain::MemeTag, qint64) override { throw Offline(); }
};

class FakeTodayMemes final : public Domain::TodayMemes {
public:
    // The base gets three null pointers; the two overrides below answer from their replies and
    // never use it.
    FakeTodayMemes() : TodayMemes(nullptr, nullptr, nullptr) {}

    QStringList calls;
    Reply<QList<Domain::TopicPack>> topicsReply;
    Reply<QByteArray> pictureReply;

    Support::Task<QList<Domain::TopicPack>> topics() override
    {
        calls.append(QStringLiteral("topics"));
        return topicsReply.next();
    }
    Support::Task<QByteArray> picture(Domain::TopicPack::ReadyMeme meme) override
    {
        // Recorded by the ready meme's id, e.g. "picture r1".
        calls.append(QStringLiteral("picture ") + meme.id);
        return pictureReply.next();
    }
};

} // namespace ChatFakes
