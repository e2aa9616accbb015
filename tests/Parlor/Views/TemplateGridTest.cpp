/*
 * Exercises the template grid: debounced search, kind switching, requests to expand, cell names,
 * column layout, and the loading-more, failed and empty states. TemplateGrid's SetUp shows the
 * root, lets the first 0.35 s load land and clears the fake's call log, so each test counts only
 * its own loads. searches() narrows that log to first-page search calls. TemplateGridOffline has
 * no SetUp, so its tests can set gates, failure or an empty page on the fake before the view
 * appears. Time moves only through advance() on the test clock, so debounce edges are checked to
 * the millisecond.
 */
#include "ViewFixture.h"

#include "Support/Kit/RunSync.h"

#include <QQmlContext>
#include <QQmlProperty>
#include <QSet>

namespace {

using namespace std::chrono_literals;
using ParlorTesting::TemplateCall;
using ParlorTesting::ViewFixture;

class TemplateGrid : public ViewFixture {
protected:
    // The call log is cleared only after one load is confirmed, so loads() starts each test at
    // zero.
    void SetUp() override
    {
        ASSERT_TRUE(showRoot());
        // The grid's first load, 0.35 s after it appears.
        advance(350ms);
        ASSERT_EQ(loads(), 1);
        templates->calls.clear();
    }

    // Page 0 keeps out the further pages that cells ask for as they come on screen.
    QList<TemplateCall> searches() const
    {
        QList<TemplateCall> found;
        for (const TemplateCall& call : templates->calls)
            if (call.operation == QStringLiteral("search") && call.page == 0)
                found.append(call);
        return found;
    }

    // Clicking is what gives the field focus, and focusing it also counts as one request to
    // expand.
    void focusSearch()
    {
        click(item(QStringLiteral("messages-search")));
        ASSERT_TRUE(item(QStringLiteral("messages-search"))->hasActiveFocus());
    }
};

TEST_F(TemplateGrid, LoadsOnce035SecondsAfterTheLastKeystroke)
{
    focusSearch();
    // Keystrokes come at 0, 100 and 200 ms, so the load is due 350 ms after the "t": nothing at
    // 349 ms, exactly one at 350 ms.
    typeText("c");
    advance(100ms);
    typeText("a");
    advance(100ms);
    typeText("t");
    advance(349ms);
    EXPECT_EQ(loads(), 0);
    advance(1ms);
    ASSERT_EQ(loads(), 1);
    // One search for "cat": the earlier keystrokes never reached their own 350 ms, so they load
    // nothing.
    EXPECT_EQ(searches(), (QList<TemplateCall>{{"search", Domain::TemplateKind::memes, "cat", 0}}));
    screenshot("grid-search");
}

TEST_F(TemplateGrid, ATrailingSpaceLoadsAgain)
{
    focusSearch();
    typeText("cat");
    advance(350ms);
    typeText(" ");
    // The second wait is measured from the space, not from the first load.
    advance(350ms);
    // The key holds the raw text, so the space restarts the wait; the search itself is trimmed.
    ASSERT_EQ(searches().size(), 2);
    EXPECT_EQ(searches()[1].query, "cat");
}

TEST_F(TemplateGrid, SwitchingTheKindLoadsTheOtherCatalogue)
{
    // Switching the kind restarts the same 0.35 s wait, then browses the gifs catalogue with no
    // query, starting at page 0.
    click(item(QStringLiteral("messages-kind-gifs")));
    EXPECT_EQ(composer->kindName(), "gifs");
    advance(349ms);
    EXPECT_EQ(loads(), 0);
    advance(1ms);
    ASSERT_EQ(loads(), 1);
    EXPECT_EQ(templates->calls[0], (TemplateCall{"browse", Domain::TemplateKind::gifs, {}, 0}));
}

TEST_F(TemplateGrid, FocusingTheSearchFieldAsksToExpandOnce)
{
    EXPECT_EQ(actions.expansions, 0);
    focusSearch();
    EXPECT_EQ(actions.expansions, 1);
    // Leaving the field asks for nothing.
    root->forceActiveFocus();
    EXPECT_FALSE(item(QStringLiteral("messages-search"))->hasActiveFocus());
    EXPECT_EQ(actions.expansions, 1);
}

TEST_F(TemplateGrid, TappingACellExpandsThenOpensTheTemplate)
{
    const QList<QQuickItem*> cells = items(QStringLiteral("messages-template"));
    ASSERT_FALSE(cells.isEmpty());
    // The click asks to expand first, then chooses the first cell's template, which is
    // sampleTemplate(1).
    click(cells.constFirst());
    EXPECT_EQ(actions.expansions, 1);
    ASSERT_TRUE(composer->chosen());
    EXPECT_EQ(*composer->chosen(), ParlorTesting::sampleTemplate(1));
    EXPECT_TRUE(waitUntil([this] { return item(QStringLiteral("messages-caption-screen")) != nullptr; }));
}

TEST_F(TemplateGrid, CellsAreNamedByTitleOrTemplate)
{
    Domain::TemplatePage page{ParlorTesting::sampleTemplates(2), false};
    // The second template loses its title, so its cell must fall back to the name "Template" while
    // the first keeps "Template 1".
    page.templates[1].title.clear();
    templates->page = page;
    focusSearch();
    // A search is needed so the grid loads again and picks up the replaced page.
    typeText("x");
    advance(350ms);
    const QList<QQuickItem*> cells = items(QStringLiteral("messages-template"));
    ASSERT_EQ(cells.size(), 2);
    // A set compares the names without depending on the order the cells appear in the tree.
    QSet<QString> names;
    for (QQuickItem* cell : cells)
        names.insert(QQmlProperty::read(cell, QStringLiteral("Accessible.name"), qmlContext(cell)).toString());
    EXPECT_EQ(names, (QSet<QString>{"Template 1", "Template"}));
}

// Has no SetUp, so each test prepares the fake before calling showRoot itself.
class TemplateGridOffline : public ViewFixture {};

TEST_F(TemplateGridOffline, ThreeLoadingTilesFollowTheCellsWhileAPageLoads)
{
    // Promoted templates come as a page with more to follow; the cells' appearance asks for the next one.
    templates->nextPageGate = std::make_shared<TestKit::Gate<>>();
    ASSERT_TRUE(showRoot());
    advance(350ms);
    ASSERT_TRUE(composer->isLoadingMore());
    const auto shownTiles = [this] {
        int shown = 0;
        for (QQuickItem* tile : items(QStringLiteral("messages-loading-tile")))
            shown += tile->isVisible() ? 1 : 0;
        return shown;
    };
    EXPECT_EQ(shownTiles(), 3);
    screenshot("grid-loading-more");
    // Once the page arrives, the tiles hide and the cells of both pages are shown.
    templates->nextPageGate->open();
    settle();
    EXPECT_FALSE(composer->isLoadingMore());
    EXPECT_EQ(shownTiles(), 0);
    EXPECT_EQ(items(QStringLiteral("messages-template")).size(), 9);
}

TEST_F(TemplateGridOffline, AFailedFirstLoadOffersTryAgainWhichLoadsAtOnce)
{
    templates->failing = true;
    ASSERT_TRUE(showRoot());
    advance(350ms);
    QQuickItem* failed = item(QStringLiteral("messages-failed"));
    ASSERT_TRUE(failed);
    EXPECT_TRUE(failed->isVisible());
    screenshot("grid-failed");

    // The fake succeeds from here on, so the retry's load returns a ready state.
    templates->failing = false;
    const int before = loads();
    QList<QQuickItem*> buttons;
    // The try-again button is expected to be the only visible item named messageViewAction.
    for (QQuickItem* button : items(QStringLiteral("messageViewAction")))
        if (button->isVisible())
            buttons.append(button);
    ASSERT_EQ(buttons.size(), 1);
    click(buttons.constFirst());
    // No wait on the clock: the load has already happened.
    EXPECT_EQ(loads(), before + 1);
    EXPECT_TRUE(composer->state().isReady());
    EXPECT_FALSE(failed->isVisible());
}

TEST_F(TemplateGridOffline, AnEmptyAnswerSaysNothingForThat)
{
    // An empty page with no more to follow produces the empty state rather than the failed one.
    templates->page = {};
    ASSERT_TRUE(showRoot());
    advance(350ms);
    ASSERT_TRUE(item(QStringLiteral("messages-empty")));
    EXPECT_TRUE(item(QStringLiteral("messages-empty"))->isVisible());
    EXPECT_EQ(item(QStringLiteral("messages-empty"))->property("title").toString(), "Nothing for that");
}

TEST_F(TemplateGrid, ColumnsFollowTheWidth)
{
    // Twelve cells give a full first row at either width.
    templates->page = {ParlorTesting::sampleTemplates(12), false};
    focusSearch();
    typeText("all");
    advance(350ms);
    // Each cell is at least 96 wide, so 300 points fit 3 columns (3 × 96 = 288) and 200 fit 2 (2 ×
    // 96 = 192).
    const struct {
        int width;
        int columns;
    } cases[] = {{300, 3}, {200, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        // The grid's side margins are 12 points each.
        resize(QSize(c.width + 24, 640));
        // The root has to take the new width before positions are measured.
        ASSERT_TRUE(waitUntil([this, c] { return qRound(root->width()) == c.width + 24; }));
        QSet<int> rowStarts;
        const QList<QQuickItem*> cells = items(QStringLiteral("messages-template"));
        ASSERT_FALSE(cells.isEmpty());
        const double firstRow = cells.constFirst()->mapToScene(QPointF()).y();
        for (QQuickItem* cell : cells) {
            const QPointF origin = cell->mapToScene(QPointF());
            // Cells whose top is within a point of the first cell's top form the first row, and
            // each distinct left edge among them counts as one column.
            if (qAbs(origin.y() - firstRow) < 1)
                rowStarts.insert(qRound(origin.x()));
            EXPECT_GE(cell->width(), 96);
        }
        EXPECT_EQ(rowStarts.size(), c.columns);
        screenshot(QStringLiteral("grid-%1").arg(c.width));
    }
}

} // namespace
