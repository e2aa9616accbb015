/*
 * Covers the inbox: parsing filter names and matching chats against them, local search over a
 * thread list, and InboxUseCasesImpl and MemeChatSharingUseCasesImpl driven over a fake repository
 * and sessions. Use case tests sign in "me" through InboxFixture, run each task with
 * TestKit::runSync, and compare the fake repository's call log and the ChatError kinds returned.
 * Thread lists are built with named so that each thread has a readable id for comparing results.
 */
#include "Domain/Chat/ChatError.h"
#include "Domain/Chat/InboxFilter.h"
#include "Domain/Chat/InboxSearch.h"
#include "Domain/Chat/InboxUseCases.h"
#include "Domain/Chat/MemeChatSharingUseCases.h"

#include "Domain/Accounts/ErrorKind.h"
#include "Domain/Accounts/FakeSessions.h"
#include "Domain/Chat/ChatTesting.h"
#include "Domain/Feed/FeedTesting.h"
#include "Support/Kit/RunSync.h"

#include <gtest/gtest.h>

namespace Domain {

namespace {

using ChatTesting::bot;
using ChatTesting::member;
using ChatTesting::person;

// When latest text is given, the thread gets a message from "someone" that is already read, so it
// does not count as unread on its own.
ChatThread named(QString id, QList<ChatParticipant> people, std::optional<QString> name = std::nullopt,
                 std::optional<QString> latest = std::nullopt)
{
    ChatThread chat = ChatTesting::thread(std::move(people), std::move(name));
    chat.id = std::move(id);
    if (latest) {
        chat.latestMessage = ChatTesting::message("m", "someone", *latest);
        chat.latestMessage->isRead = true;
    }
    return chat;
}

// Keeps input order, so comparisons also check the order results come in.
QStringList idsOf(const QList<ChatThread>& threads)
{
    QStringList ids;
    for (const ChatThread& chat : threads)
        ids << chat.id;
    return ids;
}

// The inbox is held by shared pointer because the sharing use case takes it that way.
struct InboxFixture {
    std::shared_ptr<ChatTesting::FakeChatRepository> repository = std::make_shared<ChatTesting::FakeChatRepository>();
    std::shared_ptr<AccountsTesting::FakeSessions> sessions = std::make_shared<AccountsTesting::FakeSessions>();
    std::shared_ptr<InboxUseCasesImpl> inbox = std::make_shared<InboxUseCasesImpl>(repository, sessions);

    InboxFixture() { sessions->stored.account = person("me"); }
};

} // namespace

TEST(Inbox, FiltersAndTheirRawValues)
{
    // Parsing is exact, so the capitalised "Unread" is no filter.
    EXPECT_EQ(inboxFilter(u"unread"), InboxFilter::unread);
    EXPECT_EQ(inboxFilter(u"Unread"), std::nullopt);
    EXPECT_EQ(allInboxFilters().size(), 4);
    for (InboxFilter filter : allInboxFilters())
        EXPECT_EQ(inboxFilter(rawValue(filter)), filter);

    // A public room with an unread message from someone else passes unread, yet counts as neither
    // people nor group.
    ChatThread room = named("room", {member("me"), member("a"), member("b")}, QStringLiteral("Room"));
    room.isPublic = true;
    room.latestMessage = ChatTesting::message("m", "a");
    // The bot is not counted, so the viewer, a bot and one person still make a people chat.
    ChatThread direct = named("direct", {member("me"), bot(), member("a")});
    // A name, even an empty one, makes a two-person chat a group.
    ChatThread emptyName = named("empty name", {member("me"), member("a")}, QString());
    // isMarkedUnread makes the chat unread although its latest message was read.
    ChatThread marked = named("marked", {member("me"), member("a"), member("b")}, std::nullopt, "read");
    marked.isMarkedUnread = true;
    ChatThread mine = named("mine", {member("me"), member("a")});
    // The viewer's own latest message does not make the chat unread; without a known viewer the
    // same chat does count as unread.
    mine.latestMessage = ChatTesting::message("m", "me");

    struct Case {
        ChatThread chat;
        std::optional<QString> viewer;
        QList<InboxFilter> passes;
    };
    using F = InboxFilter;
    const QList<Case> cases{
        {room, QStringLiteral("me"), {F::all, F::unread}},
        {direct, QStringLiteral("me"), {F::all, F::people}},
        {emptyName, QStringLiteral("me"), {F::all, F::groups}},
        {marked, QStringLiteral("me"), {F::all, F::unread, F::groups}},
        {mine, QStringLiteral("me"), {F::all, F::people}},
        {mine, std::nullopt, {F::all, F::unread, F::people}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chat.id.toStdString());
        QList<InboxFilter> passes;
        // Filters are tried in allInboxFilters order, so each expected list must keep that order:
        // all, unread, people, groups.
        for (InboxFilter filter : allInboxFilters()) {
            if (includes(filter, c.chat, c.viewer))
                passes << filter;
        }
        EXPECT_EQ(passes, c.passes);
    }
}

TEST(Inbox, LocalSearchIgnoresLetterCaseAndAccentsInTitlesNamesAndTheLatestMessage)
{
    const QList<ChatThread> threads{
        named("joanne", {member("me", "me"), member("j", "Joanne")}),
        named("anna", {member("me", "me"), member("a", QStringLiteral("\u00C1nna"))}),
        named("report", {member("me", "me"), member("b", "bob")}, std::nullopt, "the ANNUAL report"),
        named("work", {member("me", "me"), member("d", QStringLiteral("D\u00F6rte")), member("e", "eve")},
              QStringLiteral("Work")),
        named("cafe", {member("me", "me"), member("f", "fay"), member("g", "gus")}, QStringLiteral("Caf\u00E9 crew")),
        named("zed", {member("me", "me"), member("z", "zed")}),
    };
    const QLocale english(QLocale::English);
    const std::optional<QString> me = QStringLiteral("me");
    // Results keep the input order, and the filter is applied on top of the match.
    auto search = [&](const QString& query, InboxFilter filter = InboxFilter::all) {
        return idsOf(InboxSearch::threads(threads, query, filter, me, english));
    };
    // "ann" finds the person Joanne, the accented Ánna and "ANNUAL" in a latest message.
    EXPECT_EQ(search("ann"), (QStringList{"joanne", "anna", "report"}));
    // Surrounding whitespace and a leading "@" are dropped before matching.
    EXPECT_EQ(search(" @ANN\n"), (QStringList{"joanne", "anna", "report"}));
    EXPECT_EQ(search("dorte"), (QStringList{"work"}));
    EXPECT_EQ(search("CAFE"), (QStringList{"cafe"}));
    // A decomposed e with a combining accent still matches "Café".
    EXPECT_EQ(search(QStringLiteral("cafe\u0301")), (QStringList{"cafe"}));
    EXPECT_EQ(search("ann", InboxFilter::groups), QStringList{});
    // A query that is empty after dropping "@" and spaces matches every thread.
    EXPECT_EQ(search(" @ "), idsOf(threads));
    EXPECT_EQ(search(" @ ", InboxFilter::groups), (QStringList{"work", "cafe"}));
    EXPECT_EQ(search("nobody"), QStringList{});
    // A huge query is only searched, never a problem.
    EXPECT_EQ(search(QString(100000, u'a')), QStringList{});
}

TEST(Inbox, StartingAChatLeavesTheViewerOutOfDirectChatsAndInGroups)
{
    InboxFixture f;
    // With one other person the viewer is left out ("startChat a"). For a group, repeats are
    // dropped and the viewer is added ("a,b,me"). Repeats of one person still make a direct chat.
    TestKit::runSync(f.inbox->chat({person("me"), person("a")}));
    TestKit::runSync(f.inbox->chat({person("a"), person("b"), person("a")}));
    TestKit::runSync(f.inbox->chat({person("a"), person("a")}));
    using Kind = ChatError::Kind;
    // Empty input, or only the viewer, leaves no one to chat with and fails before any call.
    EXPECT_EQ(AccountsTesting::kindOf<ChatError>(f.inbox->chat({})), Kind::noOneToChatWith);
    EXPECT_EQ(AccountsTesting::kindOf<ChatError>(f.inbox->chat({person("me"), person("me")})), Kind::noOneToChatWith);
    f.sessions->stored.account.reset();
    // With no viewer signed in, nobody is added to the group.
    TestKit::runSync(f.inbox->chat({person("a"), person("b")}));
    EXPECT_EQ(f.repository->calls, (QStringList{"startChat a", "startChat a,b,me", "startChat a", "startChat a,b"}));
}

TEST(Inbox, PeopleToWriteToLeaveOutTheViewerAndRepeats)
{
    InboxFixture f;
    // The result drops the viewer and later repeats and keeps the first-seen order: b, a.
    f.repository->messaging = {person("b"), person("me"), person("a"), person("b")};
    const QList<Account> people = TestKit::runSync(f.inbox->people(" \tan\n "));
    EXPECT_EQ(people, (QList<Account>{person("b"), person("a")}));
    TestKit::runSync(f.inbox->people(""));
    EXPECT_EQ(f.repository->calls, (QStringList{"messagingList [an\n]", "messagingList []"}));
}

TEST(Inbox, UnreadMarksStayOnTheDeviceAndTheServerHearsOnlyOfAMissedRead)
{
    InboxFixture f;
    ChatThread chat = named("t1", {member("me"), member("a")}, std::nullopt, "read");
    // Marking and unmarking a read chat only change the marks kept on the device; the server hears
    // nothing.
    TestKit::runSync(f.inbox->setUnread(true, chat));
    EXPECT_EQ(TestKit::runSync(f.inbox->unreadMarks()), QSet<QString>{"t1"});
    TestKit::runSync(f.inbox->setUnread(false, chat));
    EXPECT_EQ(TestKit::runSync(f.inbox->unreadMarks()), QSet<QString>{});
    chat.latestMessage.reset();
    TestKit::runSync(f.inbox->setUnread(false, chat));
    EXPECT_TRUE(f.repository->calls.isEmpty());

    // An unread latest message from someone else makes unmarking also tell the server the chat was
    // read. Marking never calls the server.
    chat.latestMessage = ChatTesting::message("m", "a");
    TestKit::runSync(f.inbox->setUnread(true, chat));
    TestKit::runSync(f.inbox->setUnread(false, chat));
    EXPECT_EQ(f.repository->calls, (QStringList{"markRead t1"}));
}

TEST(Inbox, ActionsOnAWholeChatReachTheRepository)
{
    InboxFixture f;
    const ChatThread chat = named("t9", {});
    TestKit::runSync(f.inbox->threads(QStringLiteral("c2")));
    TestKit::runSync(f.inbox->answer(chat, true));
    TestKit::runSync(f.inbox->archive(chat));
    TestKit::runSync(f.inbox->setMuted(true, chat));
    TestKit::runSync(f.inbox->setPinned(false, chat));
    // Booleans appear in the log as 1 and 0.
    EXPECT_EQ(f.repository->calls,
              (QStringList{"threads c2", "answerInvite t9 1", "archive t9", "setMuted 1 t9", "setPinned 0 t9"}));
    EXPECT_EQ(TestKit::runSync(f.inbox->viewer()), person("me"));
}

TEST(Inbox, SharingAMemeCountsTheRecipientsItReached)
{
    InboxFixture f;
    auto pushes = std::make_shared<FeedTesting::RecordingPushes>();
    auto chats = std::make_shared<ChatUseCasesImpl>(f.repository, f.sessions, pushes,
                                                    AppWeb(QStringLiteral("share.test"), QStringLiteral("app.test"),
                                                           QStringLiteral("old.test")));
    // Sharing starts a chat with each recipient through the inbox, then sends the meme there
    // through the chat use cases.
    MemeChatSharingUseCasesImpl sharing(f.inbox, chats);
    FeedMeme meme;
    meme.id = QStringLiteral("5");

    // No recipients reach no one, with no calls made.
    EXPECT_EQ(TestKit::runSync(sharing.send(meme, {})), 0);
    EXPECT_TRUE(f.repository->calls.isEmpty());

    // The viewer and an unreachable person fail; the others still get the meme, twice when listed twice.
    f.repository->unreachable = {QStringLiteral("x")};
    // The viewer fails before any call. x fails after its startChat. a is reached both times it is
    // listed, so the count is 2. The send is logged against the thread started "with a".
    EXPECT_EQ(TestKit::runSync(sharing.send(meme, {person("a"), person("me"), person("x"), person("a")})), 2);
    EXPECT_EQ(f.repository->calls,
              (QStringList{"startChat a", "send [http://old.test/view/5] with a -", "startChat x", "startChat a",
                           "send [http://old.test/view/5] with a -"}));

    // When everyone fails, the last failure is reported.
    EXPECT_EQ(AccountsTesting::kindOf<ChatError>(sharing.send(meme, {person("x"), person("me")})),
              ChatError::Kind::noOneToChatWith);
    // A meme with no id fails as empty.
    EXPECT_EQ(AccountsTesting::kindOf<ChatError>(sharing.send(FeedMeme{}, {person("a"), person("b")})),
              ChatError::Kind::empty);
}

} // namespace Domain
