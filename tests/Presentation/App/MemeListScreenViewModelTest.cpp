/*
 * Exercises the meme list screen's view model against a fake search service and the feed test kit,
 * whose answers stay pending until a test opens or fails them. Each test starts a coroutine task,
 * answers the newest pending request on the fake, and then drives the task with runSync. It then
 * checks the model's list, its load state and the calls the fake recorded. Every model is made
 * from a list source (a search text, a tag or a tag name), shares the fixture's one fake search,
 * and gets the kit's test clock with a one second duration that the retry test advances between
 * attempts.
 */
#include "Presentation/App/MemeListScreenViewModel.h"

#include "Support/Kit/RunSync.h"
#include "tests/Presentation/App/FakeSearch.h"
#include "tests/Presentation/Feed/FakeFeedServices.h"

#include <gtest/gtest.h>

using Domain::FeedMeme;
using Domain::FeedPage;
using Presentation::LoadKind;
using Presentation::MemeListScreenViewModel;
using Presentation::MemeListSource;
using SearchFakes::tag;
using TestKit::runSync;
using namespace std::chrono_literals;

namespace {

// An error whose message is "offline", used wherever a fake request is failed.
struct Offline : Support::Error {
    Offline() : Error(QStringLiteral("offline")) {}
};

// Builds a page whose meme ids are the numbers from `from` to from + count - 1, so pageOf(8, 4)
// holds "8" to "11"; hasMore tells the model whether another page follows.
FeedPage pageOf(int from, int count, bool hasMore = true)
{
    FeedPage page;
    for (int i = from; i < from + count; ++i)
        page.memes.append(FeedFakes::meme(QString::number(i)));
    page.hasMore = hasMore;
    return page;
}

// Reduces memes to their ids in order, so lists compare as plain strings.
QStringList ids(const QList<FeedMeme>& memes)
{
    QStringList result;
    for (const FeedMeme& meme : memes)
        result.append(meme.id);
    return result;
}

class MemeListTest : public ::testing::Test {
protected:
    // Every model shares the fixture's fake search, so calls from several models in one test pile
    // up in search->calls in the order they were made.
    std::unique_ptr<MemeListScreenViewModel> make(MemeListSource source)
    {
        return std::make_unique<MemeListScreenViewModel>(std::move(source), search, kit.make(), 1s, kit.clock);
    }

    // Loads the first page with `page`.
    void loadFirst(MemeListScreenViewModel& model, FeedPage page)
    {
        // The refresh is started first so its page request is pending at the back of pageAnswers
        // when it is opened.
        auto task = model.refresh();
        search->pageAnswers.back().open(page);
        runSync(std::move(task));
    }

    FeedFakes::ActionsKit kit;
    std::shared_ptr<SearchFakes::FakeSearch> search = std::make_shared<SearchFakes::FakeSearch>();
};

} // namespace

TEST_F(MemeListTest, TitlesBySource)
{
    // A search title keeps its spaces inside curly quotes, a tag shows as # plus its text or "Tag"
    // when the text is empty, and a tag name is lowercased with its spaces dropped.
    EXPECT_EQ(make(MemeListSource::search(QStringLiteral(" Cats ")))->title(), QString::fromUtf8("\u201C Cats \u201D"));
    EXPECT_EQ(make(MemeListSource::tag(tag(1, "dogs")))->title(), QStringLiteral("#dogs"));
    EXPECT_EQ(make(MemeListSource::tag(tag(1, "")))->title(), QStringLiteral("Tag"));
    EXPECT_EQ(make(MemeListSource::tagNamed(QStringLiteral("#Funny Cats")))->title(), QStringLiteral("#funnycats"));
}

TEST_F(MemeListTest, PagesComeFromTheSource)
{
    auto bySearch = make(MemeListSource::search(QStringLiteral("cat")));
    loadFirst(*bySearch, pageOf(0, 2));
    auto byTag = make(MemeListSource::tag(tag(7, "cat")));
    loadFirst(*byTag, pageOf(0, 2));
    // The fake records each call as its kind, its argument and the page number, so page 0 of the
    // search and page 0 of tag 7 are one call each.
    EXPECT_EQ(search->calls, QStringList({"memes cat 0", "tagged 7 0"}));

    auto byName = make(MemeListSource::tagNamed(QStringLiteral("#Cat")));
    auto named = byName->refresh();
    // A tag name is first looked up with the tags call, "#Cat" sent as "cat"; only tag 9, whose
    // text equals it exactly, is then paged, not the near match 8.
    search->tagAnswers.back().open(QList<Domain::MemeTag>{tag(8, "cats"), tag(9, "cat")});
    search->pageAnswers.back().open(pageOf(0, 1));
    runSync(std::move(named));
    EXPECT_EQ(search->calls.mid(2), QStringList({"tags cat", "tagged 9 0"})) << "the tag whose text is exactly the name";

    auto unknown = make(MemeListSource::tagNamed(QStringLiteral("ca")));
    auto none = unknown->refresh();
    // With no exact match only the tag list is answered, and no page request is opened.
    search->tagAnswers.back().open(QList<Domain::MemeTag>{tag(8, "cats")});
    runSync(std::move(none));
    EXPECT_EQ(unknown->list().state.kind(), LoadKind::empty) << "no exact tag: empty, not failed";
    EXPECT_FALSE(unknown->list().hasMore);
}

TEST_F(MemeListTest, FirstLoadStates)
{
    auto model = make(MemeListSource::search(QStringLiteral("cat")));
    // On appearing with nothing loaded the first page is requested; this one fails.
    auto failing = model->onAppear();
    search->pageAnswers.back().fail(Offline());
    runSync(std::move(failing));
    EXPECT_EQ(model->list().state.kind(), LoadKind::failed);
    runSync(model->onAppear());
    EXPECT_EQ(search->calls.size(), 1) << "a failed first page is not loaded again on appearing";

    // An explicit refresh still loads after that failure, and its three memes are the list the
    // failing refresh below must keep.
    loadFirst(*model, pageOf(0, 3));
    auto failedRefresh = model->refresh();
    search->pageAnswers.back().fail(Offline());
    runSync(std::move(failedRefresh));
    EXPECT_EQ(ids(model->list().memes()), QStringList({"0", "1", "2"})) << "a failed refresh keeps the list";

    // An empty FeedPage ends in the empty state rather than ready.
    loadFirst(*model, FeedPage{});
    EXPECT_EQ(model->list().state.kind(), LoadKind::empty);
}

TEST_F(MemeListTest, TheNextPageLoadsNearTheEndAndMergesWithoutRepeats)
{
    auto model = make(MemeListSource::search(QStringLiteral("cat")));
    loadFirst(*model, pageOf(0, 10));
    // Of ten rows, reaching the seventh loads nothing while the eighth does, and an id not in the
    // list never loads.
    runSync(model->reached(FeedFakes::meme("6")));
    runSync(model->reached(FeedFakes::meme("elsewhere")));
    EXPECT_EQ(search->calls.size(), 1) << "neither the seventh row nor a meme of another list loads";

    auto next = model->reached(FeedFakes::meme("7"));
    EXPECT_TRUE(model->isLoadingMore());
    EXPECT_EQ(search->calls.last(), QStringLiteral("memes cat 1"));
    // The next page repeats memes 8 and 9, so ten rows plus four merge into 12 distinct rows, and
    // hasMore false ends paging.
    search->pageAnswers.back().open(pageOf(8, 4, false));
    runSync(std::move(next));
    EXPECT_EQ(ids(model->list().memes()).size(), 12);
    EXPECT_FALSE(model->hasMore());

    auto repeat = make(MemeListSource::search(QStringLiteral("dog")));
    loadFirst(*repeat, pageOf(0, 4));
    auto same = repeat->reached(FeedFakes::meme("3"));
    // A page that repeats every shown meme adds nothing, yet the page counter still moves on, so
    // the next request asks for page 2.
    search->pageAnswers.back().open(pageOf(0, 4));
    runSync(std::move(same));
    EXPECT_EQ(ids(repeat->list().memes()), QStringList({"0", "1", "2", "3"}));
    EXPECT_EQ(search->calls.last(), QStringLiteral("memes dog 1"));
    auto after = repeat->reached(FeedFakes::meme("3"));
    EXPECT_EQ(search->calls.last(), QStringLiteral("memes dog 2")) << "the page number still grew";
    // The pending request is answered so the task can be run to its end.
    search->pageAnswers.back().open(FeedPage{});
    runSync(std::move(after));
}

TEST_F(MemeListTest, AFailingNextPageIsTriedSixTimesThenOfferedAgain)
{
    auto model = make(MemeListSource::search(QStringLiteral("cat")));
    loadFirst(*model, pageOf(0, 4));
    auto next = model->reached(FeedFakes::meme("3"));
    // Each attempt asks for page 1 again; each failure is delivered with processEvents, and
    // between attempts the test clock moves by the model's one second duration so the next try can
    // start.
    for (int attempt = 1; attempt <= MemeListScreenViewModel::nextPageAttempts; ++attempt) {
        ASSERT_EQ(search->calls.last(), QStringLiteral("memes cat 1"));
        search->pageAnswers.back().fail(Offline());
        QCoreApplication::processEvents();
        if (attempt < MemeListScreenViewModel::nextPageAttempts)
            kit.clock->advance(1s);
    }
    runSync(std::move(next));
    // One first-page call plus the next-page attempts; the literal 7 below is the same count.
    EXPECT_EQ(search->calls.size(), 1 + MemeListScreenViewModel::nextPageAttempts);
    EXPECT_TRUE(model->loadMoreFailed());
    EXPECT_FALSE(model->isLoadingMore());
    runSync(model->reached(FeedFakes::meme("3")));
    EXPECT_EQ(search->calls.size(), 7) << "nothing more until the retry";

    // retryNextPage clears the failed flag at once and asks for page 1 again, not page 2.
    auto retry = model->retryNextPage();
    EXPECT_FALSE(model->loadMoreFailed());
    EXPECT_EQ(search->calls.last(), QStringLiteral("memes cat 1")) << "the same page again";
    // Memes 4 and 5 are new, so the list grows from four rows to six.
    search->pageAnswers.back().open(pageOf(4, 2));
    runSync(std::move(retry));
    EXPECT_EQ(model->list().memes().size(), 6);
}

TEST_F(MemeListTest, LocalEditsShowOverTheServersList)
{
    auto model = make(MemeListSource::search(QStringLiteral("cat")));
    loadFirst(*model, pageOf(0, 3));
    // A local removal recorded in the kit's edits hides the meme from the list without any new
    // request.
    kit.edits->remove(QStringLiteral("1"));
    EXPECT_EQ(ids(model->list().memes()), QStringList({"0", "2"}));
    EXPECT_EQ(model->list().state.kind(), LoadKind::ready);

    auto lonely = make(MemeListSource::search(QStringLiteral("dog")));
    // The only meme is "1", which the kit's earlier removal already hides, so nothing shows, yet
    // the state stays ready.
    loadFirst(*lonely, pageOf(1, 1));
    EXPECT_EQ(lonely->list().state.kind(), LoadKind::ready) << "ready even when nothing is left to show";
    EXPECT_TRUE(lonely->list().memes().isEmpty());
}
