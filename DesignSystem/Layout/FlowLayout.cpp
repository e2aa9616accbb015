/*
 * Greedily breaks a list of child sizes into rows, then derives from them a total size and each
 * child's top-left corner. Wrapping is decided only in rows(). sizeThatFits() and positions() both
 * call rows(), so measuring and placing agree when given the same width and spacing.
 */
#include "DesignSystem/Layout/FlowLayout.h"

#include <algorithm>
#include <limits>

namespace DesignSystem::FlowLayout {

QList<Row> rows(const QList<QSizeF>& sizes, double maxWidth, double spacing)
{
    QList<Row> result;
    Row current;
    for (int index = 0; index < sizes.size(); ++index) {
        const double w = sizes.at(index).width();
        const double h = sizes.at(index).height();
        // A row's width counts spacing only between children: widths 40 and 30 with spacing 8 give
        // 78.
        const double candidate = current.indices.isEmpty() ? w : current.width + spacing + w;
        // The non-empty check keeps an overwide first child on its own row instead of emitting an
        // empty row.
        if (candidate > maxWidth && !current.indices.isEmpty()) {
            result.append(current);
            current = Row{{index}, w, h};
        } else {
            current.indices.append(index);
            current.width = candidate;
            current.height = std::max(current.height, h);
        }
    }
    if (!current.indices.isEmpty())
        result.append(current);
    return result;
}

QSizeF sizeThatFits(const QList<QSizeF>& sizes, std::optional<double> proposedWidth, double spacing)
{
    // No proposal means infinite width, so every child lands on one row.
    const double maxWidth = proposedWidth.value_or(std::numeric_limits<double>::infinity());
    const QList<Row> built = rows(sizes, maxWidth, spacing);
    double height = 0;
    double widest = 0;
    for (const Row& row : built) {
        height += row.height;
        widest = std::max(widest, row.width);
    }
    if (!built.isEmpty())
        height += spacing * (built.size() - 1);
    return QSizeF(proposedWidth.value_or(widest), height);
}

QList<QPointF> positions(const QList<QSizeF>& sizes, double width, double spacing)
{
    QList<QPointF> result(sizes.size());
    double top = 0;
    for (const Row& row : rows(sizes, width, spacing)) {
        double x = 0;
        for (int index : row.indices) {
            const QSizeF size = sizes.at(index);
            // Vertical centring: a child 20 high in a row 30 high sits 5 below the row's top.
            result[index] = QPointF(x, top + (row.height - size.height()) / 2);
            x += size.width() + spacing;
        }
        // Spacing is added after the last row too, but nothing uses it.
        top += row.height + spacing;
    }
    return result;
}

} // namespace DesignSystem::FlowLayout
