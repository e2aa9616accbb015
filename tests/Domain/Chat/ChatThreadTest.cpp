/*
 * Table-driven checks of ChatThread's rules: group detection, who may pin, unread state, titles,
 * member counts, merging in the full member list, and the score needed to join a public room. Each
 * table builds threads with the ChatTesting helpers and runs its rows under SCOPED_TRACE, so a
 * failing row names itself.
 */
#include "Domain/Chat/ChatThread.h"

#include "Domain/Chat/ChatTesting.h"

#include <gtest/gtest.h>

namespace Domain {

namespace {

using ChatTesting::bot;
using ChatTesting::member;
using ChatTesting::thread;

using FeedTesting::staff;

// Replaces the latest message with one written by authorId, carrying the given read flag, and sets
// the marked-unread flag.
ChatThread withLatest(ChatThread chat, QString authorId, bool isRead, bool markedUnread = false)
{
    chat.latestMessage = ChatTesting::message("m", std::move(authorId));
    chat.latestMessage->isRead = isRead;
    chat.isMarkedUnread = markedUnread;
    return chat;
}

} // namespace

TEST(ChatThreadRules, GroupsArePrivateThreadsWithANameOrThreePeople)
{
    struct Case {
        const char* what;
        ChatThread chat;
        bool isGroup;
    };
    // The bot does not count toward three people. Any name, even an empty one, makes a private
    // thread a group. A public room is never a group, even with a name and three members.
    const QList<Case> cases{
        {"two people", thread({member("a"), member("b")}), false},
        {"two people and the bot", thread({member("a"), bot(), member("b")}), false},
        {"two people and a name", thread({member("a"), member("b")}, QStringLiteral("Pals")), true},
        {"two people and an empty name", thread({member("a"), member("b")}, QString()), true},
        {"three people and the bot", thread({member("a"), member("b"), bot(), member("c")}), true},
        {"a named public room", thread({member("a"), member("b"), member("c")}, QStringLiteral("Room"), true), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.chat.isGroup(), c.isGroup);
    }
}

TEST(ChatThreadRules, WhoMayPin)
{
    ChatThread privateChat = thread({member("a"), member("b")});
    privateChat.ownerId = QStringLiteral("owner");
    ChatThread publicRoom = privateChat;
    publicRoom.isPublic = true;
    struct Case {
        const char* what;
        std::optional<Account> account;
        bool inPrivate;
        bool inPublic;
    };
    // In both kinds of thread, the owner, a moderator, account "1" and a god may pin, while a
    // removed god, a plain member and no account may not. A curator may pin only in the public
    // room.
    const QList<Case> cases{
        {"nobody", std::nullopt, false, false},
        {"the owner", ChatTesting::person("owner"), true, true},
        {"a moderator", staff("m", true, false), true, true},
        {"the account 1", ChatTesting::person("1"), true, true},
        {"a god", staff("g", false, false, true), true, true},
        {"a removed god", staff("g", false, false, false), false, false},
        {"a curator", staff("c", false, true), false, true},
        {"a member", ChatTesting::person("a"), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(privateChat.canPin(c.account), c.inPrivate);
        EXPECT_EQ(publicRoom.canPin(c.account), c.inPublic);
    }
    EXPECT_TRUE(privateChat.isOwned(QStringLiteral("owner")));
    EXPECT_FALSE(privateChat.isOwned(std::nullopt));
    // A thread with no owner set is owned by nobody.
    EXPECT_FALSE(thread({}).isOwned(QStringLiteral("owner")));
}

TEST(ChatThreadRules, UnreadForTheViewer)
{
    const ChatThread base = thread({member("me"), member("you")});
    struct Case {
        const char* what;
        ChatThread chat;
        std::optional<QString> viewer;
        bool unread;
    };
    // A thread marked unread is unread even when it has no messages. Otherwise it is unread only
    // when the latest message is unread and not written by the viewer. With no viewer, any unread
    // latest message counts.
    const QList<Case> cases{
        {"marked unread, latest read", withLatest(base, "you", true, true), QStringLiteral("me"), true},
        {"marked unread, no messages", [&] { ChatThread c = base; c.isMarkedUnread = true; return c; }(),
         QStringLiteral("me"), true},
        {"no messages", base, QStringLiteral("me"), false},
        {"latest read", withLatest(base, "you", true), QStringLiteral("me"), false},
        {"latest unread from another", withLatest(base, "you", false), QStringLiteral("me"), true},
        {"latest unread from the viewer", withLatest(base, "me", false), QStringLiteral("me"), false},
        {"latest unread, no viewer", withLatest(base, "me", false), std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.chat.isUnread(c.viewer), c.unread);
    }
}

TEST(ChatThreadRules, TitleIsTheNameElseTheOtherPeopleElseJustYou)
{
    struct Case {
        const char* what;
        ChatThread chat;
        std::optional<QString> viewer;
        QString title;
    };
    // A name is used as it stands, even when it is only spaces. An empty name falls back to the
    // other participants' usernames joined with ", ", skipping the viewer, the bot and members
    // with no username. An empty username stays as an empty entry. With no viewer, everyone is
    // listed, and with nobody else present the title is "Just you".
    const QList<Case> cases{
        {"a name of spaces stays untrimmed", thread({member("me"), member("a", "ann")}, QStringLiteral("  ")),
         QStringLiteral("me"), QStringLiteral("  ")},
        {"other people with user names",
         thread({member("me", "me"), member("a", "ann"), member("x"), bot(), member("b", "bo")}, QString()),
         QStringLiteral("me"), QStringLiteral("ann, bo")},
        {"no viewer lists everyone", thread({member("me", "mia"), member("a", "ann")}), std::nullopt,
         QStringLiteral("mia, ann")},
        {"only the viewer and the bot", thread({member("me", "mia"), bot()}), QStringLiteral("me"),
         QStringLiteral("Just you")},
        {"an empty user name stays in the list", thread({member("me"), member("a", ""), member("b", "bo")}),
         QStringLiteral("me"), QStringLiteral(", bo")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.chat.title(c.viewer), c.title);
    }
}

TEST(ChatThreadRules, MembersCountsAndTheFullList)
{
    // Without participantCount, members are the listed participants minus the bot: 3 listed gives
    // 2. With a count of 10, the result is 9, one less for the bot. Some members are unlisted when
    // the count exceeds the 3 listed, and a count of qint64 min falls back to the listed 2.
    ChatThread chat = thread({member("me"), bot(), member("a")});
    EXPECT_EQ(chat.memberCount(), 2);
    EXPECT_FALSE(chat.listsSomeMembers());
    chat.participantCount = 10;
    EXPECT_EQ(chat.memberCount(), 9);
    EXPECT_TRUE(chat.listsSomeMembers());
    chat.participantCount = 3;
    EXPECT_FALSE(chat.listsSomeMembers());
    chat.participantCount = std::numeric_limits<qint64>::min();
    EXPECT_EQ(chat.memberCount(), 2);

    ChatThread partial = thread({member("A", std::nullopt, true), member("B")});
    partial.participantCount = 3;
    // The merged list takes its members from the new list but stays muted where either side was
    // muted (A from before, B from the new list), and participantCount is cleared.
    const ChatThread full = partial.withEveryone({member("A"), member("B", std::nullopt, true), member("C")});
    EXPECT_EQ(full.participants,
              (QList<ChatParticipant>{member("A", std::nullopt, true), member("B", std::nullopt, true), member("C")}));
    EXPECT_EQ(full.participantCount, std::nullopt);
    EXPECT_TRUE(full.isMuted(QStringLiteral("A")));
    EXPECT_FALSE(full.isMuted(QStringLiteral("C")));
    EXPECT_FALSE(full.isMuted(QStringLiteral("Z")));
    // An unknown id, or no viewer at all, is never muted.
    EXPECT_FALSE(full.isMuted(std::nullopt));
    ChatThread unmarked = full;
    // Equality includes the marked-unread flag.
    unmarked.isMarkedUnread = true;
    EXPECT_NE(unmarked, full);
}

TEST(ChatThreadRules, PointsToJoinAndTheReviewersRoom)
{
    ChatThread room = thread({}, std::nullopt, true);
    room.minimumScore = 50000;
    // The points needed are the minimum score minus the viewer's score, floored at zero: 50000 −
    // 10000 = 40000, and a score of 60000 needs 0.
    EXPECT_EQ(room.pointsToJoin(10000), 40000);
    EXPECT_EQ(room.pointsToJoin(60000), 0);
    // A public room needing 50000 points is the reviewers' room, but one needing 49999 is not, and
    // neither is a private chat needing 60000.
    EXPECT_TRUE(room.isReviewersChat());
    room.minimumScore = std::numeric_limits<qint64>::max();
    // Even qint64 max minus qint64 min gives qint64 max here, not a wrapped value.
    EXPECT_EQ(room.pointsToJoin(std::numeric_limits<qint64>::min()), std::numeric_limits<qint64>::max());
    room.minimumScore = 49999;
    EXPECT_FALSE(room.isReviewersChat());
    ChatThread privateChat = thread({});
    privateChat.minimumScore = 60000;
    EXPECT_FALSE(privateChat.isReviewersChat());
}

} // namespace Domain
