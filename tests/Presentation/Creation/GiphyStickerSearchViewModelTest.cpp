/*
 * Drives GiphyStickerSearchViewModel against a scripted editor fake and a virtual clock, so
 * debounce delays pass only when a test advances the clock. Each search the model makes appears in
 * three places on the fake: as a string in editor->calls ("giphy <query> <page>", where the empty
 * query gives "giphy 0"), as a cancellation token in giphyTokens, and as a pending answer in
 * giphyPages. The test opens or fails that answer by index. Answers take effect only once a test
 * drains events or runs an appearance to completion, so checks always follow one of those. The
 * cases cover the first search, debounced typing, cancellation, retries, paging with
 * de-duplication by id, and late answers being dropped.
 */
#include "Presentation/Creation/GiphyStickerSearchViewModel.h"

#include "Support/Kit/RunSync.h"
#include "Support/Kit/TestClock.h"
#include "tests/Presentation/Creation/FakeCreationServices.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace CreationFakes;
using namespace std::chrono_literals;
using Domain::GiphySticker;
using Domain::GiphyStickerPage;
using Presentation::GiphyStickerSearchViewModel;
using Presentation::LoadKind;
using TestKit::runSync;

namespace {

// Sticker number n gets id "g<n>" and its own pair of URLs, so equal numbers give equal stickers
// and the model's id-based de-duplication can be tested.
GiphySticker giphySticker(int number)
{
    return GiphySticker{QStringLiteral("g%1").arg(number), QUrl(QStringLiteral("https://media.example/%1/s.gif").arg(number)),
                        QUrl(QStringLiteral("https://media.example/%1/f.gif").arg(number))};
}

// Numbers run from first up to first + count - 1; giphyStickers(18, 4) gives stickers 18, 19, 20
// and 21.
QList<GiphySticker> giphyStickers(int first, int count)
{
    QList<GiphySticker> result;
    for (int number = first; number < first + count; ++number)
        result.append(giphySticker(number));
    return result;
}

// Reads the grid for comparison; states that carry no list, such as loading or failed, read as an
// empty list.
QList<GiphySticker> shown(const GiphyStickerSearchViewModel& model)
{
    return model.state().value().value_or(QList<GiphySticker>{});
}

class GiphySearchTest : public ::testing::Test {
protected:
    // Opens the tab: the first search starts without delay and is answered with `page`.
    void appearWith(GiphyStickerPage page)
    {
        // The fake's answer must be opened before runSync, since the appearance completes only
        // once the first search is answered; back() is the request onAppear just made.
        auto appearing = model.onAppear();
        editor->giphyPages.back().open(page);
        runSync(std::move(appearing));
    }

    // Shared with the model so tests can read the recorded calls and script each pending answer.
    std::shared_ptr<ScriptedEditor> editor = std::make_shared<ScriptedEditor>();
    std::shared_ptr<TestKit::TestClock> clock = std::make_shared<TestKit::TestClock>();
    // 350 ms debounce measured on the test clock, so nothing sleeps in real time.
    GiphyStickerSearchViewModel model{editor, 350ms, clock};
};

} // namespace

TEST_F(GiphySearchTest, AppearingSearchesTheEmptyQueryAtOnceAndOnlyOnce)
{
    // Left unfinished so the second onAppear below runs while the first search is still open.
    auto appearing = model.onAppear();
    EXPECT_EQ(editor->calls, QStringList{"giphy 0"});
    // No sleeper means the opening search skipped the debounce.
    EXPECT_EQ(clock->sleeperCount(), 0u);
    runSync(model.onAppear()); // already searching: returns at once
    EXPECT_EQ(editor->calls.size(), 1);
    editor->giphyPages.back().open(GiphyStickerPage{giphyStickers(0, 3), true});
    runSync(std::move(appearing));
    EXPECT_EQ(shown(model), giphyStickers(0, 3));
    EXPECT_TRUE(model.hasMore());
    EXPECT_FALSE(model.isSearching());
    // A finished search is not repeated on a later appearance.
    runSync(model.onAppear());
    EXPECT_EQ(editor->calls.size(), 1);
}

TEST_F(GiphySearchTest, TypingIsDebouncedOnTheVirtualClockAndOnlyTheLastTextIsSearched)
{
    appearWith(GiphyStickerPage{giphyStickers(0, 3), false});
    QSignalSpy states(&model, &GiphyStickerSearchViewModel::stateChanged);
    QSignalSpy queries(&model, &GiphyStickerSearchViewModel::queryChanged);

    model.setQuery("c");
    EXPECT_EQ(model.state().kind(), LoadKind::loading); // at once, before the delay
    // Each edit restarts the wait: "cat" is set 400 ms after "c", so its search is due 350 ms
    // after that, not 350 ms after the first keystroke.
    clock->advance(200ms);
    model.setQuery("ca");
    clock->advance(200ms);
    model.setQuery("cat");
    model.setQuery("cat"); // the same text: neither a notification nor a search
    // Three notifications, for c, ca and cat; the repeated cat adds none.
    EXPECT_EQ(queries.count(), 3);
    // 349 ms after the last edit is still 1 ms short of the delay.
    clock->advance(349ms);
    EXPECT_EQ(editor->calls, QStringList{"giphy 0"});
    clock->advance(1ms);
    EXPECT_EQ(editor->calls, (QStringList{"giphy 0", "giphy cat 0"}));
    editor->giphyPages.back().open(GiphyStickerPage{giphyStickers(10, 2), false});
    TestKit::drainEvents();
    EXPECT_EQ(shown(model), giphyStickers(10, 2));
    // The state went to loading once, at "c"; the later edits did not emit loading again.
    EXPECT_EQ(states.count(), 2); // loading, then the result

    // An empty first page is shown as empty; there is then nothing to page through.
    model.setQuery("nothing like it");
    clock->advance(350ms);
    editor->giphyPages.back().open(GiphyStickerPage{{}, true});
    TestKit::drainEvents();
    EXPECT_EQ(model.state().kind(), LoadKind::empty);
    // Calls stay at three (the opening search, "cat" and this query's first page), so an empty
    // result asks for no next page.
    model.appeared(giphySticker(10));
    EXPECT_EQ(editor->calls.size(), 3);
}

TEST_F(GiphySearchTest, ASupersededSearchIsCancelledDownToTheServiceAndItsAnswerDropped)
{
    appearWith(GiphyStickerPage{giphyStickers(0, 3), false});
    model.setQuery("dog");
    clock->advance(350ms);
    // Index 0 is the opening search and index 1 is the debounced "dog" search.
    ASSERT_EQ(editor->giphyTokens.size(), 2);
    // Editing the text cancels the running "dog" search through its token at once, before any new
    // delay runs.
    model.setQuery("cat");
    EXPECT_TRUE(editor->giphyTokens[1].isCancelled());
    editor->giphyPages[1].open(GiphyStickerPage{giphyStickers(20, 5), false}); // late: dropped
    TestKit::drainEvents();
    // The dropped answer leaves the new query's loading state in place.
    EXPECT_EQ(model.state().kind(), LoadKind::loading);
    clock->advance(350ms);
    // Index 2 is the "cat" search that ran once the new delay had passed.
    editor->giphyPages[2].open(GiphyStickerPage{giphyStickers(30, 2), false});
    TestKit::drainEvents();
    EXPECT_EQ(shown(model), giphyStickers(30, 2));
}

TEST_F(GiphySearchTest, AFailedSearchShowsFailedUntilARetryWhichSkipsTheDelay)
{
    editor->honoursCancel = true;
    auto appearing = model.onAppear();
    editor->giphyPages.back().fail(Offline());
    runSync(std::move(appearing));
    EXPECT_EQ(model.state().kind(), LoadKind::failed);
    runSync(model.onAppear()); // only a retry or an edit searches again
    EXPECT_EQ(editor->calls.size(), 1);

    // A retry searches at once without the debounce and moves straight to loading.
    model.retry();
    EXPECT_EQ(model.state().kind(), LoadKind::loading);
    EXPECT_EQ(editor->calls.size(), 2);
    editor->giphyPages.back().open(GiphyStickerPage{giphyStickers(0, 2), false});
    TestKit::drainEvents();
    EXPECT_EQ(shown(model), giphyStickers(0, 2));

    // A retry while a debounced search sleeps cancels it and searches at once.
    model.setQuery("cat");
    // The edit left one sleeper waiting out the debounce.
    EXPECT_EQ(clock->sleeperCount(), 1u);
    model.retry();
    EXPECT_EQ(clock->sleeperCount(), 0u);
    EXPECT_EQ(editor->calls.last(), QStringLiteral("giphy cat 0"));
    editor->giphyPages.back().open(GiphyStickerPage{giphyStickers(5, 1), false});
    TestKit::drainEvents();
    // Still three calls after the answer: the cancelled sleeper never fires a second "cat" search.
    EXPECT_EQ(editor->calls.size(), 3);

    // A cancellation that the service reports by itself is no failure.
    model.retry();
    // A CancellationError from the service leaves the state at loading instead of failed.
    editor->giphyPages.back().fail(Support::CancellationError());
    TestKit::drainEvents();
    EXPECT_EQ(model.state().kind(), LoadKind::loading);
}

TEST_F(GiphySearchTest, PagesAreAppendedWhenTheLastStickersShowWithoutRepeats)
{
    appearWith(GiphyStickerPage{giphyStickers(0, 20), true});
    model.appeared(giphySticker(13)); // the 7th from the end
    EXPECT_EQ(editor->calls.size(), 1);
    model.appeared(giphySticker(99)); // not in the grid
    EXPECT_EQ(editor->calls.size(), 1);
    // Sticker 14 is 6th from the end of 20, the first position that asks for the next page, here
    // "giphy 1".
    model.appeared(giphySticker(14));
    EXPECT_TRUE(model.isLoadingMore());
    EXPECT_EQ(editor->calls.last(), QStringLiteral("giphy 1"));
    model.appeared(giphySticker(19)); // one request at a time
    EXPECT_EQ(editor->calls.size(), 2);

    // Stickers already shown (by id) are not repeated; the page's own repeats stay.
    QList<GiphySticker> next = giphyStickers(18, 4);
    next.append(giphySticker(21));
    editor->giphyPages.back().open(GiphyStickerPage{next, true});
    TestKit::drainEvents();
    QList<GiphySticker> expected = giphyStickers(0, 22);
    expected.append(giphySticker(21));
    EXPECT_EQ(shown(model), expected);
    EXPECT_EQ(model.page(), 1);
    EXPECT_FALSE(model.isLoadingMore());

    // A page of nothing new changes no list, yet the page number and `hasMore` follow it.
    QSignalSpy states(&model, &GiphyStickerSearchViewModel::stateChanged);
    // Sticker 21 is among the last few, so page 2 is requested.
    model.appeared(giphySticker(21));
    editor->giphyPages.back().open(GiphyStickerPage{giphyStickers(0, 3), false});
    TestKit::drainEvents();
    EXPECT_EQ(states.count(), 0);
    EXPECT_EQ(model.page(), 2);
    EXPECT_FALSE(model.hasMore());
    // With hasMore false, even the last sticker asks for nothing more.
    model.appeared(giphySticker(21));
    EXPECT_EQ(editor->calls.size(), 3);
}

TEST_F(GiphySearchTest, AFailedPageIsAskedForAgainOnTheNextAppearance)
{
    appearWith(GiphyStickerPage{giphyStickers(0, 4), true});
    model.appeared(giphySticker(0)); // four stickers: any of them qualifies
    editor->giphyPages.back().fail(Offline());
    TestKit::drainEvents();
    // A failed page only ends the load-more; the grid keeps its four stickers and its ready state.
    EXPECT_FALSE(model.isLoadingMore());
    EXPECT_EQ(model.state().kind(), LoadKind::ready);
    model.appeared(giphySticker(3));
    // Page 1 is requested twice: once before the failure and again on this appearance.
    EXPECT_EQ(editor->calls.mid(1), (QStringList{"giphy 1", "giphy 1"}));
    editor->giphyPages.back().open(GiphyStickerPage{giphyStickers(4, 1), false});
    TestKit::drainEvents();
    EXPECT_EQ(shown(model), giphyStickers(0, 5));
}

TEST_F(GiphySearchTest, ALatePageForAnEarlierQueryIsDropped)
{
    appearWith(GiphyStickerPage{giphyStickers(0, 4), true});
    // Page 1 of the empty query (index 1) is still open when the query changes.
    model.appeared(giphySticker(3));
    model.setQuery("cat");
    // The load-more flag stays set until that page's answer arrives, even though the query has
    // moved on.
    EXPECT_TRUE(model.isLoadingMore());
    editor->giphyPages[1].open(GiphyStickerPage{giphyStickers(50, 2), true});
    TestKit::drainEvents();
    // The late page is dropped, yet its arrival still clears the load-more flag.
    EXPECT_FALSE(model.isLoadingMore());
    EXPECT_EQ(model.state().kind(), LoadKind::loading);

    // Even when the query came back to the same text, a page asked for an earlier grid is dropped.
    clock->advance(350ms);
    editor->giphyPages[2].open(GiphyStickerPage{giphyStickers(10, 4), true});
    TestKit::drainEvents();
    // Index 2 was page 0 of "cat"; this asks for its page 1 (index 3), and the ca/cat edits then
    // ask for page 0 of "cat" again (index 4).
    model.appeared(giphySticker(13));
    model.setQuery("ca");
    model.setQuery("cat");
    clock->advance(350ms);
    editor->giphyPages[4].open(GiphyStickerPage{giphyStickers(10, 4), true});
    TestKit::drainEvents();
    // Page 1 of the earlier "cat" grid arrives last and is dropped, even though its query text
    // matches.
    editor->giphyPages[3].open(GiphyStickerPage{giphyStickers(60, 2), true});
    TestKit::drainEvents();
    EXPECT_EQ(shown(model), giphyStickers(10, 4));
    EXPECT_EQ(model.page(), 0);
}

TEST_F(GiphySearchTest, AViewModelThatGoesAwayLeavesItsWorkQuietly)
{
    // Built apart from the fixture so it can be destroyed mid-debounce.
    auto gone = std::make_unique<GiphyStickerSearchViewModel>(editor, 350ms, clock);
    gone->setQuery("cat");
    EXPECT_EQ(clock->sleeperCount(), 1u);
    gone.reset();
    // Destruction removes the pending sleeper, and no search ever reaches the editor.
    EXPECT_EQ(clock->sleeperCount(), 0u);
    EXPECT_TRUE(editor->calls.isEmpty());
}

TEST_F(GiphySearchTest, TheScreenSearchesAndPagesThroughItsProperties)
{
    // Called without awaiting anything; the answer takes effect once events are drained.
    model.appear();
    editor->giphyPages.back().open(GiphyStickerPage{giphyStickers(0, 2), true});
    TestKit::drainEvents();
    EXPECT_EQ(model.property("stateKind"), QStringLiteral("ready"));
    const QVariantList stickers = model.property("stickers").toList();
    ASSERT_EQ(stickers.size(), 2);
    // Each sticker is exposed to the screen as a map with an imageURL key.
    EXPECT_EQ(stickers[1].toMap().value("imageURL"), giphySticker(1).imageURL);
    model.appearedAt(5); // no such cell
    EXPECT_EQ(editor->calls.size(), 1);
    // Index 1 of two stickers is among the last few and asks for page 1.
    model.appearedAt(1);
    EXPECT_TRUE(model.property("isLoadingMore").toBool());
    // An empty page with hasMore false ends paging.
    editor->giphyPages.back().open(GiphyStickerPage{{}, false});
    TestKit::drainEvents();
    // Setting the query property takes the same debounced path as setQuery.
    model.setProperty("query", QStringLiteral("cat"));
    clock->advance(350ms);
    EXPECT_EQ(editor->calls.last(), QStringLiteral("giphy cat 0"));
    editor->giphyPages.back().open(GiphyStickerPage{{}, false});
    TestKit::drainEvents();
    EXPECT_EQ(model.property("stateKind"), QStringLiteral("empty"));
}
