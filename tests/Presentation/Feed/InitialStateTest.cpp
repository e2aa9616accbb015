/*
 * Checks that the feed, featured, comment, GIF-picker, linked-meme and people view models, and
 * their plain state structs, start from fixed defaults when built from fakes. Each test builds an
 * ActionsKit, makes the shared MemeActions from it and passes its fakes to the screens. The last
 * expectations of each test read the fakes' call logs, showing that construction alone calls no
 * service and starts no load.
 */
#include "Presentation/Feed/FeedScreenViewModel.h"
#include "Presentation/Feed/GIFPickerViewModel.h"
#include "Presentation/Feed/LinkedMemeViewModel.h"
#include "Presentation/Feed/MemePeopleViewModel.h"
#include "Presentation/Feed/PostedMemes.h"

#include "tests/Presentation/Creation/FakeCreationServices.h"
#include "tests/Presentation/Feed/FakeCommentServices.h"
#include "tests/Presentation/Feed/FakeFeedServices.h"

#include <gtest/gtest.h>

using namespace FeedFakes;
using namespace Presentation;

// A view model built with fakes and never started shows exactly its stated initial values.
TEST(FeedScreensInitialState, FreshViewModelsShowTheirStartingValues)
{
    // The kit holds the shared fakes (feed, memes, clock) that every object below is wired to, so
    // their call logs can be read at the end.
    ActionsKit kit;
    auto featured = std::make_shared<FakeFeatured>();

    MemeEdits edits;
    EXPECT_TRUE(edits.latest().isEmpty());
    EXPECT_TRUE(edits.gone().isEmpty());

    auto actions = kit.make();
    // A fresh MemeActions has no account id and all three viewer flags false until a viewer is
    // loaded.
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

    // PostedMemes starts at version 0 with nothing posted, so onTop of an empty page on the newest
    // tab adds nothing above it.
    auto posts = std::make_shared<PostedMemes>(kit.memes, kit.clock);
    EXPECT_EQ(posts->version(), 0);
    EXPECT_TRUE(posts->memes().isEmpty());
    EXPECT_EQ(posts->onTop({}, FeedTab::newest), QList<Domain::FeedMeme>{});

    // A default FeedList is loading page 0 and assumes more pages exist until a load says
    // otherwise.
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

    // The screen opens on the popular tab with no per-tab lists yet, and list() then compares
    // equal to a default FeedList.
    FeedScreenViewModel screen(kit.feed, featured, actions, posts, std::chrono::seconds(5), kit.clock, kit.clock);
    EXPECT_EQ(screen.tab(), FeedTab::popular);
    EXPECT_TRUE(screen.lists().isEmpty());
    EXPECT_EQ(screen.featured(), FeaturedStatus());
    EXPECT_EQ(screen.list(), FeedList());
    EXPECT_EQ(screen.memesModel()->rowCount(), 0);

    // Construction must not call the feed, featured or meme services.
    EXPECT_TRUE(kit.feed->calls.isEmpty());
    EXPECT_TRUE(featured->calls.isEmpty());
    EXPECT_EQ(kit.memes->viewerCalls, 0);
    EXPECT_TRUE(kit.memes->calls.isEmpty());
}

TEST(FeedScreensInitialState, FreshCommentAndMemeScreensShowTheirStartingValues)
{
    ActionsKit kit;
    auto actions = kit.make();
    auto comments = std::make_shared<CommentFakes::FakeComments>();
    const Domain::FeedMeme opened = meme("m");

    // An empty CommentTree equals one built from two empty parts, which is what the thread's tree
    // is compared against below.
    EXPECT_EQ(CommentTree(), (CommentTree{{}, {}}));

    // Built without a link, with an empty people search and not opening at comments; its thread
    // and that thread's composer are reached through it below.
    MemeDetailScreenViewModel detail(opened, kit.memes, comments, actions, std::nullopt, {}, false, kit.clock);
    EXPECT_FALSE(detail.feedback());
    EXPECT_FALSE(detail.isUnavailable());
    EXPECT_TRUE(detail.attached().isEmpty());
    EXPECT_TRUE(detail.suggestedTags().isEmpty());

    CommentThreadViewModel& thread = *detail.thread();
    EXPECT_EQ(thread.state().kind(), LoadKind::loading);
    EXPECT_EQ(thread.tree(), CommentTree());
    EXPECT_FALSE(thread.focus());
    EXPECT_FALSE(thread.notificationsMuted());
    EXPECT_FALSE(thread.pendingDelete());
    EXPECT_FALSE(thread.hasOlder());
    EXPECT_FALSE(thread.isLoadingOlder());
    EXPECT_TRUE(thread.expanded().isEmpty());
    EXPECT_TRUE(thread.loadingReplies().isEmpty());

    CommentComposerViewModel& composer = *thread.composer();
    EXPECT_FALSE(composer.attachment());
    EXPECT_FALSE(composer.replyingTo());
    EXPECT_FALSE(composer.isPosting());
    EXPECT_EQ(composer.focusRequests(), 0);
    EXPECT_EQ(composer.text(), QString());
    EXPECT_TRUE(composer.people().isEmpty());
    EXPECT_TRUE(composer.mentionSuggestions().isEmpty());

    // The GIF picker gets its own template fake so its call log can be checked apart from the
    // others.
    auto templates = std::make_shared<CreationFakes::FakeTemplates>();
    GIFPickerViewModel gifs(templates);
    EXPECT_FALSE(gifs.hasMore());
    EXPECT_FALSE(gifs.isLoadingMore());
    EXPECT_EQ(gifs.page(), 0);
    EXPECT_EQ(gifs.query(), QString());
    EXPECT_EQ(gifs.shownQuery(), QString());
    EXPECT_EQ(gifs.state().kind(), LoadKind::loading);

    LinkedMemeViewModel linked(Domain::CommentLink{"m", std::nullopt, false}, kit.memes, comments, actions, {},
                               kit.clock);
    EXPECT_EQ(linked.state().kind(), LoadKind::loading);
    MemePeopleViewModel people(opened, MemePeopleViewModel::List::laughs, kit.memes);
    EXPECT_EQ(people.state().kind(), LoadKind::loading);

    EXPECT_TRUE(comments->calls.isEmpty());
    EXPECT_TRUE(templates->calls.isEmpty());
    EXPECT_TRUE(kit.memes->calls.isEmpty());
    EXPECT_EQ(kit.memes->viewerCalls, 0);
}
