/*
 * Tests the GIF picker view model against fake templates that record each call as a string and
 * hold every page request pending until the test opens or fails it. loadWith sets the query,
 * starts load, answers the newest page and runs the task, so each test decides when and in what
 * order answers arrive. The cases cover trending browse versus a trimmed search, paging near the
 * end without repeats, and dropping answers that belong to a query already replaced.
 */
#include "Presentation/Feed/GIFPickerViewModel.h"

#include "Support/Kit/RunSync.h"
#include "tests/Presentation/Creation/FakeCreationServices.h"

#include <gtest/gtest.h>

using namespace CreationFakes;
using Domain::TemplatePage;
using Presentation::GIFPickerViewModel;
using Presentation::LoadKind;
using TestKit::runSync;

namespace {

class GIFPicker : public ::testing::Test {
protected:
    // Loads `query` and answers its first page.
    void loadWith(const QString& query, const QList<Domain::Template>& gifs, bool hasMore = true)
    {
        picker.setQuery(query);
        auto loading = picker.load();
        templates->lastPage().open(TemplatePage{gifs, hasMore});
        runSync(std::move(loading));
    }
    // Counts the GIFs in the current state, taking a state without a value as zero.
    qsizetype shown() const { return picker.state().value().value_or(QList<Domain::Template>{}).size(); }

    std::shared_ptr<FakeTemplates> templates = std::make_shared<FakeTemplates>();
    // Declared after templates, so the fake already exists when the picker is built from it.
    GIFPickerViewModel picker{templates};
};

} // namespace

TEST_F(GIFPicker, TrendingWhileTheQueryIsEmptyElseTheTrimmedSearch)
{
    // A query of only spaces counts as empty, so trending is browsed from page 0.
    loadWith(QStringLiteral("   "), libraryTemplates(1, 10));
    EXPECT_EQ(templates->calls.last(), QStringLiteral("browse gifs 0"));
    EXPECT_EQ(shown(), 10);
    // The same query with a grid already shown asks for nothing.
    runSync(picker.load());
    EXPECT_EQ(templates->calls.size(), 1) << "the grid already shows this query";

    loadWith(QStringLiteral("  cats \n"), {});
    EXPECT_EQ(templates->calls.last(), QStringLiteral("search gifs cats 0"));
    EXPECT_EQ(picker.state().kind(), LoadKind::empty) << "the earlier GIFs are gone";
    // An empty result is not treated as already shown, so load asks again.
    auto again = picker.load();
    EXPECT_EQ(templates->calls.size(), 3) << "an empty result loads again";
    templates->lastPage().fail(Offline());
    runSync(std::move(again));
    EXPECT_EQ(picker.state().kind(), LoadKind::failed);
    EXPECT_EQ(picker.gifsModel()->rowCount(), 0);
}

TEST_F(GIFPicker, PagesLoadNearTheEndWithoutRepeats)
{
    const QList<Domain::Template> first = libraryTemplates(1, 10);
    loadWith(QString(), first);
    // Of 10 GIFs, first[3] has six below it and does nothing, while first[4], with five below,
    // fetches page 1.
    runSync(picker.reached(first[3]));
    EXPECT_EQ(templates->calls.size(), 1) << "the 7th from last does nothing";
    auto paging = picker.reached(first[4]);
    EXPECT_EQ(templates->calls.last(), QStringLiteral("browse gifs 1"));
    runSync(picker.reached(first[9]));
    EXPECT_EQ(templates->calls.size(), 2) << "one page at a time";
    // The grid goes from 10 to 12 with four GIFs on this page, so two of them repeat and are
    // merged away.
    templates->lastPage().open(TemplatePage{libraryTemplates(9, 4), true});
    runSync(std::move(paging));
    EXPECT_EQ(shown(), 12);
    EXPECT_EQ(picker.page(), 1);

    // A failed page keeps the shown GIFs and leaves page at 1, so the next reach asks for page 2
    // again.
    auto failing = picker.reached(libraryTemplate(12));
    templates->lastPage().fail(Offline());
    runSync(std::move(failing));
    EXPECT_EQ(shown(), 12);
    EXPECT_EQ(picker.page(), 1);
    EXPECT_FALSE(picker.isLoadingMore());
    auto repeats = picker.reached(libraryTemplate(12));
    EXPECT_EQ(templates->calls.last(), QStringLiteral("browse gifs 2")) << "the same page again";
    // A page of only repeats still moves page to 2, and its hasMore of false ends paging.
    templates->lastPage().open(TemplatePage{libraryTemplates(11, 2), false});
    runSync(std::move(repeats));
    EXPECT_EQ(shown(), 12);
    EXPECT_EQ(picker.page(), 2);
    EXPECT_FALSE(picker.hasMore());
}

TEST_F(GIFPicker, AnswersForAnEarlierQueryAreDropped)
{
    loadWith(QString(), libraryTemplates(1, 4));
    // A next page of the trending GIFs arrives after the user searched for something else.
    auto paging = picker.reached(libraryTemplate(4));
    picker.setQuery(QStringLiteral("dogs"));
    auto searching = picker.load();
    // pages[1] is the trending next page. It arrives after the dogs search started, so it is
    // dropped, but it still clears the spinner.
    templates->pages[1].open(TemplatePage{libraryTemplates(5, 4), true});
    runSync(std::move(paging));
    EXPECT_FALSE(picker.isLoadingMore());
    EXPECT_EQ(shown(), 4) << "the old list is not put back";
    templates->lastPage().open(TemplatePage{libraryTemplates(20, 3), true});
    runSync(std::move(searching));
    EXPECT_EQ(shown(), 3);
    EXPECT_EQ(picker.page(), 0);

    // A first page of an earlier query, answer or failure, changes nothing.
    picker.setQuery(QStringLiteral("a"));
    auto first = picker.load();
    picker.setQuery(QStringLiteral("b"));
    auto second = picker.load();
    // The second-to-last request is query "a"'s, so its failure leaves the state ready.
    templates->pages[templates->pages.size() - 2].fail(Offline());
    runSync(std::move(first));
    EXPECT_EQ(picker.state().kind(), LoadKind::ready);
    templates->lastPage().open(TemplatePage{libraryTemplates(30, 1), false});
    runSync(std::move(second));
    EXPECT_EQ(picker.shownQuery(), QStringLiteral("b"));
    EXPECT_EQ(shown(), 1);
}
