/*
 * Runs ChatUseCasesImpl against a fake repository, fake sessions and a push recorder, and checks
 * what it asks of each. Every test builds a fresh ChatFixture, in which "me" (user name mila) is
 * signed in to a two-person thread with id t1. Each task is driven to its end with
 * TestKit::runSync. Outcomes are read from the repository's call log strings, the recorded push
 * requests and the ChatError kind. Tests that reuse one fixture clear or set fake state between
 * steps, because the call log only grows.
 */
#include "Domain/Chat/ChatError.h"
#include "Domain/Chat/ChatUseCases.h"

#include "Domain/Accounts/ErrorKind.h"
#include "Domain/Accounts/FakeSessions.h"
#include "Domain/Chat/ChatTesting.h"
#include "Domain/Feed/FeedTesting.h"
#include "Support/Kit/Gate.h"
#include "Support/Kit/RunSync.h"

#include <gtest/gtest.h>

namespace Domain {

namespace {

using ChatTesting::member;
using ChatTesting::message;
using ChatTesting::person;
using Kind = ChatError::Kind;

// Holds the fakes as shared pointers, so a test can change their behaviour (failures, gates,
// stored quotes) after the use cases have been built on them.
struct ChatFixture {
    std::shared_ptr<ChatTesting::FakeChatRepository> repository = std::make_shared<ChatTesting::FakeChatRepository>();
    std::shared_ptr<AccountsTesting::FakeSessions> sessions = std::make_shared<AccountsTesting::FakeSessions>();
    std::shared_ptr<FeedTesting::RecordingPushes> pushes = std::make_shared<FeedTesting::RecordingPushes>();
    ChatUseCasesImpl useCases{repository, sessions, pushes,
                              AppWeb(QStringLiteral("share.test"), QStringLiteral("app.test"), QStringLiteral("old.test"))};
    ChatThread chat = ChatTesting::thread({member("me", "mila"), member("you", "yan")});

    // Signing in with user name mila is what makes every push body here start with "@mila".
    ChatFixture() { signIn(person("me", QStringLiteral("mila"))); }
    // Passing std::nullopt signs the viewer out; later use case calls read the account anew.
    void signIn(std::optional<Account> account) { sessions->stored.account = std::move(account); }

    QStringList vetted() const
    {
        QStringList links;
        for (const QString& call : repository->calls) {
            if (call.startsWith(u"linkProblem "))
                links << call.mid(12);
        }
        return links;
    }
    // The pushes asked for, as thread id and body.
    QStringList pushed() const
    {
        // Pushes can be requested after the send task has finished, so pending events are run
        // first; without this a push might not be recorded yet. std::get assumes every recorded
        // request is the Message alternative.
        TestKit::drainEvents();
        QStringList bodies;
        for (const NotificationRequest& request : pushes->sent) {
            const auto& m = std::get<NotificationRequest::Message>(request.value);
            bodies << m.threadId + ": " + m.message;
        }
        return bodies;
    }
};

} // namespace

TEST(ChatUseCases, WebLinksAreVettedWhateverTheLetterCaseOfTheirScheme)
{
    struct Case {
        const char* text;
        QStringList vetted;
    };
    const QList<Case> cases{
        {"see http://a.test/x", {"http://a.test/x"}},
        {"see HTTPS://b.test/y", {"https://b.test/y"}},
        {"see HtTpS://c.test/z and hTTp://d.test", {"https://c.test/z", "http://d.test"}},
        {"www.e.test", {"http://www.e.test"}},
        {"ftp://files.test/a.png", {}},
        {"mail me@mail.test", {}},
        {"my meme http://old.test/view/12", {}},
        {"@yan #tag", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh fixture per case keeps each case's call log apart from the others.
        ChatFixture f;
        TestKit::runSync(f.useCases.send(QString::fromUtf8(c.text), f.chat, std::nullopt));
        EXPECT_EQ(f.vetted(), c.vetted);
        // The last call being the send shows that all vetting happens before the message goes out.
        EXPECT_EQ(f.repository->calls.last().startsWith(u"send "), true);
    }
}

TEST(ChatUseCases, ARefusedLinkStopsTheSendWithTheServersReason)
{
    ChatFixture f;
    f.repository->linkProblems.insert("https://bad.test/", "Looks like spam");
    f.repository->linkProblems.insert("https://later.test/", "never asked");
    try {
        TestKit::runSync(f.useCases.send("ok https://good.test/ then HTTPS://BAD.test/ and https://later.test/",
                                         f.chat, std::nullopt));
        ADD_FAILURE() << "sent";
    } catch (const ChatError& error) {
        EXPECT_EQ(error, ChatError::blockedLink("Looks like spam"));
    }
    EXPECT_EQ(f.vetted(), (QStringList{"https://good.test/", "https://bad.test/"}));

    // Any answer blocks, even an empty one; a failed check passes on unchanged.
    f.repository->linkProblems.insert("https://good.test/", "");
    // kindOf yields the ChatError kind the task fails with. An empty reason still counts as a
    // refusal.
    EXPECT_EQ(AccountsTesting::kindOf<ChatError>(f.useCases.send("https://good.test/", f.chat, std::nullopt)),
              Kind::blockedLink);
    // A failed link check surfaces as a Support::Error, not as a ChatError.
    f.repository->linkCheckFails = true;
    EXPECT_THROW(TestKit::runSync(f.useCases.send("https://new.test/", f.chat, std::nullopt)), Support::Error);
    // None of the sends in this test reached the repository's send, so none recorded mention
    // ranges or asked for a push.
    EXPECT_TRUE(f.repository->sentRanges.isEmpty());
    EXPECT_TRUE(f.pushed().isEmpty());
}

TEST(ChatUseCases, TextIsTrimmedSentWithMentionRangesAndQuotesTheAnsweredMessage)
{
    ChatFixture f;
    // Text that is only whitespace fails as empty before any repository call, including link
    // checks.
    EXPECT_EQ(AccountsTesting::kindOf<ChatError>(f.useCases.send(" \n\t ", f.chat, std::nullopt)), Kind::empty);
    EXPECT_TRUE(f.repository->calls.isEmpty());

    ChatMessage answered = message("41", "you", "https://x.test/p.png nice");
    answered.author = person("you", QStringLiteral("yan"));
    const ChatMessage stored = TestKit::runSync(f.useCases.send("  hi @yan \n", f.chat, answered));
    // The send is logged as the trimmed text in brackets, the thread id, then the answered message
    // id. "-" stands for no answered message.
    EXPECT_EQ(f.repository->calls, (QStringList{"send [hi @yan] t1 41"}));
    // In "hi @yan" the mention starts at index 3 and is 4 characters long, counted after trimming.
    EXPECT_EQ(f.repository->sentRanges.last(), (QList<CommentText::MentionRange>{{3, 4}}));
    // The quote is built locally from the answered message. The picture link is dropped from its
    // text ("nice") and the hasPicture field is set.
    EXPECT_EQ(stored.replyTo, (MessageQuote{"41", QStringLiteral("you"), QStringLiteral("yan"), "nice", true, false}));

    // The server's own quote stays.
    const MessageQuote serverQuote{"41", QStringLiteral("you"), std::nullopt, "from the server", false, true};
    // When the repository returns a quote with the stored message, that quote is used instead of
    // the local one.
    f.repository->storedQuote = serverQuote;
    EXPECT_EQ(TestKit::runSync(f.useCases.send("again", f.chat, answered)).replyTo, serverQuote);
    f.repository->storedQuote.reset();
    EXPECT_EQ(TestKit::runSync(f.useCases.send("no answer", f.chat, std::nullopt)).replyTo, std::nullopt);
}

TEST(ChatUseCases, ThePushIsAskedForOnlyAfterTheServerStoredTheMessage)
{
    ChatFixture f;
    // The gate holds the fake repository's send until it is opened, so the push can be observed
    // while the send is still pending.
    TestKit::Gate<void> serverAnswer;
    f.repository->sendGate = &serverAnswer;
    auto sending = f.useCases.send("hi", f.chat, std::nullopt);
    // pushed() runs pending events, so an empty result here means no push was requested before the
    // server answered.
    EXPECT_TRUE(f.pushed().isEmpty());
    serverAnswer.open();
    TestKit::runSync(std::move(sending));
    // The body is "thread id: push body", with the body built by pushBody.
    EXPECT_EQ(f.pushed(), (QStringList{"t1: @mila: hi"}));
    // Cleared so that later sends are not held by this local gate.
    f.repository->sendGate = nullptr;

    // A refused send asks for nothing; a refused push never fails the send.
    f.repository->sendFails = true;
    EXPECT_THROW(TestKit::runSync(f.useCases.send("lost", f.chat, std::nullopt)), Support::Error);
    f.repository->sendFails = false;
    f.pushes->refuses = true;
    EXPECT_EQ(TestKit::runSync(f.useCases.send("still", f.chat, std::nullopt)).text, QStringLiteral("still"));
    // Two pushes are recorded, for "hi" and "still". The refusing recorder still logs a request it
    // refuses, and the failed "lost" send asked for none.
    EXPECT_EQ(f.pushed().size(), 2);
}

// pushBody is a static function of user name, text and thread. A public room and an unnamed
// two-person chat give "@user: text". Any name, even an empty one, adds "to <name>", and an
// unnamed chat of three or more says "to your group". With no user name the body starts with "@:".
TEST(ChatUseCases, PushBodies)
{
    using ChatTesting::thread;
    // four.first(3) gives the three-person unnamed group case.
    const QList<ChatParticipant> four{member("a"), member("b"), member("c"), member("d")};
    struct Case {
        const char* what;
        std::optional<QString> username;
        ChatThread chat;
        QString body;
    };
    const QList<Case> cases{
        {"two people", QStringLiteral("mila"), thread({member("a"), member("b")}), "@mila: hi"},
        {"two people and a name", QStringLiteral("mila"), thread({member("a"), member("b")}, QStringLiteral("Us")),
         "@mila to Us: hi"},
        {"a named group", QStringLiteral("mila"), thread(four, QStringLiteral("Book club")), "@mila to Book club: hi"},
        {"an unnamed group", QStringLiteral("mila"), thread(four.first(3)), "@mila to your group: hi"},
        {"an empty name", QStringLiteral("mila"), thread(four, QString()), "@mila to : hi"},
        {"a public room", QStringLiteral("mila"), thread(four, QStringLiteral("Room"), true), "@mila: hi"},
        {"no user name", std::nullopt, thread({member("a"), member("b")}), "@: hi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ChatUseCasesImpl::pushBody(c.username, "hi", c.chat), c.body);
    }
}

// None of these sends is vetted (the call log has no linkProblem entries) or carries mention
// ranges. A meme is sent as its old-host view link. A photo is uploaded first and the link the
// upload returns is sent. A GIF link is sent as given, fragment included.
TEST(ChatUseCases, MemesPhotosAndGifsAreSentAsTheirLinksWithoutVetting)
{
    ChatFixture f;
    FeedMeme meme;
    meme.id = QStringLiteral("5");
    TestKit::runSync(f.useCases.send(meme, f.chat));
    TestKit::runSync(f.useCases.sendPhoto(QByteArray("jpg"), f.chat));
    TestKit::runSync(f.useCases.sendGIF(QUrl("https://gifs.test/a.gif#sticker"), f.chat));
    EXPECT_EQ(f.repository->calls, (QStringList{"send [http://old.test/view/5] t1 -", "upload jpg",
                                                "send [https://pics.test/up%20loaded.jpg] t1 -",
                                                "send [https://gifs.test/a.gif#sticker] t1 -"}));
    for (const auto& ranges : f.repository->sentRanges)
        EXPECT_TRUE(ranges.isEmpty());
    EXPECT_EQ(f.pushed().size(), 3);

    f.repository->calls.clear();
    // A meme with no id fails as empty without any repository call.
    EXPECT_EQ(AccountsTesting::kindOf<ChatError>(f.useCases.send(FeedMeme{}, f.chat)), Kind::empty);
    f.repository->uploadFails = true;
    // When the upload fails, the error propagates and no send or push follows, so the push count
    // stays at 3.
    EXPECT_THROW(TestKit::runSync(f.useCases.sendPhoto(QByteArray("jpg"), f.chat)), Support::Error);
    EXPECT_EQ(f.repository->calls, (QStringList{"upload jpg"}));
    EXPECT_EQ(f.pushed().size(), 3);
}

// For a chat that is not public, a failed read is not retried. For a public room, one failure
// leads to a rejoin ("join t1 again") and one more read, whose page is returned. If the rejoin
// fails, its error ends the call with no further read.
TEST(ChatUseCases, APublicRoomThatCannotBeReadIsJoinedAgain)
{
    ChatFixture f;
    f.repository->messagesFailures = 1;
    EXPECT_THROW(TestKit::runSync(f.useCases.latest(f.chat)), Support::Error);
    EXPECT_EQ(f.repository->calls, (QStringList{"messages t1 -"}));

    ChatThread room = f.chat;
    room.isPublic = true;
    f.repository->calls.clear();
    f.repository->messagesFailures = 1;
    EXPECT_EQ(TestKit::runSync(f.useCases.latest(room)), f.repository->page);
    EXPECT_EQ(f.repository->calls, (QStringList{"messages t1 -", "join t1 again", "messages t1 -"}));

    f.repository->calls.clear();
    f.repository->messagesFailures = 1;
    f.repository->joinFails = true;
    EXPECT_THROW(TestKit::runSync(f.useCases.latest(room)), Support::Error);
    EXPECT_EQ(f.repository->calls, (QStringList{"messages t1 -", "join t1 again"}));
}

// older reads the page before the given message and newer the one after it. A reaction of
// std::nullopt is logged as "-", which takes the reaction away. The bare heart without its
// variation selector is refused as empty with no repository call, because it is not an offered
// reaction.
TEST(ChatUseCases, ForwardingDraftsAndReactions)
{
    ChatFixture f;
    const ChatMessage m = message("9", "you");
    TestKit::runSync(f.useCases.older(m, f.chat));
    TestKit::runSync(f.useCases.newer(m, f.chat));
    TestKit::runSync(f.useCases.cachedMessages(f.chat));
    TestKit::runSync(f.useCases.reactionUpdates(f.chat, Support::Date{7}));
    TestKit::runSync(f.useCases.react(std::nullopt, m));
    TestKit::runSync(f.useCases.react(QStringLiteral("\u2764\uFE0F"), m));
    EXPECT_EQ(AccountsTesting::kindOf<ChatError>(f.useCases.react(QStringLiteral("\u2764"), m)), Kind::empty);
    EXPECT_EQ(f.repository->calls, (QStringList{"messages t1 9", "newer t1 9", "cached t1", "reactionUpdates t1 7",
                                                "react - 9", "react \u2764\uFE0F 9"}));
    EXPECT_EQ(TestKit::runSync(f.useCases.viewer())->id, QStringLiteral("me"));
    // The default draft store keeps nothing.
    TestKit::runSync(f.useCases.saveDraft(" word ", f.chat));
    EXPECT_EQ(TestKit::runSync(f.useCases.draft(f.chat)), QString());
}

// With a draft-keeping repository, the draft is stored exactly as typed, surrounding whitespace
// included. A blank draft is stored as an empty string under the thread id rather than as typed.
TEST(ChatUseCases, DraftsKeepWhatWasTypedAroundTheWordsAndBlankOnesClear)
{
    ChatFixture f;
    f.repository->keepsDrafts = true;
    TestKit::runSync(f.useCases.saveDraft("  word \n", f.chat));
    EXPECT_EQ(TestKit::runSync(f.useCases.draft(f.chat)), QStringLiteral("  word \n"));
    TestKit::runSync(f.useCases.saveDraft("   ", f.chat));
    EXPECT_EQ(f.repository->drafts, (QMap<QString, QString>{{"t1", ""}}));
}

// Neither the non-public chat nor the room "me" already belongs to is joined. A stranger and a
// signed-out viewer each cause a first join.
TEST(ChatUseCases, JoiningOnlyPublicRoomsTheViewerIsNotIn)
{
    ChatFixture f;
    ChatThread room = f.chat;
    room.isPublic = true;
    TestKit::runSync(f.useCases.join(f.chat));
    TestKit::runSync(f.useCases.join(room));
    EXPECT_TRUE(f.repository->calls.isEmpty());
    f.signIn(person("stranger"));
    TestKit::runSync(f.useCases.join(room));
    f.signIn(std::nullopt);
    TestKit::runSync(f.useCases.join(room));
    EXPECT_EQ(f.repository->calls, (QStringList{"join t1 first", "join t1 first"}));
}

// The thread has no owner set, so a plain member may not pin. Only the author may delete their own
// message, and a signed-out viewer may delete nothing. Each refusal happens before any repository
// call.
TEST(ChatUseCases, PinningAndDeletingCheckTheViewer)
{
    ChatFixture f;
    const ChatMessage mine = message("1", "me");
    const ChatMessage theirs = message("2", "you");
    EXPECT_EQ(AccountsTesting::kindOf<ChatError>(f.useCases.pin(mine, f.chat)), Kind::notAllowed);
    EXPECT_EQ(AccountsTesting::kindOf<ChatError>(f.useCases.deleteMessage(theirs)), Kind::notAllowed);
    f.signIn(std::nullopt);
    EXPECT_EQ(AccountsTesting::kindOf<ChatError>(f.useCases.deleteMessage(mine)), Kind::notAllowed);
    EXPECT_TRUE(f.repository->calls.isEmpty());

    f.signIn(person("me"));
    TestKit::runSync(f.useCases.deleteMessage(mine));
    // A moderator may delete another person's message and may pin; pinning std::nullopt is logged
    // as "pin - t1".
    Account moderator = person("mod");
    moderator.isModerator = true;
    f.signIn(moderator);
    TestKit::runSync(f.useCases.deleteMessage(theirs));
    TestKit::runSync(f.useCases.pin(theirs, f.chat));
    TestKit::runSync(f.useCases.pin(std::nullopt, f.chat));
    f.signIn(person("1"));
    TestKit::runSync(f.useCases.deleteMessage(theirs));
    EXPECT_EQ(f.repository->calls, (QStringList{"delete 1", "delete 2", "pin 2 t1", "pin - t1", "delete 2"}));
}

// Accounts already in the chat are dropped, so adding only members makes no call. Repeats among
// the new accounts are kept, as "add new,new t1" shows. Renaming, setting the photo and handing
// over ownership are refused while the viewer is not the owner.
TEST(ChatUseCases, MembersAreAddedOnceAndOnlyTheOwnerManagesTheGroup)
{
    ChatFixture f;
    TestKit::runSync(f.useCases.add({person("me"), person("you")}, f.chat));
    EXPECT_TRUE(f.repository->calls.isEmpty());
    TestKit::runSync(f.useCases.add({person("new"), person("me"), person("new")}, f.chat));
    EXPECT_EQ(f.repository->calls, (QStringList{"add new,new t1"}));

    f.repository->calls.clear();
    EXPECT_EQ(AccountsTesting::kindOf<ChatError>(f.useCases.rename(f.chat, "x")), Kind::notAllowed);
    EXPECT_EQ(AccountsTesting::kindOf<ChatError>(f.useCases.setPhoto(QByteArray("jpg"), f.chat)), Kind::notAllowed);
    EXPECT_EQ(AccountsTesting::kindOf<ChatError>(f.useCases.makeOwner(person("you"), f.chat)), Kind::notAllowed);
    EXPECT_TRUE(f.repository->calls.isEmpty());

    ChatThread owned = f.chat;
    owned.ownerId = QStringLiteral("me");
    // An unnamed two-person chat is no group; nobody removes themself.
    EXPECT_EQ(AccountsTesting::kindOf<ChatError>(f.useCases.remove(person("you"), owned)), Kind::notAllowed);
    owned.name = QStringLiteral("Us");
    EXPECT_EQ(AccountsTesting::kindOf<ChatError>(f.useCases.remove(person("me"), owned)), Kind::notAllowed);
    EXPECT_TRUE(f.repository->calls.isEmpty());

    // remove returns the updated thread, here with only the viewer left.
    EXPECT_EQ(TestKit::runSync(f.useCases.remove(person("you"), owned)).participants,
              (QList<ChatParticipant>{member("me", "mila")}));
    // A blank name clears the name (logged as "-"), and other names are trimmed.
    EXPECT_EQ(TestKit::runSync(f.useCases.rename(owned, "  \n")).name, std::nullopt);
    EXPECT_EQ(TestKit::runSync(f.useCases.rename(owned, " Club ")).name, QStringLiteral("Club"));
    // The returned image link is the fake upload's link; std::nullopt clears the photo.
    EXPECT_EQ(TestKit::runSync(f.useCases.setPhoto(QByteArray("jpg"), owned)).imageURL,
              QUrl("https://pics.test/new.jpg"));
    EXPECT_EQ(TestKit::runSync(f.useCases.setPhoto(std::nullopt, owned)).imageURL, std::nullopt);
    EXPECT_EQ(TestKit::runSync(f.useCases.makeOwner(person("you"), owned)).ownerId, QStringLiteral("you"));
    EXPECT_EQ(f.repository->calls, (QStringList{"remove you t1", "rename t1 -", "rename t1 Club", "setPhoto jpg t1",
                                                "setPhoto - t1", "makeOwner you t1"}));
}

} // namespace Domain
