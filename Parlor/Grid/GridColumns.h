#pragma once

namespace Parlor {

// The template grid's adaptive columns: as many columns of at least `minimum` points as fit the width, with
// `spacing` points between them, sharing the width equally.
struct GridColumns {
    static constexpr double minimumWidth = 96;
    static constexpr double spacing = 4;

    int count = 1;
    double width = 0;

    static GridColumns forWidth(double available, double minimum = minimumWidth, double gap = spacing);

    bool operator==(const GridColumns&) const = default;
};

} // namespace Parlor
