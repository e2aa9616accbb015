/*
 * Tests the review-queue view model over a fake submissions service whose list and outcome answers
 * the tests open or fail by hand. A load asks for the three role flags and then for queue page 0.
 * Pages hold 20 rows, and reaching the last row asks for the next page. Approvals, rejections and
 * sweeps take rows out only once their answers arrive, and the later tests check that late or
 * replaced answers never bring rows back. A QAbstractItemModelTester in fatal mode watches the row
 * model the whole time.
 */
#include "Presentation/Creation/ReviewTemplatesViewModel.h"

#include "Support/Kit/RunSync.h"
#include "tests/Presentation/Creation/FakeCreationServices.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace CreationFakes;
using Domain::ReviewOutcome;
using Domain::Template;
using Presentation::LoadKind;
using Presentation::ReviewTemplatesViewModel;
using TestKit::runSync;

namespace {

class ReviewTemplates : public ::testing::Test {
protected:
    // Loads and answers page 0 with `first`.
    void loadWith(const QList<Template>& first)
    {
        auto loading = model.load();
        submissions->lists.back().open(first);
        runSync(std::move(loading));
    }

    // The queue exists only in a ready state, so any other state reads as an empty list here.
    QList<Template> queue() const { return model.state().value().value_or(QList<Template>{}); }

    std::shared_ptr<FakeSubmissions> submissions = std::make_shared<FakeSubmissions>();
    ReviewTemplatesViewModel model{submissions};
    // Declared after model so it is built over it; it aborts the test on any inconsistent
    // row-model signal.
    QAbstractItemModelTester tester{model.templatesModel(), QAbstractItemModelTester::FailureReportingMode::Fatal};
};

} // namespace

TEST_F(ReviewTemplates, LoadsTheRoleFlagsAndTheFirstPage)
{
    // Only two of the three role flags are set; rejectsOutright keeps the fake's default, which
    // the final checks expect to read false.
    submissions->decides = true;
    submissions->sweeps = true;
    struct Case {
        const char* name;
        std::optional<QList<Template>> page;
        LoadKind kind;
        bool hasMore;
    };
    // A page of 20 rows means more may follow, while 19 rows means none. An empty first page gives
    // the empty state and a failed one the failed state, with no rows in either.
    const QList<Case> cases{
        {"full page", libraryTemplates(1, 20), LoadKind::ready, true},
        {"short page", libraryTemplates(1, 19), LoadKind::ready, false},
        {"no page", QList<Template>{}, LoadKind::empty, false},
        {"failure", std::nullopt, LoadKind::failed, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        submissions->calls.clear();
        auto loading = model.load();
        EXPECT_EQ(model.state().kind(), LoadKind::loading) << "each load starts over";
        if (c.page)
            submissions->lists.back().open(*c.page);
        else
            submissions->lists.back().fail(Offline());
        runSync(std::move(loading));
        EXPECT_EQ(submissions->calls,
                  (QStringList{"decidesDirectly", "rejectsOutright", "canRemoveDeclined", "queue 0"}));
        EXPECT_EQ(model.state().kind(), c.kind);
        if (c.page)
            EXPECT_EQ(model.hasMore(), c.hasMore);
        // All cases share one model, so each load has to drop the previous rows for the row count
        // to match.
        EXPECT_EQ(model.templatesModel()->rowCount(), c.page ? c.page->size() : 0);
    }
    // The buttons the screen offers follow the roles.
    EXPECT_TRUE(model.property("decidesDirectly").toBool());
    EXPECT_FALSE(model.property("rejectsOutright").toBool());
    EXPECT_TRUE(model.property("canRemoveDeclined").toBool());
}

TEST_F(ReviewTemplates, PagesOnFromTheLastRowOnly)
{
    loadWith(libraryTemplates(1, 20));
    // Reaching row 19 of 20 asks for nothing; only the last row pages on.
    runSync(model.reached(libraryTemplate(19)));
    EXPECT_EQ(submissions->calls.last(), QStringLiteral("queue 0")) << "not the last row";

    auto paging = model.reached(libraryTemplate(20));
    EXPECT_TRUE(model.isLoadingMore());
    // Reaching the last row again while its page loads adds no request, so "queue 1" is still the
    // last call.
    runSync(model.reached(libraryTemplate(20)));
    EXPECT_EQ(submissions->calls.last(), QStringLiteral("queue 1"));
    // Failing the page clears the loading flag but keeps nextPage at 1.
    submissions->lists.back().fail(Offline());
    runSync(std::move(paging));
    EXPECT_FALSE(model.isLoadingMore());
    EXPECT_EQ(model.nextPage(), 1) << "the same page is asked for again";

    paging = model.reached(libraryTemplate(20));
    // Page 1 repeats rows 19 and 20 and adds rows 21 to 38: 2 + 18 = 20 rows, a full page, so
    // hasMore stays true while the duplicates are dropped, leaving rows 1 to 38.
    QList<Template> second = libraryTemplates(19, 2);
    second.append(libraryTemplates(21, 18));
    submissions->lists.back().open(second);
    runSync(std::move(paging));
    EXPECT_EQ(queue(), libraryTemplates(1, 38));
    EXPECT_TRUE(model.hasMore());
    EXPECT_EQ(model.nextPage(), 2);

    // A full page of rows already listed adds nothing and ends paging.
    paging = model.reached(libraryTemplate(38));
    // A full page of 20 rows that are all listed already; nextPage still advances to 3.
    submissions->lists.back().open(libraryTemplates(1, 20));
    runSync(std::move(paging));
    EXPECT_EQ(queue(), libraryTemplates(1, 38));
    EXPECT_FALSE(model.hasMore());
    EXPECT_EQ(model.nextPage(), 3);
}

TEST_F(ReviewTemplates, ActionsTakeTheRowOutOnlyWhenTheUseCaseDecided)
{
    struct Case {
        const char* name;
        bool approve;
        ReviewOutcome outcome;
        QString message;
    };
    const QList<Case> cases{
        {"vote", true, ReviewOutcome::voted, QStringLiteral("Vote counted 🗳️")},
        {"published", true, ReviewOutcome::published, QStringLiteral("Published! 🎉")},
        {"removed", false, ReviewOutcome::removed, QStringLiteral("Template removed")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loadWith({libraryTemplate(1), libraryTemplate(2)});
        // The row stays while the answer is pending, because the outcome decides when it goes.
        auto acting = c.approve ? model.approve(libraryTemplate(1), QStringLiteral("cat"), true)
                                : model.reject(libraryTemplate(1));
        EXPECT_EQ(queue().size(), 2) << "stays while the decision is taken";
        submissions->outcomes.back().open(c.outcome);
        runSync(std::move(acting));
        EXPECT_EQ(queue(), QList<Template>{libraryTemplate(2)});
        EXPECT_EQ(model.lastOutcome(), c.outcome);
        EXPECT_EQ(model.outcomeMessage(), c.message);
        model.outcomeShown();
        EXPECT_TRUE(model.property("outcomeMessage").isNull());
    }
    EXPECT_TRUE(submissions->calls.contains("approve 1 cat true"));
    EXPECT_TRUE(submissions->calls.contains("reject 1"));

    // A failed approval leaves the row and says so; the next action first clears it.
    loadWith({libraryTemplate(1), libraryTemplate(2)});
    // A failed action sets actionFailed, keeps the row and leaves no lastOutcome; the next action
    // clears the flag as soon as it starts.
    auto failing = model.approve(libraryTemplate(2), std::nullopt, false);
    submissions->outcomes.back().fail(Offline());
    runSync(std::move(failing));
    EXPECT_TRUE(model.actionFailed());
    EXPECT_EQ(queue().size(), 2);
    EXPECT_FALSE(model.lastOutcome());
    auto only = model.reject(libraryTemplate(2));
    EXPECT_FALSE(model.actionFailed());
    submissions->outcomes.back().open(ReviewOutcome::voted);
    runSync(std::move(only));
    EXPECT_EQ(queue(), QList<Template>{libraryTemplate(1)});
}

TEST_F(ReviewTemplates, ASweepAsksOnceAndTakesTheRemovedOut)
{
    loadWith(libraryTemplates(1, 5));
    // The sweep role is not set yet, so removeDeclined asks nothing.
    runSync(model.removeDeclined());
    EXPECT_EQ(submissions->calls.last(), QStringLiteral("queue 0")) << "not without the role";

    submissions->sweeps = true;
    loadWith(libraryTemplates(1, 5));
    auto sweeping = model.removeDeclined();
    // The sweep sends the ids of every listed row; the answer names the rows actually removed (1,
    // 3 and 5), leaving 2 and 4 and a count of 3.
    EXPECT_EQ(submissions->calls.last(), QStringLiteral("removeDeclined 1,2,3,4,5"));
    submissions->lists.back().open(QList<Template>{libraryTemplate(1), libraryTemplate(3), libraryTemplate(5)});
    runSync(std::move(sweeping));
    EXPECT_EQ(queue(), (QList<Template>{libraryTemplate(2), libraryTemplate(4)}));
    EXPECT_EQ(model.outcomeMessage(), QStringLiteral("Removed 3 declined"));
    EXPECT_EQ(model.property("removedCount").toInt(), 3);

    // The sweep's text wins over an earlier outcome until both are shown.
    auto voting = model.approve(libraryTemplate(2), std::nullopt, false);
    // The vote removes row 2, which leaves only row 4 for the later checks, yet the message is
    // still the sweep's.
    submissions->outcomes.back().open(ReviewOutcome::voted);
    runSync(std::move(voting));
    EXPECT_EQ(model.outcomeMessage(), QStringLiteral("Removed 3 declined"));
    model.outcomeShown();

    sweeping = model.removeDeclined();
    submissions->lists.back().open(QList<Template>{});
    runSync(std::move(sweeping));
    EXPECT_EQ(model.outcomeMessage(), QStringLiteral("Nothing declined enough to remove"));

    sweeping = model.removeDeclined();
    // A failed sweep keeps every row and sets actionFailed.
    submissions->lists.back().fail(Offline());
    runSync(std::move(sweeping));
    EXPECT_TRUE(model.actionFailed());
    EXPECT_EQ(queue(), QList<Template>{libraryTemplate(4)});

    // Nothing to sweep while the queue loads, is empty or failed.
    auto loading = model.load();
    // While the queue loads, and once it is empty, removeDeclined makes no call.
    const QStringList before = submissions->calls;
    runSync(model.removeDeclined());
    EXPECT_EQ(submissions->calls, before);
    submissions->lists.back().open(QList<Template>{});
    runSync(std::move(loading));
    runSync(model.removeDeclined());
    EXPECT_EQ(submissions->calls, before);
}

TEST_F(ReviewTemplates, LateAnswersNeverBringBackWhatWasReviewedOrReplaced)
{
    loadWith(libraryTemplates(1, 20));

    // A row rejected while the next page loads stays gone once the page arrives.
    auto paging = model.reached(libraryTemplate(20));
    // Row 5 is rejected while page 1 loads; 19 rows plus the 20 new ones makes 39.
    auto rejecting = model.reject(libraryTemplate(5));
    submissions->outcomes.back().open(ReviewOutcome::removed);
    runSync(std::move(rejecting));
    submissions->lists.back().open(libraryTemplates(21, 20));
    runSync(std::move(paging));
    EXPECT_EQ(queue().size(), 39);
    EXPECT_FALSE(queue().contains(libraryTemplate(5)));

    // So does a row swept while the page loads.
    submissions->sweeps = true;
    loadWith(libraryTemplates(1, 20));
    paging = model.reached(libraryTemplate(20));
    // The sweep's answer is the newest list request, so the page's request is second to last; row
    // 7 stays out after the page arrives.
    auto sweeping = model.removeDeclined();
    submissions->lists.back().open(QList<Template>{libraryTemplate(7)});
    runSync(std::move(sweeping));
    submissions->lists[submissions->lists.size() - 2].open(libraryTemplates(21, 20));
    runSync(std::move(paging));
    EXPECT_FALSE(queue().contains(libraryTemplate(7)));
    EXPECT_EQ(queue().size(), 39);

    // A next page of a queue that a load has replaced is dropped, and so is an older load ending last.
    paging = model.reached(libraryTemplate(40));
    // Requests pile up as page, older load, newer load, which fixes the indexes used below;
    // starting a load stops paging, and only the newest load counts, so 3 rows give hasMore false.
    auto older = model.load();
    EXPECT_FALSE(model.isLoadingMore());
    auto newer = model.load();
    submissions->lists.back().open(libraryTemplates(100, 3));
    runSync(std::move(newer));
    submissions->lists[submissions->lists.size() - 2].open(libraryTemplates(200, 20));
    runSync(std::move(older));
    submissions->lists[submissions->lists.size() - 3].open(libraryTemplates(41, 20));
    runSync(std::move(paging));
    EXPECT_EQ(queue(), libraryTemplates(100, 3));
    EXPECT_FALSE(model.hasMore());
}
