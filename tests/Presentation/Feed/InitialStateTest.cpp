#include "Presentation/Feed/FeedScreenViewModel.h"
#include "Presentation/Feed/PostedMemes.h"

#include "tests/Presentation/Feed/FakeFeedServices.h"

#include <gtest/gtest.h>

using namespace FeedFakes;
using namespace Presentation;

// A view model built with fakes and never started shows exactly its stated initial values.
TEST(FeedScreensInitialState, FreshViewModelsShowTheirStartingValues)
{
    ActionsKit kit;
    auto featured = std::make_shared<FakeFeatured>();

    MemeEdits edits;
    EXPECT_TRUE(edits.latest().isEmpty());
    EXPECT_TRUE(edits.gone().isEmpty());

    auto actions = kit.make();
    EXPECT_EQ(actions->viewer(), Domain::MemeViewer(std::nullopt, false, false, false));
    EXPECT_FALSE(actions->boostPrice());
    EXPECT_FALSE(actions->editorStart());
    EXPECT_FALSE(actions->failure());
    EXPECT_FALSE(actions->toast());
    EXPECT_FALSE(actions->pendingChatShare());
    EXPECT_FALSE(actions->pendingDelete());
    EXPECT_FALSE(actions->pendingModeration());
    EXPECT_FALSE(actions->pendingReport());
    EXPECT_FALSE(actions->pendingRepost());
    EXPECT_FALSE(actions->pendingUnmark());
    EXPECT_FALSE(actions->asksForReview());

    auto posts = std::make_shared<PostedMemes>(kit.memes, kit.clock);
    EXPECT_EQ(posts->version(), 0);
    EXPECT_TRUE(posts->memes().isEmpty());
    EXPECT_EQ(posts->onTop({}, FeedTab::newest), QList<Domain::FeedMeme>{});

    const FeedList list;
    EXPECT_EQ(list.state.kind(), LoadKind::loading);
    EXPECT_EQ(list.nextPage, 0);
    EXPECT_TRUE(list.hasMore);
    EXPECT_FALSE(list.isLoadingMore);
    EXPECT_FALSE(list.loadMoreFailed);
    EXPECT_EQ(list.newCount, 0);

    const FeaturedStatus status;
    EXPECT_FALSE(status.lastDrop);
    EXPECT_FALSE(status.nextDrop);
    EXPECT_FALSE(status.notifies);
    EXPECT_EQ(status.unseen, 0);

    FeedScreenViewModel screen(kit.feed, featured, actions, posts, std::chrono::seconds(5), kit.clock, kit.clock);
    EXPECT_EQ(screen.tab(), FeedTab::popular);
    EXPECT_TRUE(screen.lists().isEmpty());
    EXPECT_EQ(screen.featured(), FeaturedStatus());
    EXPECT_EQ(screen.list(), FeedList());
    EXPECT_EQ(screen.memesModel()->rowCount(), 0);

    EXPECT_TRUE(kit.feed->calls.isEmpty());
    EXPECT_TRUE(featured->calls.isEmpty());
    EXPECT_EQ(kit.memes->viewerCalls, 0);
    EXPECT_TRUE(kit.memes->calls.isEmpty());
}
