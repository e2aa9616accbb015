/*
 * Tests the pure geometry behind the flow layout and the scroll fades. FlowLayout::rows splits
 * child sizes into rows of indices, each row with its width and height. sizeThatFits and positions
 * build on the same wrapping, with 8 points of spacing between children and between rows.
 * ScrollFades decides when the top and bottom fades show, and gives the gradient stops for the
 * fade.
 */
#include "DesignSystem/Layout/FlowLayout.h"
#include "DesignSystem/Layout/ScrollFades.h"

#include <gtest/gtest.h>

using namespace DesignSystem;
using FlowLayout::Row;

namespace {
// Turns (width, height) pairs into sizes.
QList<QSizeF> widths(std::initializer_list<std::pair<double, double>> sizes)
{
    QList<QSizeF> list;
    for (auto [w, h] : sizes)
        list.append(QSizeF(w, h));
    return list;
}
} // namespace

TEST(FlowLayout, WrapsChildrenIntoRows)
{
    struct Case {
        const char* name;
        QList<QSizeF> sizes;
        double maxWidth;
        QList<Row> rows;
    };
    // A row holds its child indices, its width and its height. For example, 40+8+40 = 88 fits in
    // 100, but adding 8+40 makes 136, so child 2 wraps; the row height is the taller of 10 and 20.
    // 46+8+46 is exactly 100 and still fits. A child wider than the limit takes a row of its own.
    const Case cases[] = {
        {"three of 40 in 100", widths({{40, 10}, {40, 20}, {40, 15}}), 100, {{{0, 1}, 88, 20}, {{2}, 40, 15}}},
        {"exactly full", widths({{46, 10}, {46, 10}}), 100, {{{0, 1}, 100, 10}}},
        {"wide child alone", widths({{150, 10}, {30, 12}}), 100, {{{0}, 150, 10}, {{1}, 30, 12}}},
        {"wide child after others", widths({{30, 10}, {150, 10}, {30, 10}}), 100,
         {{{0}, 30, 10}, {{1}, 150, 10}, {{2}, 30, 10}}},
        {"unbounded", widths({{40, 10}, {40, 10}, {40, 10}}), std::numeric_limits<double>::infinity(),
         {{{0, 1, 2}, 136, 10}}},
        {"no children", {}, 100, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FlowLayout::rows(c.sizes, c.maxWidth, 8), c.rows);
    }
}

TEST(FlowLayout, MeasuresRowsPlusSpacing)
{
    const QList<QSizeF> sizes = widths({{40, 10}, {40, 20}, {40, 15}});
    // With a width given, the result is that width. The height is row heights plus spacing: 20 + 8
    // + 15.
    EXPECT_EQ(FlowLayout::sizeThatFits(sizes, 100.0, 8), QSizeF(100, 20 + 8 + 15));
    // Unspecified width: one row, as wide as it is.
    EXPECT_EQ(FlowLayout::sizeThatFits(sizes, std::nullopt, 8), QSizeF(136, 20));
    // With no children the height is 0, and the width is the given width, or 0 when none is given.
    EXPECT_EQ(FlowLayout::sizeThatFits({}, 100.0, 8), QSizeF(100, 0));
    EXPECT_EQ(FlowLayout::sizeThatFits({}, std::nullopt, 8), QSizeF(0, 0));
}

TEST(FlowLayout, PlacesRowsFromTheTopAndCentresChildrenInTheirRow)
{
    const QList<QSizeF> sizes = widths({{40, 10}, {40, 20}, {150, 16}, {20, 4}});
    // Each child is centred in its row: in the first row, 20 high, the 10-high child sits at y 5.
    // The next row starts at 20+8 = 28, and the row after it at 28+16+8 = 52.
    const QList<QPointF> expected{{0, 5}, {48, 0}, {0, 28}, {0, 52}};
    EXPECT_EQ(FlowLayout::positions(sizes, 100, 8), expected);
}

TEST(ScrollFades, ShowOnlyWhenContentRunsMoreThanAPointUnderTheBar)
{
    struct Case {
        double visibleHeight;
        double contentBottom;
        bool bottom;
    };
    // The bottom fade needs the content to run more than one point past the visible height: 501
    // does not, 501.5 does.
    for (const Case& c : {Case{500, 500, false}, Case{500, 501, false}, Case{500, 501.5, true}, Case{500, 300, false},
                          Case{0, 0, false}})
        EXPECT_EQ(ScrollFades::bottomFadeVisible(c.visibleHeight, c.contentBottom), c.bottom) << c.contentBottom;

    struct TopCase {
        double firstElementTop;
        bool top;
    };
    // The top fade needs the first element to be more than one point above the top: -1 does not,
    // -1.5 does.
    for (const TopCase& c : {TopCase{0, false}, TopCase{-1, false}, TopCase{-1.5, true}, TopCase{20, false}})
        EXPECT_EQ(ScrollFades::topFadeVisible(c.firstElementTop), c.top) << c.firstElementTop;
}

TEST(ScrollFades, FadeStopsAreTheSmoothstepOfTheDistanceFromTheBar)
{
    // The opacity at t is 1 − (3t² − 2t³); at t = 0.25 that is 1 − 0.15625 = 0.84375.
    const QList<ScrollFades::Stop> expected{{0, 1}, {0.25, 0.84375}, {0.5, 0.5}, {0.75, 0.15625}, {1, 0}};
    EXPECT_EQ(ScrollFades::fadeStops(), expected);
}
