#pragma once

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <optional>

namespace DesignSystem::FlowLayout {

// Children laid out like words in a paragraph: left to right, wrapping to a new row when the next child would
// pass the width. `spacing` separates children in a row and rows from each other.
struct Row {
    QList<int> indices;
    double width = 0;
    double height = 0;
    bool operator==(const Row&) const = default;
};

// A child wider than `maxWidth` that starts a row stays on it, unshrunk. No children: no rows.
QList<Row> rows(const QList<QSizeF>& sizes, double maxWidth, double spacing);

// With no proposed width everything fits on one row and the width is the widest row; with one, the width is
// the proposal. The height is the rows' heights plus the spacing between them.
QSizeF sizeThatFits(const QList<QSizeF>& sizes, std::optional<double> proposedWidth, double spacing);

// Top-left corners of the children in a space `width` wide starting at (0, 0): rows from the top, children
// from the leading edge, each centred vertically in its row.
QList<QPointF> positions(const QList<QSizeF>& sizes, double width, double spacing);

} // namespace DesignSystem::FlowLayout
