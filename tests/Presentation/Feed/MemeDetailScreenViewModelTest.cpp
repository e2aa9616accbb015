/*
 * Tests the meme detail screen and the linked-meme loader on top of ActionsKit and a comment fake.
 * The fixture's make builds a detail screen for the opened meme, optionally from a comment link
 * and a request to open at comments. Tests then call onAppear, which loads the viewer, the fresh
 * copy, feedback, attached accounts and comments through the fakes. LinkedMemeViewModel is checked
 * to look the meme up by id, report empty, failed or ready, and keep the detail it built across
 * later loads.
 */
#include "Presentation/Feed/LinkedMemeViewModel.h"
#include "Presentation/Feed/MemeDetailScreenViewModel.h"

#include "Support/Kit/RunSync.h"
#include "tests/Presentation/Feed/FakeCommentServices.h"

#include <gtest/gtest.h>

using namespace FeedFakes;
using Domain::CommentLink;
using Domain::FeedMeme;
using Presentation::LinkedMemeViewModel;
using Presentation::LoadKind;
using Presentation::MemeDetailScreenViewModel;
using TestKit::runSync;

namespace {

class MemeDetail : public ::testing::Test {
protected:
    // Builds a screen for whatever opened holds at call time, so a test can change opened or the
    // viewer first.
    std::unique_ptr<MemeDetailScreenViewModel> make(std::optional<CommentLink> link = std::nullopt,
                                                    bool opensAtComments = false)
    {
        return std::make_unique<MemeDetailScreenViewModel>(opened, kit.memes, comments, actions, link,
                                                           Presentation::SearchPeople(), opensAtComments, kit.clock);
    }

    ActionsKit kit;
    std::shared_ptr<Presentation::MemeActions> actions = kit.make();
    std::shared_ptr<CommentFakes::FakeComments> comments = std::make_shared<CommentFakes::FakeComments>();
    FeedMeme opened = meme("m", 3, QStringLiteral("1"));
};

} // namespace

TEST_F(MemeDetail, OpensAtTheCommentsWhenAskedOrWhenTheLinkShowsThemWithoutNamingOne)
{
    // opensAtComments is true when asked, or when the link asks to show comments (third field)
    // without naming one (second field). An explicit request opens them even with a named comment.
    const struct {
        std::optional<CommentLink> link;
        bool asked;
        bool opens;
    } cases[] = {
        {std::nullopt, false, false},
        {CommentLink{"m", std::nullopt, true}, false, true},
        {CommentLink{"m", QStringLiteral("c1"), true}, false, false},
        {CommentLink{"m", std::nullopt, false}, false, false},
        {CommentLink{"m", QStringLiteral("c1"), false}, true, true},
    };
    for (const auto& each : cases)
        EXPECT_EQ(make(each.link, each.asked)->opensAtComments(), each.opens);
}

TEST_F(MemeDetail, AppearingLoadsTheViewerThenTheFreshCopyReactionsAndComments)
{
    auto detail = make();
    FeedMeme fresher = opened;
    fresher.counts.likes = 40;
    // The fake knows a fresher copy with 40 likes, so onAppear must prefer it over the opened copy
    // with 3 and push it to the shared overlay.
    kit.memes->known.insert("m", fresher);
    runSync(detail->onAppear());
    EXPECT_EQ(kit.memes->viewerCalls, 1);
    EXPECT_EQ(detail->meme().counts.likes, 40);
    EXPECT_EQ(kit.edits->current(opened)->counts.likes, 40) << "every list sees the fresh copy";
    EXPECT_EQ(detail->feedback(), Domain::MemeFeedback{});
    EXPECT_TRUE(comments->calls.contains("latest m"));
    EXPECT_FALSE(detail->isUnavailable());

    // On a second appearance feedback and attached accounts fail and the meme is no longer known:
    // the screen clears what it showed, marks the meme unavailable and keeps the last copy.
    kit.memes->fail("feedback", Offline());
    kit.memes->fail("attachedAccounts", Offline());
    kit.memes->known.clear();
    runSync(detail->onAppear());
    EXPECT_FALSE(detail->feedback()) << "a failed load clears what an earlier one showed";
    EXPECT_TRUE(detail->attached().isEmpty());
    EXPECT_TRUE(detail->isUnavailable());
    EXPECT_EQ(detail->meme().counts.likes, 40) << "shown as last known";

    kit.memes->fail("refreshed", Offline());
    auto other = make();
    runSync(other->onAppear());
    EXPECT_FALSE(other->isUnavailable()) << "a failed refresh is not a vanished meme";

    // Deleting through the shared actions marks the detail gone, and meme() then equals the opened
    // copy, not the 40-like one shown before.
    runSync(actions->deleteMeme(opened));
    EXPECT_TRUE(detail->isGone());
    EXPECT_EQ(detail->meme(), opened);
}

TEST_F(MemeDetail, RightsFollowTheViewer)
{
    // A staff member's own meme is theirs but not curatable, and another's is curatable. A meme
    // without a creator belongs to nobody, yet staff may curate it. The last viewer flag alone
    // grants neither.
    const struct {
        const char* name;
        Domain::MemeViewer viewer;
        std::optional<QString> creator;
        bool mine;
        bool curate;
    } cases[] = {
        {"moderator, own meme", {QStringLiteral("1"), true, false, false}, QStringLiteral("1"), true, false},
        {"moderator, other's meme", {QStringLiteral("1"), true, false, false}, QStringLiteral("2"), false, true},
        {"curator, other's meme", {QStringLiteral("1"), false, true, false}, QStringLiteral("2"), false, true},
        {"plain viewer", {QStringLiteral("1"), false, false, true}, QStringLiteral("2"), false, false},
        {"staff, meme without a creator", {QStringLiteral("1"), true, false, false}, std::nullopt, false, true},
    };
    for (const auto& each : cases) {
        opened = meme("m", 0, each.creator);
        kit.memes->viewerToAnswer = each.viewer;
        runSync(actions->loadViewer());
        auto detail = make();
        EXPECT_EQ(detail->isMine(), each.mine) << each.name;
        EXPECT_EQ(detail->canCurate(), each.curate) << each.name;
    }
}

TEST(LinkedMeme, LoadsTheMemeThenBuildsItsDetailAtTheLinkedComment)
{
    ActionsKit kit;
    auto actions = kit.make();
    auto comments = std::make_shared<CommentFakes::FakeComments>();
    LinkedMemeViewModel linked(CommentLink{"m", QStringLiteral("c2"), true}, kit.memes, comments, actions, {},
                               kit.clock);
    // The fake does not know m, so the first load is empty. A failure then gives failed, and both
    // loads asked the memes fake.
    runSync(linked.load());
    EXPECT_EQ(linked.state().kind(), LoadKind::empty) << "the meme does not exist";
    kit.memes->fail("meme", Offline());
    runSync(linked.load());
    EXPECT_EQ(linked.state().kind(), LoadKind::failed);
    EXPECT_EQ(kit.memes->calls.filter("meme m").size(), 2);

    kit.memes->failures.clear();
    kit.memes->known.insert("m", meme("m"));
    runSync(linked.load());
    ASSERT_EQ(linked.state().kind(), LoadKind::ready);
    // The ready state holds the built detail. Its thread focuses c2 once it appears with c2 in the
    // latest page.
    const auto detail = *linked.state().value();
    EXPECT_FALSE(detail->opensAtComments()) << "the thread scrolls to the named comment itself";
    comments->latestPage = Domain::CommentPage{{CommentFakes::comment("c1"), CommentFakes::comment("c2")}, false,
                                               false};
    comments->known.insert("c2", CommentFakes::comment("c2"));
    runSync(detail->onAppear());
    EXPECT_EQ(detail->thread()->focus(), QStringLiteral("c2"));

    // A further load still asks the memes fake but keeps the same detail object.
    runSync(linked.load());
    EXPECT_EQ(*linked.state().value(), detail) << "once open, it stays";
    EXPECT_EQ(kit.memes->calls.filter("meme m").size(), 3);
}
