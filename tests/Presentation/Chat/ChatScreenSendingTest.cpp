/*
 * Tests how the chat screen sends text, replies, photos, GIFs, stickers and memes. Each send first
 * lists a local entry. The server's message then replaces that entry, or a failure turns it into a
 * failed entry that can be retried or discarded. The fixture's fakes can hold a send open, so
 * tests check the screen in between and then release or fail each send in a chosen order. Every
 * test here starts with message 10 already shown, so shownIds reads as {"10", ...}.
 */
#include "tests/Presentation/Chat/ChatScreenFixture.h"

#include <QAbstractItemModel>
#include <QSignalSpy>

using namespace ChatFakes;
using namespace std::chrono_literals;
using Domain::ChatMessage;
using Presentation::ChatScreenViewModel;
using TestKit::runSync;

namespace {

// The generic text shown when a send fails without a reason of its own, as the failure table below
// expects.
const QString sendFailure = QStringLiteral("Couldn't send that. Tap it to try again.");
const QString photoText = QStringLiteral("📷 Sending a photo…");

class ChatSendingTest : public ChatScreenFixture {
protected:
    ChatSendingTest()
    {
        // One page holding message 10 and no older page, so every test begins with exactly one
        // shown message.
        chats->latestReply.value = Domain::MessagePage{messages({"10"}), false};
        appear();
    }

    // The server's copy of a message of the viewer.
    static ChatMessage stored(QString id, QString text)
    {
        return message(std::move(id), QStringLiteral("7"), std::move(text));
    }

    const ChatMessage& last() const { return model->messages().last(); }
};

} // namespace

TEST_F(ChatSendingTest, ATextShowsAtOnceAndTheServersMessageTakesItsPlace)
{
    // Blank after trimming, so canSend is false and send neither clears the draft nor calls the
    // use case.
    model->setDraft(QStringLiteral(" \n "));
    runSync(model->send());
    EXPECT_EQ(model->draft(), QStringLiteral(" \n ")) << "a blank draft sends nothing";
    EXPECT_FALSE(model->canSend());

    // Holds the send's answer so the local entry can be checked before the server replies.
    chats->sendReply.hold = true;
    model->setDraft(QStringLiteral("  hello  "));
    EXPECT_TRUE(model->canSend());
    auto sending = model->send();
    EXPECT_EQ(shownIds(), (QStringList{"10", "local~"}));
    const ChatMessage entry = last();
    EXPECT_TRUE(entry.id.startsWith(u"local-"));
    // The prefix "local-" is 6 characters long, so 36 characters follow it, and the next check
    // expects those in upper case.
    EXPECT_EQ(entry.id.size(), 6 + 36);
    EXPECT_EQ(entry.id, entry.id.toUpper().replace(QStringLiteral("LOCAL-"), QStringLiteral("local-")));
    EXPECT_EQ(entry.text, QStringLiteral("hello"));
    EXPECT_EQ(entry.authorId, QStringLiteral("7"));
    // The local entry takes its time from the test clock and counts as read.
    EXPECT_EQ(entry.createdAt, clock->now());
    EXPECT_TRUE(entry.isRead);
    // The screen scrolls to the new entry and empties the draft. The empty draft is saved just
    // before the send call.
    EXPECT_EQ(model->scrollTarget(), entry.id);
    EXPECT_EQ(model->draft(), QString());
    EXPECT_EQ(chats->calls.mid(chats->calls.size() - 2), (QStringList{"saveDraft ", "send hello"}));

    ChatMessage answer = stored(QStringLiteral("11"), QStringLiteral("hello"));
    // Releases the held send with the server's copy, whose author is then filled from the viewer.
    chats->sendReply.last().open(answer);
    runSync(std::move(sending));
    EXPECT_EQ(shownIds(), (QStringList{"10", "11"}));
    EXPECT_EQ(last().author, model->viewer()) << "the viewer stands in for a missing author";
    // The live channel is told the sent id and the thread id, and the thread's latest message and
    // the owner's notification follow the new id.
    EXPECT_EQ(live->calls.last(), QStringLiteral("sent 11 T1"));
    EXPECT_EQ(model->thread().latestMessage->id, QStringLiteral("11"));
    EXPECT_EQ(changes.last(), model->thread());
    // Runs the clock past the draft guard's checks, which the guard test shows ending before 600
    // ms.
    clock->advance(1s);
}

TEST_F(ChatSendingTest, TheServersMessageIsListedOnceWhateverArrivesFirst)
{
    chats->sendReply.hold = true;
    // A poll lists the server's copy of a photo before the send answers.
    auto photo = model->sendPhoto(QByteArray("jpeg"));
    chats->newerReply.value = {stored(QStringLiteral("11"), QStringLiteral("https://x.test/p.jpg"))};
    runSync(model->newerMessages());
    // The poll's copy is listed before the still-sending photo entry, which stays last.
    EXPECT_EQ(shownIds(), (QStringList{"10", "11", "local~"}));
    // The send answers with id 11, which is already listed, so the local entry is dropped and the
    // photo's pending data goes with it.
    chats->sendReply.last().open(stored(QStringLiteral("11"), QStringLiteral("https://x.test/p.jpg")));
    runSync(std::move(photo));
    EXPECT_EQ(shownIds(), (QStringList{"10", "11"}));
    EXPECT_TRUE(model->pendingPhotos().isEmpty());

    // The same text sent twice; the poll brings the second copy first, and takes the first entry as its echo.
    model->setDraft(QStringLiteral("ok"));
    auto first = model->send();
    model->setDraft(QStringLiteral("ok"));
    // Two held sends with equal text. The gates are indexed by send call, so the photo used
    // gates[0] and these use gates[1] and gates[2].
    auto second = model->send();
    EXPECT_EQ(shownIds(), (QStringList{"10", "11", "local~", "local~"}));
    chats->newerReply.value = {stored(QStringLiteral("13"), QStringLiteral("ok"))};
    runSync(model->newerMessages());
    EXPECT_EQ(shownIds(), (QStringList{"10", "11", "13", "local~"}));
    // The first send answers 12, and no entry matches it any more. The screen still lists 12,
    // placed before 13.
    chats->sendReply.gates[1].open(stored(QStringLiteral("12"), QStringLiteral("ok")));
    runSync(std::move(first));
    EXPECT_EQ(shownIds(), (QStringList{"10", "11", "12", "13", "local~"})) << "not lost";
    // 13 is already listed, so the remaining entry is removed without listing 13 twice.
    chats->sendReply.gates[2].open(stored(QStringLiteral("13"), QStringLiteral("ok")));
    runSync(std::move(second));
    EXPECT_EQ(shownIds(), (QStringList{"10", "11", "12", "13"}));
    clock->advance(1s);
}

TEST_F(ChatSendingTest, ARepliesCarriesItsQuoteAndAFailedReplyIsRetriedAsOne)
{
    const ChatMessage answered = model->messages().first();
    model->reply(answered);
    model->setDraft(QStringLiteral("sure"));
    // Every send fails with no connection until the failure is reset.
    chats->sendReply.failWith(Offline());
    runSync(model->send());
    // The reply target is cleared by the send and not restored after the failure, yet the failed
    // entry keeps the quote.
    EXPECT_FALSE(model->replyingTo());
    EXPECT_EQ(chats->lastReplyingTo, answered);
    EXPECT_EQ(last().replyTo, Domain::MessageQuote::of(answered));
    EXPECT_EQ(shownIds(), (QStringList{"10", "local!"}));
    EXPECT_EQ(model->failure(), sendFailure);

    // The retry replaces what was typed meanwhile and answers the same message again.
    model->setDraft(QStringLiteral("something else"));
    // Clearing the failure and setting a value lets the next send succeed with message 11.
    chats->sendReply.failure = nullptr;
    chats->sendReply.value = stored(QStringLiteral("11"), QStringLiteral("sure"));
    // Reset so the next check proves the retry itself passed the answered message.
    chats->lastReplyingTo.reset();
    runSync(model->retry(last()));
    EXPECT_EQ(chats->calls.last(), QStringLiteral("send sure"));
    EXPECT_EQ(chats->lastReplyingTo, answered);
    EXPECT_EQ(shownIds(), (QStringList{"10", "11"}));
    EXPECT_EQ(model->draft(), QString());

    // A reply whose answered message is no longer listed answers the message rebuilt from its quote.
    model->reply(model->messages().last());
    model->setDraft(QStringLiteral("again"));
    chats->sendReply.failWith(Offline());
    runSync(model->send());
    // Deletes message 11, the entry at index 1 between 10 and the failed reply, so the retry can
    // no longer find it in the list.
    runSync(model->deleteMessage(model->messages()[1]));
    EXPECT_EQ(shownIds(), (QStringList{"10", "local!"}));
    chats->sendReply.failure = nullptr;
    chats->lastReplyingTo.reset();
    runSync(model->retry(last()));
    ASSERT_TRUE(chats->lastReplyingTo);
    // Each field comes from the stored quote and the thread. T1 is the fixture thread's id, as the
    // live call "sent 11 T1" shows.
    EXPECT_EQ(chats->lastReplyingTo->id, QStringLiteral("11"));
    EXPECT_EQ(chats->lastReplyingTo->text, QStringLiteral("sure"));
    EXPECT_EQ(chats->lastReplyingTo->authorId, QStringLiteral("7"));
    EXPECT_EQ(chats->lastReplyingTo->threadId, QStringLiteral("T1"));
    clock->advance(1s);
}

TEST_F(ChatSendingTest, FailuresLeaveAFailedEntryExceptABlockedLink)
{
    // Each case builds a fresh screen, replies to message 10, and sends text with a link while the
    // send throws that case's error.
    const struct {
        const char* name;
        std::exception_ptr error;
        QStringList shown;
        QString failure;
        QString draft;
    } cases[] = {
        {"a blocked link", std::make_exception_ptr(Domain::ChatError::blockedLink(QStringLiteral("No such links"))),
         {"10"}, QStringLiteral("No such links"), QStringLiteral("see https://bad.test")},
        {"a refusal with a reason", std::make_exception_ptr(Refused(QStringLiteral("Slow down"))),
         {"10", "local!"}, QStringLiteral("Slow down"), QString()},
        {"a refusal without one", std::make_exception_ptr(Domain::ChatError(Domain::ChatError::Kind::notAllowed)),
         {"10", "local!"}, sendFailure, QString()},
        {"no connection", std::make_exception_ptr(Offline()), {"10", "local!"}, sendFailure, QString()},
    };
    for (const auto& c : cases) {
        // A fresh screen for each case, so one case's failed entry and draft do not carry into the
        // next. Appearing shows 10 again.
        make(thread());
        appear();
        model->reply(model->messages().first());
        chats->sendReply.failure = c.error;
        model->setDraft(QStringLiteral("see https://bad.test"));
        runSync(model->send());
        clock->advance(1s);
        EXPECT_EQ(shownIds(), c.shown) << c.name;
        EXPECT_EQ(model->failure(), c.failure) << c.name;
        // Only the blocked link gives the typed text back to the draft. Every other case leaves
        // the draft empty.
        EXPECT_EQ(model->draft(), c.draft) << c.name;
        EXPECT_FALSE(model->replyingTo()) << c.name << ": the reply is not restored";
    }
}

TEST_F(ChatSendingTest, AFailedPhotoKeepsItsDataForARetryUntilDiscarded)
{
    chats->sendReply.failWith(Offline());
    // The photo shows with a placeholder text, and its data is kept under the failed entry's id.
    runSync(model->sendPhoto(QByteArray("jpeg-1")));
    EXPECT_EQ(shownIds(), (QStringList{"10", "local!"}));
    EXPECT_EQ(last().text, photoText);
    const QString failedId = last().id;
    EXPECT_EQ(model->pendingPhotos().value(failedId), QByteArray("jpeg-1"));

    // A retry sends the same picture under a new entry.
    runSync(model->retry(last()));
    EXPECT_EQ(chats->sentPhotos, (QList<QByteArray>{"jpeg-1", "jpeg-1"}));
    EXPECT_NE(last().id, failedId);
    EXPECT_FALSE(model->pendingPhotos().contains(failedId));
    EXPECT_EQ(model->pendingPhotos().value(last().id), QByteArray("jpeg-1"));

    // Sent or sending messages are never discarded; a failed one goes with its data.
    const ChatMessage sentOne = model->messages().first();
    model->discard(sentOne);
    // A copy marked as sending, so discard is refused by the entry's state alone.
    ChatMessage sendingCopy = last();
    sendingCopy.state = ChatMessage::State::sending;
    model->discard(sendingCopy);
    EXPECT_EQ(shownIds(), (QStringList{"10", "local!"}));
    // The real failed entry is discarded together with its pending photo data.
    model->discard(last());
    EXPECT_EQ(shownIds(), QStringList{"10"});
    EXPECT_TRUE(model->pendingPhotos().isEmpty());
}

TEST_F(ChatSendingTest, MemesGIFsAndStickersAndTheirRetries)
{
    chats->sendReply.failWith(Offline());
    const QUrl gif(QStringLiteral("https://media.test/a/funny.gif"));
    runSync(model->sendGIF(gif));
    EXPECT_EQ(last().text, QStringLiteral("https://media.test/a/funny.gif"));
    // A sticker goes through the GIF send with #sticker appended to its address.
    runSync(model->sendSticker(QUrl(QStringLiteral("https://media.test/s/cat.png"))));
    EXPECT_EQ(chats->calls.last(), QStringLiteral("sendGIF https://media.test/s/cat.png#sticker"));
    Domain::FeedMeme meme;
    meme.id = QStringLiteral("m1");
    // A meme send carries the meme and no text.
    runSync(model->send(meme));
    EXPECT_EQ(last().meme, meme);
    EXPECT_EQ(last().text, QString());
    EXPECT_EQ(model->draft(), QString()) << "the draft is not touched";

    chats->sendReply.failure = nullptr;
    chats->sendReply.value = stored(QStringLiteral("20"), QStringLiteral("x"));
    // Skips message 10 and retries the three failed entries. Each retry uses the same kind of send
    // as its original.
    const QList<ChatMessage> failed = model->messages().mid(1);
    for (const ChatMessage& entry : failed)
        runSync(model->retry(entry));
    // The last three calls repeat the original sends, and the sticker keeps its fragment.
    EXPECT_EQ(chats->calls.mid(chats->calls.size() - 3),
              (QStringList{"sendGIF https://media.test/a/funny.gif", "sendGIF https://media.test/s/cat.png#sticker",
                           "sendMeme m1"}));
}

TEST_F(ChatSendingTest, TheDraftGuardClearsTheSentTextWrittenBackByTheField)
{
    // Each case sends "hello there", then the field writes text back after a delay. The guard
    // clears the text when it is the sent text or its tail and arrives within the guard's window.
    // Longer text, or text written after the last check, stays.
    const struct {
        const char* name;
        std::chrono::milliseconds after;
        QString written;
        QString remains;
    } cases[] = {
        {"the sent text at 50 ms", 50ms, QStringLiteral("hello there"), QString()},
        {"its last letters at 150 ms", 150ms, QStringLiteral("there"), QString()},
        {"the sent text and more words", 50ms, QStringLiteral("hello there, and more"),
         QStringLiteral("hello there, and more")},
        {"after the last check at 600 ms", 600ms, QStringLiteral("hello there"), QStringLiteral("hello there")},
    };
    for (const auto& c : cases) {
        // The send answers at once, so each case starts from a sent message and an empty draft.
        chats->sendReply.value = stored(QStringLiteral("11"), QStringLiteral("hello there"));
        model->setDraft(QStringLiteral("hello there"));
        runSync(model->send());
        clock->advance(c.after);
        model->setDraft(c.written);
        // Gives the guard time for all its remaining checks before the draft is read.
        clock->advance(1s);
        EXPECT_EQ(model->draft(), c.remains) << c.name;
        // Empties the field so the next case begins clean.
        model->setDraft(QString());
    }

    // The guard holds the screen weakly.
    model->setDraft(QStringLiteral("bye"));
    runSync(model->send());
    // Destroys the screen while guard checks are still to come. The clock advance must then pass
    // without touching the destroyed screen.
    model.reset();
    clock->advance(1s);
}

TEST_F(ChatSendingTest, ViewsSeeAnEntryReplacedInPlaceWithoutAReset)
{
    // Row signals from the Qt model: a replacement is expected as a removal plus an insertion,
    // never a reset.
    QAbstractItemModel* rows = model->messagesModel();
    QSignalSpy resets(rows, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(rows, &QAbstractItemModel::rowsInserted);
    QSignalSpy removals(rows, &QAbstractItemModel::rowsRemoved);
    chats->sendReply.value = stored(QStringLiteral("11"), QStringLiteral("https://media.test/a.gif"));
    // Answered at once: the local entry is inserted, then removed, and the server's message is
    // inserted in its row.
    runSync(model->sendGIF(QUrl(QStringLiteral("https://media.test/a.gif"))));
    EXPECT_EQ(rows->rowCount(), 2);
    EXPECT_EQ(rows->data(rows->index(1, 0), Presentation::ChatMessageRowsModel::messageIdRole).toString(),
              QStringLiteral("11"));
    EXPECT_EQ(rows->data(rows->index(1, 0), Presentation::ChatMessageRowsModel::stateRole).toString(),
              QStringLiteral("sent"));
    EXPECT_TRUE(rows->data(rows->index(1, 0), Presentation::ChatMessageRowsModel::isMineRole).toBool());
    EXPECT_TRUE(resets.isEmpty());
    EXPECT_EQ(inserts.size(), 2) << "the entry, then the server's message in its place";
    EXPECT_EQ(removals.size(), 1);
}

TEST_F(ChatSendingTest, APickedPictureFileIsReadThenSentAsAPhoto)
{
    // A fake picture reader, passed as the extra constructor argument that the fixture's make does
    // not give.
    auto photos = std::make_shared<FakeChatPhotoReading>();
    model = std::make_unique<ChatScreenViewModel>(thread(), chats, live, true, clock, clock, photos);
    appear();
    photos->jpegReply.hold = true;
    chats->sendReply.value = stored(QStringLiteral("11"), QStringLiteral("https://x.test/p.jpg"));
    // The reader is held, so only the read of the file name is recorded so far.
    auto sending = model->sendPhotoFile(QUrl::fromLocalFile(QStringLiteral("/pictures/cat.heic")));
    EXPECT_EQ(photos->calls, QStringList{"read cat.heic"});
    EXPECT_EQ(chats->count(QStringLiteral("sendPhoto")), 0) << "nothing is sent before the picture is read";
    // The read bytes are sent as a photo, and its answer 11 replaces the entry.
    photos->jpegReply.last().open(QByteArray("jpeg"));
    runSync(std::move(sending));
    EXPECT_EQ(chats->sentPhotos, QList<QByteArray>{"jpeg"});
    EXPECT_EQ(shownIds(), (QStringList{"10", "11"}));

    // A file that is no picture sends nothing and says so.
    photos->jpegReply.hold = false;
    // With hold off, the read fails at once and no second photo is sent.
    photos->jpegReply.failWith(Offline());
    runSync(model->sendPhotoFile(QUrl::fromLocalFile(QStringLiteral("/pictures/notes.txt"))));
    EXPECT_EQ(chats->sentPhotos.size(), 1);
    EXPECT_EQ(model->failure(), QStringLiteral("Couldn't read that picture."));

    // Without a reader only picture data can be sent.
    make(thread());
    runSync(model->sendPhotoFile(QUrl::fromLocalFile(QStringLiteral("/pictures/cat.png"))));
    EXPECT_EQ(model->failure(), QStringLiteral("Couldn't read that picture."));
}
