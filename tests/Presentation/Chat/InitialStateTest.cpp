#include "Presentation/Chat/ChatReactionsModel.h"
#include "Presentation/Chat/ChatScreenViewModel.h"
#include "Presentation/Chat/ChatTypists.h"

#include "Support/Kit/TestClock.h"
#include "tests/Presentation/Chat/FakeChatServices.h"

#include <gtest/gtest.h>

using namespace ChatFakes;
using namespace std::chrono_literals;
using namespace Presentation;

// A view model built with fakes and never started shows exactly its stated initial values.
TEST(ChatScreensInitialState, FreshViewModelsShowTheirStartingValues)
{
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
    EXPECT_EQ(screen.reactions().since(), clock->now());
    EXPECT_EQ(screen.messagesModel()->rowCount(), 0);
    EXPECT_TRUE(screen.property("failure").isNull());
    EXPECT_TRUE(screen.property("scrollTarget").isNull());
    EXPECT_FALSE(screen.canSend());
    EXPECT_FALSE(screen.canPin());
    EXPECT_FALSE(screen.canModerate());

    ChatReactionsModel reactions(chats, live, thread(), true, clock);
    EXPECT_FALSE(reactions.failure());
    EXPECT_TRUE(reactions.byMessage().isEmpty());
    EXPECT_EQ(reactions.since(), clock->now());
    clock->advance(1s);
    ChatReactionsModel later(chats, live, thread(), true, clock);
    EXPECT_GT(later.since(), reactions.since()) << "made later, asks from later";

    ChatTypists typists(clock, clock);
    EXPECT_TRUE(typists.names().isEmpty());
    EXPECT_TRUE(typists.typists().isEmpty());
    EXPECT_FALSE(typists.isExpiring());

    EXPECT_TRUE(chats->calls.isEmpty()) << "nothing is loaded before the screen appears";
    EXPECT_TRUE(live->calls.isEmpty());
}
