/*
 * Checks the inbox screen view model's lists, counts, badge and per-chat actions against
 * `FakeInboxUseCases`. Each async action is either run to the end with `runSync` or left suspended
 * on a held gate, so the test can see what changed before the answer arrives. The fixture gives
 * the model the fake and a single test clock passed twice, and sets up viewer "7" with no
 * invitations. `show` loads a first page and then clears `calls`, so each test sees only the calls
 * its own actions make.
 */
#include "Presentation/Chat/InboxScreenViewModel.h"

#include "Support/Kit/RunSync.h"
#include "Support/Kit/TestClock.h"
#include "tests/Presentation/Chat/FakeChatServices.h"

#include <QLocale>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace ChatFakes;
using Domain::ChatThread;
using Domain::ChatThreadPage;
using Domain::InboxFilter;
using Presentation::InboxScreenViewModel;
using Presentation::LoadKind;
using TestKit::runSync;
using Threads = QList<Domain::ChatThread>;

namespace {

// A chat whose latest message `latestId` was written by `author` (unread unless `read`).
ChatThread inboxChat(QString id, QString latestId = QString(), QString author = QStringLiteral("9"), bool read = false)
{
    // An empty `latestId` leaves `latestMessage` unset, so the chat has no message that could be
    // unread.
    ChatThread chat = thread(std::move(id));
    if (!latestId.isEmpty()) {
        Domain::ChatMessage latest = message(std::move(latestId), std::move(author), QStringLiteral("hello there"));
        latest.isRead = read;
        chat.latestMessage = latest;
    }
    return chat;
}

ChatThread withMembers(ChatThread chat, QList<Domain::ChatParticipant> members, std::optional<QString> name = {})
{
    chat.participants = std::move(members);
    chat.name = std::move(name);
    return chat;
}

// Builds a participant from the account, the muted flag and a third field that is always true.
Domain::ChatParticipant inboxMember(QString id, QString username, bool muted = false)
{
    return Domain::ChatParticipant{person(std::move(id), std::move(username)), muted, true};
}

// Ids joined by single spaces, e.g. "A B C"; an empty list gives "".
QString listIds(const Threads& threads)
{
    QStringList ids;
    for (const ChatThread& chat : threads)
        ids.append(chat.id);
    return ids.join(u' ');
}

class InboxActions : public ::testing::Test {
protected:
    InboxActions()
    {
        inbox->viewerReply.value = person("7", "me");
        inbox->invitesReply.value = {};
    }

    // Shows `chats` (and public `rooms`) as the first page would.
    void show(const Threads& chats, const Threads& rooms = {})
    {
        // Both lists are set before the refresh, because it fetches chats and public rooms
        // together.
        inbox->threadsReply.value = ChatThreadPage{chats, std::nullopt};
        inbox->publicReply.value = rooms;
        runSync(model.refresh());
        // Clearing here keeps the calls made by the first load out of each test's expectations.
        inbox->calls.clear();
    }

    // A list that is not loaded reads as "", the same as an empty one.
    QString shown() const { return listIds(model.state().value().value_or(Threads{})); }

    std::shared_ptr<FakeInboxUseCases> inbox = std::make_shared<FakeInboxUseCases>();
    std::shared_ptr<TestKit::TestClock> clock = std::make_shared<TestKit::TestClock>();
    // The same clock fills both clock parameters, so one `advance` moves both.
    InboxScreenViewModel model{inbox, clock, clock};
};

} // namespace

TEST_F(InboxActions, ListsCountsAndTheBadgeFollowTheMarksSearchAndFilter)
{
    // The message is read, but the service itself flags the chat as unread.
    ChatThread flagged = inboxChat("A", "10", "9", true);
    flagged.isMarkedUnread = true;
    const ChatThread mine = inboxChat("B", "11", "7");
    const ChatThread muted = withMembers(inboxChat("C", "12"), {inboxMember("7", "me", true), inboxMember("5", "bob")});
    const ChatThread group = withMembers(inboxChat("D"), {inboxMember("5", "bob"), inboxMember("6", "Zoë")},
                                         QStringLiteral("Friends"));
    show({flagged, mine, muted, group}, {inboxChat("P", "20")});

    // The service's own unread flag gives way to this screen's marks, in both directions.
    QSignalSpy lists(&model, &InboxScreenViewModel::listsChanged);
    // Before any mark is made on this screen, A shows unmarked even though the service flagged it.
    EXPECT_FALSE(model.threads()[0].isMarkedUnread);
    // `group` is D, the fourth shown chat, so its mark appears at index 3.
    runSync(model.setUnread(true, group));
    EXPECT_TRUE(model.threads()[3].isMarkedUnread);
    EXPECT_GE(lists.count(), 1);

    // Unread: the marked group only; the viewer's own message and the muted chat do not count.
    EXPECT_EQ(model.count(InboxFilter::unread), 2);
    EXPECT_EQ(model.unreadCount(), 1);
    // P's latest message is by "9" and unread, so the public room counts separately from the
    // chats.
    EXPECT_EQ(model.unreadPublicCount(), 1);
    EXPECT_EQ(model.badge(), QStringLiteral("1"));

    struct Case {
        QString search;
        InboxFilter filter;
        InboxScreenViewModel::Section section;
        QString visible;
        bool narrowed;
    };
    // Blank and whitespace-only searches mean no search. " @bob " loses its spaces and "@" and
    // matches both chats with bob. "zoe" matches "Zoë". The groups filter shows D in either
    // section but counts as narrowed only in the chats section.
    const std::vector<Case> cases = {
        {"", InboxFilter::all, InboxScreenViewModel::Section::chats, "A B C D", false},
        {"   ", InboxFilter::all, InboxScreenViewModel::Section::chats, "A B C D", false},
        {" @bob ", InboxFilter::all, InboxScreenViewModel::Section::chats, "C D", true},
        {"zoe", InboxFilter::all, InboxScreenViewModel::Section::chats, "D", true},
        {"", InboxFilter::groups, InboxScreenViewModel::Section::chats, "D", true},
        {"", InboxFilter::groups, InboxScreenViewModel::Section::publicChats, "D", false},
        {"bob", InboxFilter::people, InboxScreenViewModel::Section::chats, "C", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search.toStdString() + " " + Domain::rawValue(c.filter).toStdString());
        model.setSearchText(c.search);
        model.setFilter(c.filter);
        model.setSection(c.section);
        EXPECT_EQ(listIds(model.visibleThreads()), c.visible);
        EXPECT_EQ(model.isNarrowed(), c.narrowed);
        // The search text never narrows the counts.
        EXPECT_EQ(model.count(InboxFilter::unread), 2);
        // SkipEmptyParts keeps an empty expectation at zero rows.
        EXPECT_EQ(model.chatsModel()->rowCount(), c.visible.split(u' ', Qt::SkipEmptyParts).size());
    }
    model.setSearchText(QString());
    // The search text filters the public rooms too: all with no text, none for "nothing".
    EXPECT_EQ(listIds(model.visiblePublic()), "P");
    model.setSearchText(QStringLiteral("nothing"));
    EXPECT_TRUE(model.visiblePublic().isEmpty());
}

TEST_F(InboxActions, TheBadgeCountsInvitationsUsesTheLocaleAndFallsBackToAStar)
{
    // The default locale is saved so it can be restored at the end, because the badge formats its
    // number through it.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    inbox->invitesReply.value = {inboxChat("I1"), inboxChat("I2")};
    show({inboxChat("A", "1", "9", true)});
    // A is read, so the count of 2 comes from the two invitations alone.
    EXPECT_EQ(model.unreadCount(), 2);
    EXPECT_EQ(model.badge(), QStringLiteral("2"));

    Threads many;
    // 1234 chats, each with an unread message by "9", give a badge grouped by the US locale as
    // "1,234".
    for (int i = 0; i < 1234; ++i)
        many.append(inboxChat(QString::number(i), QString::number(i)));
    inbox->invitesReply.value = {};
    show(many);
    EXPECT_EQ(model.badge(), QStringLiteral("1,234"));

    // Only a public room unread: a star; nothing unread: no badge.
    clock->advance(std::chrono::seconds(300));
    show({}, {inboxChat("P", "5")});
    // With nothing unread but a public room, the badge is a star rather than a number.
    EXPECT_EQ(model.badge(), QStringLiteral("★"));
    model.read(QStringLiteral("P"));
    // Once P is read, there is no badge at all, not "0".
    EXPECT_FALSE(model.badge());
    QLocale::setDefault(before);
}

TEST_F(InboxActions, PointsToJoinAreFreeForStaffAndOtherwiseWhatTheScoreLacks)
{
    ChatThread room = inboxChat("P");
    room.isPublic = true;
    room.minimumScore = 500;
    Domain::Account moderator = person("5", "mod");
    moderator.isModerator = true;
    Domain::Account god = person("6", "god");
    god.god = true;
    Domain::Account rich = person("8", "rich");
    rich.score = 900;
    Domain::Account poor = person("9", "poor");
    poor.score = 120;
    const std::vector<std::pair<std::optional<Domain::Account>, qint64>> cases = {
        {std::nullopt, 500}, {moderator, 0}, {person("1", "admin"), 0}, {god, 0}, {rich, 0}, {poor, 380},
    };
    for (const auto& [viewer, points] : cases) {
        SCOPED_TRACE(viewer ? viewer->id.toStdString() : "none");
        // A fresh model per case, so each viewer is loaded by its own refresh and the earlier
        // viewer leaves nothing behind.
        InboxScreenViewModel fresh(inbox, clock, clock);
        inbox->viewerReply.value = viewer;
        runSync(fresh.refresh());
        EXPECT_EQ(fresh.pointsToJoin(room), points);
    }
}

TEST_F(InboxActions, ReadingAChatRecordsItAndClearsItsMarkOnce)
{
    show({inboxChat("A", "10"), inboxChat("B", "11")}, {inboxChat("P", "20")});
    model.read(QStringLiteral("A"));
    // A had no mark from this screen, so reading it changes it locally and calls nothing.
    EXPECT_TRUE(model.threads()[0].latestMessage->isRead);
    EXPECT_TRUE(inbox->calls.isEmpty());

    runSync(model.setUnread(true, model.threads()[1]));
    inbox->calls.clear();
    model.read(QStringLiteral("B"));
    // The unmark is sent on its own after reading, so events are drained before checking that
    // exactly one "setUnread false B" went out.
    TestKit::drainEvents();
    EXPECT_EQ(inbox->calls, QStringList{"setUnread false B"});
    EXPECT_TRUE(model.markedUnread().isEmpty());

    // A refetched list that still says unread is shown read; a newer message shows unread again.
    inbox->threadsReply.value = ChatThreadPage{{inboxChat("A", "10"), inboxChat("B", "11")}, std::nullopt};
    runSync(model.refresh());
    // The refetched A has the same latest message "10", so it stays read.
    EXPECT_TRUE(model.threads()[0].latestMessage->isRead);
    inbox->threadsReply.value = ChatThreadPage{{inboxChat("A", "12")}, std::nullopt};
    runSync(model.refresh());
    // A new latest message "12" makes A unread again.
    EXPECT_FALSE(model.threads()[0].latestMessage->isRead);

    model.read(QStringLiteral("P"));
    // Reading also works on a public room.
    EXPECT_TRUE(model.publicThreads().value()->at(0).latestMessage->isRead);
}

TEST_F(InboxActions, MarkingUnreadKeepsItsLocalChangeWhenRefused)
{
    show({inboxChat("A", "10")});
    inbox->setUnreadReply.failWith(Offline());
    runSync(model.setUnread(true, model.threads()[0]));
    // A refused mark keeps the local mark and reports a failure.
    EXPECT_TRUE(model.markedUnread().contains("A"));
    EXPECT_EQ(model.failure(), QStringLiteral("Couldn't change that. Try again."));

    model.setFailure(std::nullopt);
    runSync(model.setUnread(false, model.threads()[0]));
    EXPECT_FALSE(model.markedUnread().contains("A"));
    // Unmarking, even though refused too, takes the mark away and shows the message read.
    EXPECT_TRUE(model.threads()[0].latestMessage->isRead);
    EXPECT_EQ(model.failure(), QStringLiteral("Couldn't change that. Try again."));
}

TEST_F(InboxActions, AChangedChatGoesRightAfterThePinnedOnes)
{
    // Shown list, changed chat, expected order.
    const std::vector<std::tuple<QString, QString, QString>> cases = {
        {"A* B* C D", "D", "A B D C"},
        {"A* B* C D", "X", "A B X C D"},
        {"A* B*", "X", "A B X"},
        {"C D", "D", "D C"},
    };
    for (const auto& [list, changed, expected] : cases) {
        SCOPED_TRACE(list.toStdString() + " <- " + changed.toStdString());
        Threads chats;
        for (QString id : list.split(u' ')) {
            // `remove` strips the star from `id` itself, so the next line checks "<id>*" against
            // the written list.
            ChatThread chat = inboxChat(id.remove(u'*'));
            chat.isPinned = list.contains(id + u'*');
            chats.append(chat);
        }
        show(chats);
        // The changed chat comes with a new latest message "99".
        model.update(inboxChat(changed, "99"));
        EXPECT_EQ(shown(), expected);
    }

    // Without a shown list the chat becomes the list; a public room not listed changes nothing.
    InboxScreenViewModel fresh(inbox, clock, clock);
    inbox->threadsReply.failWith(Offline());
    // The first page fails, so the model has no list when the update arrives.
    runSync(fresh.refresh());
    ASSERT_EQ(fresh.state().kind(), LoadKind::failed);
    fresh.update(inboxChat("N"));
    EXPECT_EQ(listIds(fresh.state().value().value_or(Threads{})), "N");
    ChatThread room = inboxChat("P");
    room.isPublic = true;
    const auto rooms = fresh.publicThreads();
    fresh.update(room);
    // A public room not already listed leaves the public rooms exactly as they were.
    EXPECT_EQ(fresh.publicThreads(), rooms);
}

TEST_F(InboxActions, LeavingAndArchivingTakeTheChatOutAndARefusedArchivePutsItBack)
{
    show({inboxChat("A"), inboxChat("B"), inboxChat("C")});
    // Leaving takes the chat out at once and remembers it as left.
    model.didLeave(QStringLiteral("C"));
    EXPECT_EQ(shown(), "A B");
    EXPECT_TRUE(model.leftThreads().contains("C"));

    inbox->archiveReply.hold = true;
    auto archiving = model.archive(inboxChat("A"));
    // Archiving takes A out before the service answers.
    EXPECT_EQ(shown(), "B");
    inbox->archiveReply.last().fail(Offline());
    runSync(std::move(archiving));
    // The refusal puts A back in its former place, in front of B, and sets the failure text.
    EXPECT_EQ(shown(), "A B");
    EXPECT_EQ(model.failure(), QStringLiteral("Couldn't archive that chat."));

    inbox->archiveReply.hold = false;
    model.setFailure(std::nullopt);
    runSync(model.archive(inboxChat("A")));
    model.didLeave(QStringLiteral("B"));
    // With A archived and B left nothing remains, so the state is empty, and a successful archive
    // sets no failure.
    EXPECT_EQ(model.state().kind(), LoadKind::empty);
    EXPECT_FALSE(model.failure());

    // A first page listing a left chat again forgets that it was left.
    show({inboxChat("C")});
    // Listing C again forgets that it was left; B, which is not listed, stays remembered.
    EXPECT_FALSE(model.leftThreads().contains("C"));
    EXPECT_TRUE(model.leftThreads().contains("B"));
}

TEST_F(InboxActions, MutingChangesTheViewersEntryAtOnceAndARefusalReloadsBeforeItsText)
{
    const ChatThread chat = withMembers(inboxChat("A"), {inboxMember("5", "bob"), inboxMember("7", "me")});
    show({chat});
    inbox->setMutedReply.hold = true;
    auto muting = model.setMuted(true, chat);
    // Only the viewer's own entry, "7" at index 1, is muted at once; bob's entry is untouched.
    EXPECT_TRUE(model.threads()[0].isMuted(QStringLiteral("7")));
    EXPECT_FALSE(model.threads()[0].participants[0].isMuted);

    // The refusal reloads (the server's flag comes back) and only then sets the text.
    inbox->threadsReply.hold = true;
    inbox->setMutedReply.last().fail(Offline());
    // The refusal starts exactly one first-page reload, and no failure text is shown before that
    // reload answers.
    EXPECT_EQ(inbox->count("threads -"), 1);
    EXPECT_FALSE(model.failure());
    inbox->threadsReply.last().open(ChatThreadPage{{chat}, std::nullopt});
    runSync(std::move(muting));
    // The reloaded chat brings back the server's unmuted flag, and only then does the failure text
    // appear.
    EXPECT_FALSE(model.threads()[0].isMuted(QStringLiteral("7")));
    EXPECT_EQ(model.failure(), QStringLiteral("Couldn't change that chat."));
}

TEST_F(InboxActions, PinningReloadsOnSuccessAndOnlyWordsARefusal)
{
    show({inboxChat("A"), inboxChat("B")});
    runSync(model.setPinned(true, inboxChat("B")));
    // A successful pin reloads in this order: viewer, invites, then the first page of chats.
    EXPECT_EQ(inbox->calls, (QStringList{"setPinned true B", "viewer", "invites", "threads -"}));

    inbox->calls.clear();
    inbox->setPinnedReply.failWith(Offline());
    runSync(model.setPinned(false, inboxChat("B")));
    // A refused pin reloads nothing and only sets the failure text.
    EXPECT_EQ(inbox->calls, QStringList{"setPinned false B"});
    EXPECT_EQ(model.failure(), QStringLiteral("Couldn't change that chat."));
}

TEST_F(InboxActions, AnsweringAnInvitationTakesItOutAndARefusalPutsItAtTheEnd)
{
    inbox->invitesReply.value = {inboxChat("I1"), inboxChat("I2"), inboxChat("I3")};
    show({inboxChat("A")});

    inbox->answerReply.failWith(Offline());
    EXPECT_FALSE(runSync(model.answer(inboxChat("I1"), true)));
    // A refused answer returns false and puts the invitation back at the end of the list, not in
    // its old place.
    EXPECT_EQ(listIds(model.invites()), "I2 I3 I1");
    EXPECT_EQ(model.failure(), QStringLiteral("Couldn't answer that invite."));

    // Clearing the stored failure lets later answers succeed.
    inbox->answerReply.failure = nullptr;
    inbox->calls.clear();
    EXPECT_TRUE(runSync(model.answer(inboxChat("I2"), false)));
    // Declining makes one call, removes the invitation and does not reload.
    EXPECT_EQ(inbox->calls, QStringList{"answer I2 false"});
    EXPECT_EQ(listIds(model.invites()), "I3 I1");

    // Accepting reloads, and the chat comes with the chats.
    inbox->invitesReply.value = {inboxChat("I1")};
    inbox->threadsReply.value = ChatThreadPage{{inboxChat("I3"), inboxChat("A")}, std::nullopt};
    EXPECT_TRUE(runSync(model.answer(inboxChat("I3"), true)));
    // Accepting reloads: the new invitation list no longer has I3, and I3 now appears among the
    // chats.
    EXPECT_EQ(shown(), "I3 A");
    EXPECT_EQ(listIds(model.invites()), "I1");
}

TEST_F(InboxActions, ARefusalArrivingAfterAnAccountSwitchLeavesTheNewInboxAlone)
{
    inbox->invitesReply.value = {inboxChat("I1")};
    show({inboxChat("A")});
    inbox->archiveReply.hold = true;
    inbox->answerReply.hold = true;
    auto archiving = model.archive(inboxChat("A"));
    auto answering = model.answer(inboxChat("I1"), true);

    inbox->viewerReply.value = person("8", "bee");
    inbox->invitesReply.value = {};
    inbox->threadsReply.value = ChatThreadPage{{inboxChat("B1")}, std::nullopt};
    // The account switch loads the new viewer's inbox while both earlier actions are still waiting
    // on their gates.
    runSync(model.accountChanged(QStringLiteral("8")));
    inbox->archiveReply.last().fail(Offline());
    inbox->answerReply.last().fail(Offline());
    runSync(std::move(archiving));
    // The late refusals do not put back A or I1, do not touch B1 and do not set the failure text;
    // the answer still reports false.
    EXPECT_FALSE(runSync(std::move(answering)));
    EXPECT_EQ(shown(), "B1");
    EXPECT_TRUE(model.invites().isEmpty());
    EXPECT_FALSE(model.failure());
}
