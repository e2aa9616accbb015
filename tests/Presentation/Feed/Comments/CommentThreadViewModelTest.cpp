/*
 * Drives a CommentThreadViewModel against FakeComments and a FeedFakes::ActionsKit, checking first
 * loads, paging both ways, replies, links to one comment, votes, deletes, reports, alerts, posting
 * and blurred pictures. Each test awaits the view model's tasks with runSync. Where the state in
 * the middle of a request matters, it parks a fake request behind a TestKit gate. The meme's
 * comment count lives in the kit's MemeEdits and reaches the thread through the provider lambda
 * given at construction. Counts the thread changes are therefore read back through commentCount.
 */
#include "Presentation/Feed/Comments/CommentThreadViewModel.h"

#include "Domain/Feed/Comments/CommentActionError.h"
#include "Presentation/App/PictureGate.h"
#include "Support/Kit/RunSync.h"
#include "tests/Presentation/Feed/FakeCommentServices.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace CommentFakes;
using Domain::MemeComment;
using Presentation::CommentThreadViewModel;
using Presentation::LoadKind;
using TestKit::runSync;

namespace {

// Members are initialised in declaration order, and thread is last, so make() runs only after kit,
// actions, comments and meme all exist.
class CommentThread : public ::testing::Test {
protected:
    // The provider returns the edited copy from MemeEdits when there is one, else the fixture
    // meme, so the thread sees its own count changes on the next read. A link makes the thread
    // open that comment when it first appears.
    std::unique_ptr<CommentThreadViewModel> make(std::optional<Domain::CommentLink> link = std::nullopt)
    {
        return std::make_unique<CommentThreadViewModel>(
            comments, actions, link, Presentation::SearchPeople(),
            [this] { return kit.edits->current(meme).value_or(meme); }, kit.clock);
    }
    // Dereferences the optional from current() directly, so it presumes MemeEdits already holds an
    // entry for this meme.
    qint64 commentCount() const { return kit.edits->current(meme)->counts.comments; }

    FeedFakes::ActionsKit kit;
    std::shared_ptr<Presentation::MemeActions> actions = kit.make();
    std::shared_ptr<FakeComments> comments = std::make_shared<FakeComments>();
    // The creator id "1" equals the id FakeMemes answers for the viewer, so the viewer owns this
    // meme. The count starts at 10 so that raises (posts, newer pages) and drops (deletes) show as
    // 11, 12, 9 and 8.
    Domain::FeedMeme meme = [] {
        Domain::FeedMeme made = FeedFakes::meme("m", 0, QStringLiteral("1"));
        made.counts.comments = 10;
        return made;
    }();
    std::unique_ptr<CommentThreadViewModel> thread = make();
};

} // namespace

// One thread is taken through a failed, an empty, a filled and a failed-again load, with each
// onAppear reloading.
TEST_F(CommentThread, TheFirstLoadShowsTheNewestPageAndTheAlertSetting)
{
    // Before any appearance the thread is already in the loading state.
    EXPECT_EQ(thread->state().kind(), LoadKind::loading);
    comments->fail("latest", FeedFakes::Offline());
    runSync(thread->onAppear());
    EXPECT_EQ(thread->state().kind(), LoadKind::failed);
    EXPECT_EQ(kit.memes->viewerCalls, 1) << "the viewer is loaded first";

    comments->failures.clear();
    // A page with no comments but its second flag set gives the empty state, while hasOlder still
    // reports true.
    comments->latestPage = Domain::CommentPage{{}, true, false};
    runSync(thread->onAppear());
    EXPECT_EQ(thread->state().kind(), LoadKind::empty);
    EXPECT_TRUE(thread->hasOlder());
    EXPECT_EQ(thread->notificationsMuted(), false);

    // The reply r, whose parent is c3, arrives in the page but is left out of list() and of the
    // rows model, which both hold two top-level comments.
    comments->latestPage = Domain::CommentPage{{comment("c3"), comment("r", QStringLiteral("c3")), comment("c4")},
                                               false, false};
    // With the fake answering no alert setting at all, the thread still reports alerts as not
    // muted.
    comments->muted = std::nullopt;
    runSync(thread->onAppear());
    EXPECT_EQ(commentIds(thread->list()), (QStringList{"c3", "c4"}));
    EXPECT_EQ(thread->commentsModel()->rowCount(), 2);
    EXPECT_FALSE(thread->notificationsMuted());

    comments->fail("latest", FeedFakes::Offline());
    runSync(thread->onAppear());
    EXPECT_EQ(thread->state().kind(), LoadKind::ready) << "a failed reload keeps what is shown";
}

// comments("c", 3, 4) yields c4, c5 and c6, and more older pages are said to exist.
TEST_F(CommentThread, PagesGrowBothWaysWithoutRepeatsAndCountNewComments)
{
    comments->latestPage = Domain::CommentPage{CommentFakes::comments("c", 3, 4), true, false};
    runSync(thread->onAppear());
    // The older page repeats c4, which the server still counts as before the anchor.
    comments->olderPages.insert("c4", Domain::CommentPage{CommentFakes::comments("c", 2, 3), true, false});
    // The gate holds the first older request open, so the second loadOlder runs while it is
    // pending; only one "older" call may be logged.
    TestKit::Gate<> server;
    comments->gates["older"] = &server;
    auto older = thread->loadOlder();
    EXPECT_TRUE(thread->isLoadingOlder());
    runSync(thread->loadOlder());
    server.open();
    runSync(std::move(older));
    comments->gates.clear();
    EXPECT_EQ(comments->calls.filter("older").size(), 1) << "one older page at a time";
    // The older page was c3 and c4, and c4 was already shown, so the merged list gains c3 alone at
    // the front.
    EXPECT_EQ(commentIds(thread->list()), (QStringList{"c3", "c4", "c5", "c6"}));
    EXPECT_FALSE(thread->isLoadingOlder());

    // The newer batch repeats c6 and c7 and holds a reply. Only c7 and c8 are new top-level
    // comments, and the test expects the count to go from 10 to 12.
    comments->newerComments = {comment("c6"), comment("c7"), comment("r", QStringLiteral("c6")), comment("c8"),
                               comment("c7")};
    runSync(thread->loadNewer());
    // The newer request is anchored on the newest comment shown, c6.
    EXPECT_EQ(comments->calls.last(), QStringLiteral("newer c6"));
    EXPECT_EQ(commentIds(thread->list()), (QStringList{"c3", "c4", "c5", "c6", "c7", "c8"}));
    EXPECT_EQ(commentCount(), 12);
    runSync(thread->loadNewer());
    EXPECT_EQ(commentCount(), 12) << "nothing new, nothing counted";

    // This page, keyed by the oldest shown id c3, repeats c3 and has its second flag false, so
    // hasOlder turns false and no row is added.
    comments->olderPages.insert("c3", Domain::CommentPage{{comment("c3")}, false, false});
    runSync(thread->loadOlder());
    EXPECT_FALSE(thread->hasOlder());
    EXPECT_EQ(thread->list().size(), 6);
    // Once hasOlder is false, loadOlder makes no request, so the log still holds two "older"
    // calls.
    runSync(thread->loadOlder());
    EXPECT_EQ(comments->calls.filter("older").size(), 2);
}

TEST_F(CommentThread, RepliesOpenCloseAndReloadWhenOpenedAgain)
{
    comments->latestPage = Domain::CommentPage{{comment("c1")}, false, false};
    runSync(thread->onAppear());
    // repliesOf is keyed by thread id, here the parent c1.
    comments->repliesOf.insert("c1", {comment("r1", QStringLiteral("c1"), QStringLiteral("7"))});
    const MemeComment reply = comment("r1", QStringLiteral("c1"));
    runSync(thread->toggleReplies(reply));
    EXPECT_TRUE(thread->expanded().contains("c1")) << "a reply acts on its parent's thread";
    EXPECT_TRUE(thread->loadingReplies().isEmpty());
    EXPECT_EQ(commentIds(thread->replies(comment("c1"))), QStringList{"r1"});
    // The reply's author, id "7", becomes the one person the composer offers for mentions.
    EXPECT_EQ(thread->composer()->people().size(), 1) << "repliers become people to mention";

    runSync(thread->toggleReplies(comment("c1")));
    EXPECT_FALSE(thread->expanded().contains("c1"));
    EXPECT_EQ(thread->replies(comment("c1")).size(), 1) << "closing keeps the list";
    // Reopening asks the server again even though replies are cached. On failure the thread is
    // still expanded and the earlier list is kept.
    comments->fail("replies", FeedFakes::Offline());
    runSync(thread->toggleReplies(comment("c1")));
    EXPECT_EQ(comments->calls.filter("replies").size(), 2);
    EXPECT_TRUE(thread->expanded().contains("c1"));
    EXPECT_EQ(thread->replies(comment("c1")).size(), 1) << "a failed reload keeps the earlier list";
}

TEST_F(CommentThread, ALinkOpensItsCommentLookingBackThroughOlderPages)
{
    // The linked c7 sits two pages back: the latest page is c9, and each older page is keyed by
    // the oldest id shown before it.
    comments->latestPage = Domain::CommentPage{{comment("c9")}, true, false};
    comments->olderPages.insert("c9", Domain::CommentPage{{comment("c8")}, true, false});
    comments->olderPages.insert("c8", Domain::CommentPage{{comment("c7")}, true, false});
    // The fake's comment(id) finds only ids placed in known.
    comments->known.insert("c7", comment("c7"));
    thread = make(Domain::CommentLink{QStringLiteral("m"), QStringLiteral("c7"), false});
    runSync(thread->onAppear());
    // The thread pages back until c7 is shown, leaving c7, c8 and c9 in order.
    EXPECT_EQ(commentIds(thread->list()), (QStringList{"c7", "c8", "c9"}));
    EXPECT_EQ(thread->focus(), QStringLiteral("c7"));
    // focusShown clears the focus once the view has scrolled to it.
    thread->focusShown();
    EXPECT_FALSE(thread->focus());
    runSync(thread->onAppear());
    EXPECT_EQ(comments->calls.filter("comment ").size(), 1) << "a link is opened once";

    // A linked reply whose parent is on the first page opens its parent's replies.
    comments->latestPage = Domain::CommentPage{{comment("p1")}, false, false};
    // r5 is a reply whose parent p1 is on the first page, so opening the link means expanding p1's
    // replies.
    comments->known.insert("r5", comment("r5", QStringLiteral("p1")));
    comments->repliesOf.insert("p1", {comment("r5", QStringLiteral("p1"))});
    thread = make(Domain::CommentLink{QStringLiteral("m"), QStringLiteral("r5"), true});
    runSync(thread->onAppear());
    EXPECT_TRUE(thread->expanded().contains("p1"));
    EXPECT_EQ(thread->focus(), QStringLiteral("r5"));

    // Gone, or for another meme.
    thread = make(Domain::CommentLink{QStringLiteral("m"), QStringLiteral("gone"), false});
    runSync(thread->onAppear());
    EXPECT_EQ(actions->toast(), QStringLiteral("That comment isn't there anymore 👻"));
    // The lookup count is noted before building a thread whose link names the meme "other".
    const qsizetype looked = comments->calls.filter("comment ").size();
    thread = make(Domain::CommentLink{QStringLiteral("other"), QStringLiteral("c1"), false});
    runSync(thread->onAppear());
    EXPECT_EQ(comments->calls.filter("comment ").size(), looked) << "a link to another meme does nothing";
}

TEST_F(CommentThread, VotesDeletesAndReportsShowAtOnceOrOnAnswerAndRollBack)
{
    // top is written by "1", the viewer and the meme's creator, and says it has one reply.
    MemeComment top = comment("c1", std::nullopt, QStringLiteral("1"));
    top.replies.count = 1;
    const MemeComment reply = comment("r1", QStringLiteral("c1"), QStringLiteral("2"));
    comments->latestPage = Domain::CommentPage{{top, comment("c2", std::nullopt, QStringLiteral("3"))}, false, false};
    comments->repliesOf.insert("c1", {reply});
    runSync(thread->onAppear());
    runSync(thread->toggleReplies(top));

    // The vote both waits at a gate and is set to fail, so the optimistic change can be seen
    // before the failure rolls it back.
    TestKit::Gate<> server;
    comments->gates["vote"] = &server;
    comments->fail("vote", FeedFakes::Offline());
    auto voting = thread->vote(Domain::VoteChoice::up, top);
    EXPECT_EQ(thread->list().first().votes.up, 1) << "shown before the answer";
    server.open();
    runSync(std::move(voting));
    EXPECT_EQ(thread->list().first(), top) << "put back exactly";
    EXPECT_EQ(actions->failure(), QStringLiteral("Couldn't vote on that comment. Try again."));
    comments->gates.clear();
    comments->failures.clear();
    // On success the fake applies votes.choosing(up), so the shown comment records the viewer's up
    // vote.
    runSync(thread->vote(Domain::VoteChoice::up, top));
    EXPECT_EQ(thread->list().first().votes.yours, Domain::VoteChoice::up);

    // The reply is by "2", not the viewer, but the viewer owns the meme.
    EXPECT_TRUE(thread->canDelete(reply)) << "a comment on the viewer's own meme";
    EXPECT_TRUE(thread->isByCreator(top));
    // A refused delete still clears the pending delete; the reply and the meme count of 10 stay.
    thread->setPendingDelete(reply);
    comments->fail("delete", Domain::CommentActionError(Domain::CommentActionError::Kind::notAllowed));
    runSync(thread->deleteComment(reply));
    EXPECT_FALSE(thread->pendingDelete());
    EXPECT_EQ(actions->failure(), QStringLiteral("Couldn't delete that comment. Try again."));
    EXPECT_EQ(thread->replies(top).size(), 1);
    EXPECT_EQ(commentCount(), 10);
    comments->failures.clear();

    // With deleteAnswer empty, the reply goes. The parent's reply count drops from 1 to 0 and the
    // meme count from 10 to 9.
    runSync(thread->deleteComment(reply));
    EXPECT_TRUE(thread->replies(top).isEmpty());
    EXPECT_EQ(thread->list().first().replies.count, 0);
    EXPECT_EQ(commentCount(), 9);
    EXPECT_EQ(actions->toast(), QStringLiteral("🗑️ Comment deleted"));

    // deleteAnswer is set to a copy of top flagged isDeleted, so top stays as a placeholder while
    // the meme count drops from 9 to 8.
    MemeComment placeholder = thread->list().first();
    placeholder.isDeleted = true;
    comments->deleteAnswer = placeholder;
    runSync(thread->deleteComment(thread->list().first()));
    EXPECT_TRUE(thread->list().first().isDeleted) << "a deleted comment with replies stays as a placeholder";
    EXPECT_EQ(commentCount(), 8);

    // The report is held at a gate. c2 is expected to be gone from the list while the request
    // waits, and the meme count to stay at 8 afterwards.
    TestKit::Gate<> reporting;
    comments->gates["report"] = &reporting;
    auto report = thread->report(thread->list().last());
    EXPECT_EQ(thread->list().size(), 1) << "hidden before the request";
    reporting.open();
    runSync(std::move(report));
    EXPECT_EQ(actions->toast(), QStringLiteral("Reported. You won't see it again 🙏"));
    EXPECT_EQ(commentCount(), 8);

    // A failed alert change leaves the setting as it was and shows a failure message.
    comments->fail("mute", FeedFakes::Offline());
    runSync(thread->setNotificationsMuted(true));
    EXPECT_EQ(thread->notificationsMuted(), false);
    EXPECT_EQ(actions->failure(), QStringLiteral("Couldn't change comment alerts."));
    comments->failures.clear();
    runSync(thread->setNotificationsMuted(true));
    EXPECT_EQ(thread->notificationsMuted(), true);
    EXPECT_EQ(actions->toast(), QStringLiteral("🔕 No more comment alerts for this one"));
}

// Posting after a failed first load is expected to turn the state to ready.
TEST_F(CommentThread, APostedCommentAppearsOnceAndOpensItsThread)
{
    comments->fail("latest", FeedFakes::Offline());
    runSync(thread->onAppear());
    EXPECT_EQ(thread->state().kind(), LoadKind::failed);
    comments->failures.clear();

    // The fake numbers posts by its count of drafts, so this first post comes back as new1; the
    // thread focuses it and raises the count from 10 to 11.
    thread->composer()->setText(QStringLiteral("first!"));
    runSync(thread->composer()->post());
    EXPECT_EQ(thread->state().kind(), LoadKind::ready);
    EXPECT_EQ(commentIds(thread->list()), QStringList{"new1"});
    EXPECT_EQ(thread->focus(), QStringLiteral("new1"));
    EXPECT_EQ(commentCount(), 11);

    // The server lists the posted comment among the newer ones: it is not shown twice.
    comments->newerComments = {comment("new1")};
    runSync(thread->loadNewer());
    EXPECT_EQ(thread->list().size(), 1);

    // A reply to a thread whose replies were never loaded opens and loads them.
    comments->repliesOf.insert("new1", {comment("old-reply", QStringLiteral("new1"))});
    thread->reply(thread->list().first());
    thread->composer()->setText(QStringLiteral("me too"));
    runSync(thread->composer()->post());
    // Processes pending events so that work queued by the post runs before the checks.
    QCoreApplication::processEvents();
    EXPECT_TRUE(thread->expanded().contains("new1"));
    EXPECT_EQ(comments->calls.filter("replies").size(), 1);
    EXPECT_EQ(thread->replies(thread->list().first()).size(), 1) << "the loaded list replaces the local append";
    // A reply to a loaded thread is added without a request.
    thread->reply(thread->list().first());
    thread->composer()->setText(QStringLiteral("again"));
    runSync(thread->composer()->post());
    EXPECT_EQ(comments->calls.filter("replies").size(), 1);
    EXPECT_EQ(commentIds(thread->replies(thread->list().first())), (QStringList{"old-reply", "new3"}));
}

TEST_F(CommentThread, CommentPicturesFromStrangersWaitBehindTheBlurUntilRevealed)
{
    // pics.test is listed as a public site, so a picture hosted there counts as a link the gate
    // may blur.
    Domain::KnownSites::Hosts hosts;
    hosts.publicSites = {QStringLiteral("pics.test")};
    auto gate = std::make_shared<Presentation::PictureGate>(
        nullptr, Domain::KnownSites(hosts, {}),
        Domain::AppWeb(QStringLiteral("share.test"), QStringLiteral("app.test"), QStringLiteral("old.test")));
    bool protectionOn = true;
    // This thread gets the picture gate and a protection flag that it reads on demand, so flipping
    // protectionOn later takes effect at once.
    thread = std::make_unique<CommentThreadViewModel>(
        comments, actions, std::nullopt, Presentation::SearchPeople(), [this] { return meme; }, kit.clock, gate,
        [&] { return protectionOn; });
    // The author "7" is neither the viewer nor the creator, so the picture comes from a stranger.
    MemeComment pictured = comment("c1", std::nullopt, QStringLiteral("7"));
    pictured.attachment = QUrl(QStringLiteral("https://pics.test/cat.jpg"));
    comments->latestPage = Domain::CommentPage{{pictured, comment("c2")}, false, false};
    runSync(thread->onAppear());

    const auto* rows = thread->commentsModel();
    // Reads the pictureWaitsRole value of one row from the rows model the view binds to.
    const auto waits = [&](int row) {
        return rows->data(rows->index(row), Presentation::CommentRowsModel::pictureWaitsRole).toBool();
    };
    EXPECT_TRUE(waits(0)) << "a stranger's picture waits";
    EXPECT_FALSE(waits(1)) << "no picture, nothing to wait for";
    // Counts dataChanged signals, so the test can see that revealing a picture reaches the view.
    QSignalSpy answers(rows, &QAbstractItemModel::dataChanged);
    gate->reveal(*pictured.attachment);
    EXPECT_FALSE(waits(0));
    EXPECT_GE(answers.count(), 1) << "the view hears of the reveal";
    protectionOn = false;
    EXPECT_FALSE(thread->pictureWaits(comment("c3")));
}
