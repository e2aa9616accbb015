/*
 * Tests PagedList<Row>, which loads pages through a loader taking a page number. A refresh asks
 * for page 0; reaching the last shown item asks for the next page. Pages are merged with rows
 * already shown left out, and the list keeps a LoadState plus hasMore, isLoadingMore and isLoaded
 * flags with change signals. The Pages helper records each requested page number and gives each
 * call its own gate, so tests answer or fail pages in any order. The fixture uses a page size of
 * 3, so a page of 3 rows means more may follow.
 */
#include "Presentation/Common/PagedList.h"

#include "Support/Errors.h"
#include "Support/Kit/Gate.h"
#include "Support/Kit/RunSync.h"

#include <QSignalSpy>
#include <deque>
#include <gtest/gtest.h>

using Presentation::LoadKind;
using Presentation::PagedList;
using TestKit::Gate;
using TestKit::runSync;

namespace {

struct Row {
    int id = 0;
    QString text;
    // Defaulted equality compares id and text, so expected pages compare by value.
    bool operator==(const Row&) const = default;
};

// Builds rows whose text is the id written out, so rows({1, 2}) holds {1,"1"} and {2,"2"}.
QList<Row> rows(std::initializer_list<int> ids)
{
    QList<Row> result;
    for (int id : ids)
        result.append(Row{id, QString::number(id)});
    return result;
}

QList<int> idsOf(const QList<Row>& list)
{
    QList<int> ids;
    for (const Row& row : list)
        ids.append(row.id);
    return ids;
}

// The error used to fail a gate, standing for a network failure.
struct Offline : Support::Error {
    Offline() : Error(QStringLiteral("offline")) {}
};

// Each call of the loader records its page and waits for the test to answer it.
struct Pages {
    // Page numbers in the order the loader was called, used to check both when paging happens and
    // which page it asks for.
    QList<int> requested;
    // A deque, so references to earlier gates stay valid while new ones are added.
    std::deque<Gate<QList<Row>>> answers;

    PagedList<Row>::Loader loader()
    {
        return [this](int page) {
            requested.append(page);
            answers.emplace_back();
            return answers.back().wait();
        };
    }
};

class PagedListTest : public ::testing::Test {
protected:
    void refresh(const QList<Row>& page)
    {
        auto task = list.refresh();
        pages.answers.back().open(page);
        runSync(std::move(task));
    }
    void refreshFailing()
    {
        auto task = list.refresh();
        pages.answers.back().fail(Offline());
        runSync(std::move(task));
    }
    void reach(int id, const QList<Row>& page)
    {
        // Counts requests before reaching, so the assertion can tell whether this reach really
        // asked for a page.
        const auto before = pages.requested.size();
        auto task = list.reached(Row{id, QString::number(id)});
        // Stops the helper before it opens an older gate when no load was started.
        ASSERT_EQ(pages.requested.size(), before + 1) << "no page was asked for";
        pages.answers.back().open(page);
        runSync(std::move(task));
    }

    Pages pages;
    // Page size 3 makes three rows a full page.
    PagedList<Row> list{3, pages.loader()};
};

} // namespace

TEST_F(PagedListTest, StartsLoadingAndLoadsNothingUntilRefreshed)
{
    EXPECT_EQ(list.state().kind(), LoadKind::loading);
    EXPECT_FALSE(list.hasMore());
    EXPECT_FALSE(list.isLoadingMore());
    EXPECT_FALSE(list.isLoaded());
    EXPECT_TRUE(pages.requested.isEmpty());
}

TEST_F(PagedListTest, FirstPageSetsStateAndHasMoreFromItsCount)
{
    struct Case {
        QList<Row> page;
        LoadKind kind;
        bool hasMore;
    };
    // Three rows equal the page size, so more may follow; two rows is a short page and ends
    // paging; no rows reads empty with no paging.
    const Case cases[] = {
        {rows({1, 2, 3}), LoadKind::ready, true},
        {rows({1, 2}), LoadKind::ready, false},
        {{}, LoadKind::empty, false},
    };
    for (const Case& c : cases) {
        Pages pages;
        PagedList<Row> list(3, pages.loader());
        // isLoadedChanged must fire once per first answer, whatever that answer holds.
        QSignalSpy loaded(&list, &PagedList<Row>::isLoadedChanged);
        auto task = list.refresh();
        EXPECT_EQ(list.state().kind(), LoadKind::loading) << "a refresh does not blank the state first";
        pages.answers.back().open(c.page);
        runSync(std::move(task));

        EXPECT_EQ(pages.requested, QList<int>{0});
        EXPECT_EQ(list.state().kind(), c.kind);
        EXPECT_EQ(list.items(), c.page);
        EXPECT_EQ(list.hasMore(), c.hasMore);
        EXPECT_TRUE(list.isLoaded());
        EXPECT_EQ(loaded.count(), 1);

        // Without more pages, reaching the last item loads nothing.
        if (!c.hasMore && !c.page.isEmpty()) {
            // On a short page the last item is reached, but hasMore is false, so no second page is
            // requested.
            auto more = list.reached(c.page.last());
            runSync(std::move(more));
            EXPECT_EQ(pages.requested, QList<int>{0});
        }
    }
}

TEST_F(PagedListTest, NextPageDropsShownItemsButCountsThemForHasMore)
{
    refresh(rows({1, 2, 3}));
    // Page 1 brings 2, 3, 4; only 4 is new, but the page still holds three rows, so hasMore stays
    // true.
    reach(3, rows({2, 3, 4}));
    EXPECT_EQ(idsOf(list.items()), (QList<int>{1, 2, 3, 4}));
    EXPECT_TRUE(list.hasMore()) << "a full page, repeats included, means more may follow";
    EXPECT_EQ(pages.requested, (QList<int>{0, 1}));

    // Only repeats: nothing is added, but the page number still advances.
    reach(4, rows({1, 2, 3}));
    EXPECT_EQ(idsOf(list.items()), (QList<int>{1, 2, 3, 4}));
    // Page 3 holds 5 twice; both are kept, and two rows is short of three, so paging ends.
    reach(4, rows({5, 5}));
    EXPECT_EQ(pages.requested, (QList<int>{0, 1, 2, 3}));
    EXPECT_EQ(idsOf(list.items()), (QList<int>{1, 2, 3, 4, 5, 5})) << "repeats inside one page are kept";
    EXPECT_FALSE(list.hasMore());
}

TEST_F(PagedListTest, AnEmptyNextPageEndsPagingAndKeepsTheList)
{
    refresh(rows({1, 2, 3}));
    reach(3, {});
    EXPECT_EQ(list.state().kind(), LoadKind::ready);
    EXPECT_EQ(idsOf(list.items()), (QList<int>{1, 2, 3}));
    EXPECT_FALSE(list.hasMore());
}

TEST_F(PagedListTest, OnlyTheLastItemTriggersOneLoadAtATime)
{
    refresh(rows({1, 2, 3}));
    QSignalSpy loadingMore(&list, &PagedList<Row>::isLoadingMoreChanged);
    // Items 1 and 2 are not the last shown item, so reaching them requests nothing.
    for (int id : {1, 2}) {
        auto task = list.reached(Row{id, QString::number(id)});
        runSync(std::move(task));
    }
    EXPECT_EQ(pages.requested, QList<int>{0});

    auto first = list.reached(Row{3, "3"});
    EXPECT_TRUE(list.isLoadingMore());
    // Reaching the last item again while its page loads does not start a second load.
    auto second = list.reached(Row{3, "3"});
    runSync(std::move(second));
    EXPECT_EQ(pages.requested, (QList<int>{0, 1}));
    pages.answers.back().open(rows({4}));
    runSync(std::move(first));
    EXPECT_FALSE(list.isLoadingMore());
    // Two signals: isLoadingMore turns on when the load starts and off when it ends.
    EXPECT_EQ(loadingMore.count(), 2);
}

TEST_F(PagedListTest, FailuresKeepWhatIsShown)
{
    // A failed first refresh still counts as loaded.
    refreshFailing();
    EXPECT_EQ(list.state().kind(), LoadKind::failed);
    EXPECT_TRUE(list.isLoaded());

    refresh(rows({1, 2, 3}));
    reach(3, rows({4, 5, 6}));

    // A failed refresh keeps the list, its paging and its page number.
    refreshFailing();
    // The refresh failed, so the kind stays ready with the six rows shown.
    EXPECT_EQ(list.state().kind(), LoadKind::ready);
    EXPECT_EQ(idsOf(list.items()), (QList<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(list.hasMore());

    // A failed next page changes nothing visible and is asked for again.
    auto failing = list.reached(Row{6, "6"});
    pages.answers.back().fail(Offline());
    runSync(std::move(failing));
    EXPECT_FALSE(list.isLoadingMore());
    EXPECT_EQ(idsOf(list.items()), (QList<int>{1, 2, 3, 4, 5, 6}));
    reach(6, rows({7}));
    // Requests in order: 0 failed, 0, 1, 0 failed, 2 failed, 2 again; the failed refresh kept the
    // page number, so paging went on at 2.
    EXPECT_EQ(pages.requested, (QList<int>{0, 0, 1, 0, 2, 2}));
    EXPECT_EQ(idsOf(list.items()), (QList<int>{1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(PagedListTest, ANextPageArrivingAfterARefreshMergesIntoTheRefreshedList)
{
    refresh(rows({1, 2, 3}));
    auto more = list.reached(Row{3, "3"});
    auto again = list.refresh();
    // Gate 1 is the next page requested before the refresh and gate 2 is the refresh; the refresh
    // answers first.
    pages.answers[2].open(rows({9, 8, 7}));
    runSync(std::move(again));
    pages.answers[1].open(rows({7, 4}));
    runSync(std::move(more));
    // The late page [7, 4] merges into the refreshed [9, 8, 7]: 7 is a repeat and is left out. Its
    // two rows are short of a page, so paging ends.
    EXPECT_EQ(idsOf(list.items()), (QList<int>{9, 8, 7, 4}));
    EXPECT_FALSE(list.hasMore());
}

TEST_F(PagedListTest, RemoveFiltersAShownListAndAlwaysNotifies)
{
    QSignalSpy state(&list, &PagedList<Row>::stateChanged);
    // Before any list is shown a removal changes nothing and emits nothing.
    list.remove([](const Row&) { return true; });
    EXPECT_EQ(list.state().kind(), LoadKind::loading);
    EXPECT_EQ(state.count(), 0) << "nothing happens while no list is shown";

    refresh(rows({1, 2, 3}));
    state.clear();
    list.remove([](const Row& row) { return row.id == 2; });
    EXPECT_EQ(idsOf(list.items()), (QList<int>{1, 3}));
    list.remove([](const Row&) { return false; });
    // Both removals notify, including the one that removed nothing.
    EXPECT_EQ(state.count(), 2);
    EXPECT_TRUE(list.hasMore()) << "paging is untouched";

    // Removing every row turns the state to empty.
    list.remove([](const Row&) { return true; });
    EXPECT_EQ(list.state().kind(), LoadKind::empty);
}

TEST_F(PagedListTest, EqualFlagsDoNotNotifyButEveryStateAssignmentDoes)
{
    QSignalSpy state(&list, &PagedList<Row>::stateChanged);
    QSignalSpy hasMore(&list, &PagedList<Row>::hasMoreChanged);
    refresh(rows({1, 2}));
    refresh(rows({1, 2}));
    // Each refresh assigns the state and emits, even with equal rows; hasMore stays false from its
    // start value, so it never emits.
    EXPECT_EQ(state.count(), 2);
    EXPECT_EQ(hasMore.count(), 0);
    // The same values are readable as Qt properties, with the kind given by its name.
    EXPECT_EQ(list.property("stateKind").toString(), QStringLiteral("ready"));
    EXPECT_EQ(list.property("items").toList().size(), 2);
}
