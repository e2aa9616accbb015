/*
 * Checks that `GridColumns::forWidth` fits as many columns of at least `minimumWidth` points as a
 * width holds, with 4-point gaps between them. Zero, negative and NaN widths still give one column
 * of non-negative width.
 */
#include "Parlor/Grid/GridColumns.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(GridColumns, FitsAsManyColumnsOfAtLeast96PointsAsTheWidthAllows)
{
    // 196 fits two columns because 2 × 96 plus one 4-point gap is exactly 196, while 195 falls one
    // point short and gets a single column.
    const struct {
        double width;
        int count;
    } cases[] = {
        {300, 3}, {200, 2}, {196, 2}, {195, 1}, {96, 1}, {100, 1}, {400, 4}, {0, 1}, {-10, 1},
        {std::numeric_limits<double>::quiet_NaN(), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        const Parlor::GridColumns columns = Parlor::GridColumns::forWidth(c.width);
        EXPECT_EQ(columns.count, c.count);
        EXPECT_GE(columns.width, 0);
    }
}

TEST(GridColumns, ColumnsShareTheWidthWithFourPointsBetween)
{
    const Parlor::GridColumns columns = Parlor::GridColumns::forWidth(300);
    // Two gaps of 4 leave 292 points, so each of the three columns is 97.33 wide, which is above
    // the minimum.
    EXPECT_DOUBLE_EQ(columns.width, (300 - 2 * 4) / 3.0);
    EXPECT_DOUBLE_EQ(columns.count * columns.width + (columns.count - 1) * 4, 300);
    EXPECT_GE(columns.width, Parlor::GridColumns::minimumWidth);
}

} // namespace
