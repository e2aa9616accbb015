/*
 * Builds each chat view model with fakes and never starts it, then checks its starting values both
 * through C++ getters and, through expectProperties, by the property names QML reads. Several
 * models share one test clock and one fake inbox, so timestamps taken at construction can be
 * compared with the clock. The last checks confirm that the recording fakes saw no call, meaning
 * construction alone loads nothing.
 */
#include "Presentation/Chat/ChatInfoViewModel.h"
#include "Presentation/Chat/ChatReactionsModel.h"
#include "Presentation/Chat/ChatScreenViewModel.h"
#include "Presentation/Chat/ChatTypists.h"
#include "Presentation/Chat/InboxScreenViewModel.h"
#include "Presentation/Chat/LinkedChatViewModel.h"
#include "Presentation/Chat/MemePickerViewModel.h"
#include "Presentation/Chat/NewChatViewModel.h"
#include "Presentation/Chat/PublicChatsLoad.h"

#include "Support/Kit/TestClock.h"
#include "tests/Presentation/Chat/FakeChatServices.h"
#include "tests/Presentation/Common/PropertyTable.h"

#include <gtest/gtest.h>

using namespace ChatFakes;
using namespace std::chrono_literals;
using namespace Presentation;
using PresentationKit::expectProperties;

// Chat view models built with fakes and never started show exactly their stated starting values, both as C++
// reads them and as QML does.
TEST(ChatScreensInitialState, FreshViewModelsShowTheirStartingValues)
{
    // One test clock is shared, so times taken at construction equal clock->now() until the clock
    // is advanced.
    auto clock = std::make_shared<TestKit::TestClock>();
    auto chats = std::make_shared<FakeChatUseCases>();
    auto live = std::make_shared<FakeChatLiveUpdates>();

    ChatScreenViewModel screen(thread(), chats, live, true, clock, clock);
    EXPECT_FALSE(screen.failure());
    EXPECT_FALSE(screen.markedReadId());
    EXPECT_FALSE(screen.replyingTo());
    EXPECT_FALSE(screen.scrollTarget());
    EXPECT_FALSE(screen.viewer());
    EXPECT_FALSE(screen.animatesScroll());
    EXPECT_FALSE(screen.hasOlder());
    EXPECT_FALSE(screen.isLoadingOlder());
    EXPECT_FALSE(screen.loadFailed());
    EXPECT_EQ(screen.draft(), QString());
    EXPECT_TRUE(screen.pendingPhotos().isEmpty());
    EXPECT_TRUE(screen.isLoading()) << "unlike the other loading flags";
    EXPECT_EQ(screen.list(), ChatMessageList());
    EXPECT_TRUE(screen.typists().names().isEmpty());
    EXPECT_TRUE(screen.typists().typists().isEmpty());
    EXPECT_FALSE(screen.typists().isExpiring());
    EXPECT_EQ(screen.thread(), thread());
    // The reactions window starts at the clock's time when the screen is built.
    EXPECT_EQ(screen.reactions().since(), clock->now());
    EXPECT_EQ(screen.messagesModel()->rowCount(), 0);
    // Empty optionals reach QML as null variants, not as default values.
    EXPECT_TRUE(screen.property("failure").isNull());
    EXPECT_TRUE(screen.property("scrollTarget").isNull());
    EXPECT_FALSE(screen.canSend());
    EXPECT_FALSE(screen.canPin());
    EXPECT_FALSE(screen.canModerate());

    ChatReactionsModel reactions(chats, live, thread(), true, clock);
    EXPECT_FALSE(reactions.failure());
    EXPECT_TRUE(reactions.byMessage().isEmpty());
    EXPECT_EQ(reactions.since(), clock->now());
    // Advancing one second before building a second model shows since is read from the clock at
    // construction, not fixed.
    clock->advance(1s);
    ChatReactionsModel later(chats, live, thread(), true, clock);
    EXPECT_GT(later.since(), reactions.since()) << "made later, asks from later";

    ChatTypists typists(clock, clock);
    EXPECT_TRUE(typists.names().isEmpty());
    EXPECT_TRUE(typists.typists().isEmpty());
    EXPECT_FALSE(typists.isExpiring());

    auto inbox = std::make_shared<FakeInboxUseCases>();
    auto profiles = std::make_shared<FakePickerProfiles>();
    auto search = std::make_shared<FakePickerSearch>();
    auto today = std::make_shared<FakeTodayMemes>();

    InboxScreenViewModel inboxScreen(inbox, clock, clock);
    EXPECT_EQ(inboxScreen.section(), InboxScreenViewModel::Section::chats);
    EXPECT_EQ(inboxScreen.filter(), Domain::InboxFilter::all);
    EXPECT_EQ(inboxScreen.state().kind(), LoadKind::loading);
    EXPECT_TRUE(inboxScreen.invites().isEmpty());
    EXPECT_TRUE(inboxScreen.markedUnread().isEmpty());
    EXPECT_TRUE(inboxScreen.leftThreads().isEmpty());
    EXPECT_TRUE(inboxScreen.threads().isEmpty());
    EXPECT_EQ(inboxScreen.publicThreads().kind(), LoadKind::loading);
    // The table fixes QML's view: filter and both state kinds read as strings, section as the enum
    // value, and empty optionals as null variants.
    expectProperties(inboxScreen, {{"section", QVariant::fromValue(InboxScreenViewModel::Section::chats)},
                                   {"searchText", QString()},
                                   {"filter", "all"},
                                   {"stateKind", "loading"},
                                   {"publicStateKind", "loading"},
                                   {"failure", QVariant()},
                                   {"viewerId", QVariant()},
                                   {"isLoadingOlder", false},
                                   {"hasOlder", false},
                                   {"isNarrowed", false},
                                   {"unreadCount", 0},
                                   {"unreadPublicCount", 0},
                                   {"badge", QVariant()}});

    // Nothing has been loaded yet, so the public rooms count as due from the start.
    PublicChatsLoad rooms(clock);
    EXPECT_TRUE(rooms.isDue());
    expectProperties(rooms, {{"stateKind", "loading"}});

    // A named group checks that name comes from the thread; the unnamed one below reads an empty
    // string.
    Domain::ChatThread group = thread(QStringLiteral("G1"));
    group.name = QStringLiteral("Crew");
    ChatInfoViewModel info(group, chats, inbox);
    EXPECT_EQ(info.thread(), group);
    EXPECT_EQ(info.participants().kind(), LoadKind::loading);
    expectProperties(info, {{"name", "Crew"},
                            {"membersKind", "loading"},
                            {"viewerId", QVariant()},
                            {"failure", QVariant()},
                            {"isWorking", false},
                            {"hasLeft", false},
                            {"isOwner", false},
                            {"canEdit", false},
                            {"isMuted", false}});
    ChatInfoViewModel unnamed(thread(QStringLiteral("D1")), chats, inbox);
    EXPECT_EQ(unnamed.name(), QString());

    // Built with nullptr as its second argument; its starting values must still hold.
    NewChatViewModel newChat(inbox, nullptr);
    EXPECT_EQ(newChat.people().kind(), LoadKind::loading);
    EXPECT_TRUE(newChat.picked().isEmpty());
    EXPECT_FALSE(newChat.started());
    expectProperties(newChat, {{"query", QString()},
                               {"peopleKind", "loading"},
                               {"isStarting", false},
                               {"failure", QVariant()},
                               {"startedThreadId", QVariant()}});

    LinkedChatViewModel linked(QStringLiteral("T5"), inbox);
    expectProperties(linked, {{"threadId", "T5"}, {"stateKind", "loading"}});

    // The picker starts on the mine source with both its list and its topics loading.
    MemePickerViewModel picker(profiles, search, today);
    EXPECT_EQ(picker.source(), MemePickerSource::mine);
    EXPECT_EQ(picker.state().kind(), LoadKind::loading);
    EXPECT_EQ(picker.topics().kind(), LoadKind::loading);
    expectProperties(picker, {{"source", "mine"},
                              {"query", QString()},
                              {"stateKind", "loading"},
                              {"topicsKind", "loading"},
                              {"drawing", QVariant()},
                              {"failure", QVariant()}});

    // No fake recorded a call, though every model above was built with them.
    EXPECT_TRUE(inbox->calls.isEmpty());
    EXPECT_TRUE(chats->calls.isEmpty()) << "nothing is loaded before the screen appears";
    EXPECT_TRUE(live->calls.isEmpty());
    EXPECT_TRUE(profiles->calls.isEmpty());
    EXPECT_TRUE(today->calls.isEmpty());
}
