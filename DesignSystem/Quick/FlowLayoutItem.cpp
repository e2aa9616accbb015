/*
 * A QML item that arranges its children with FlowLayout during polish. Adding or removing a child,
 * a change to a child's implicit size or visibility, a spacing change and a width change each
 * request a polish. updatePolish then measures the children's implicit sizes, sets its own
 * implicit size, and places and sizes every child.
 */
#include "FlowLayoutItem.h"

#include "DesignSystem/Layout/FlowLayout.h"

namespace DesignSystem {

FlowLayoutItem::FlowLayoutItem(QQuickItem* parent) : QQuickItem(parent) {}

void FlowLayoutItem::setSpacing(qreal spacing)
{
    if (qFuzzyCompare(m_spacing, spacing))
        return;
    m_spacing = spacing;
    Q_EMIT spacingChanged();
    polish();
}

QList<QQuickItem*> FlowLayoutItem::laidOutChildren() const
{
    QList<QQuickItem*> children;
    for (QQuickItem* child : childItems()) {
        // Items without any size are not laid out, as in Qt's positioners: a Repeater among the children is
        // one, and would otherwise add a spacing to its row.
        const bool sizeless = child->implicitWidth() <= 0 && child->implicitHeight() <= 0;
        if (child->isVisible() && !sizeless)
            children.append(child);
    }
    return children;
}

void FlowLayoutItem::updatePolish()
{
    const QList<QQuickItem*> children = laidOutChildren();
    QList<QSizeF> sizes;
    sizes.reserve(children.size());
    for (QQuickItem* child : children)
        sizes.append(QSizeF(child->implicitWidth(), child->implicitHeight()));

    const QSizeF oneRow = FlowLayout::sizeThatFits(sizes, std::nullopt, m_spacing);
    // Only a set width wraps; without one the proposal is empty and everything is measured as a
    // single row.
    const std::optional<double> proposal = widthValid() ? std::optional<double>(width()) : std::nullopt;
    const QSizeF measured = FlowLayout::sizeThatFits(sizes, proposal, m_spacing);
    // The implicit width is always the unwrapped one-row width, while the implicit height is
    // measured at the proposed width.
    setImplicitSize(oneRow.width(), measured.height());

    // Without a set width, positions use the one-row width, so nothing wraps.
    const QList<QPointF> positions = FlowLayout::positions(sizes, proposal.value_or(oneRow.width()), m_spacing);
    for (int index = 0; index < children.size(); ++index) {
        children.at(index)->setPosition(positions.at(index));
        // Each child is set to its own implicit size.
        children.at(index)->setSize(sizes.at(index));
    }
}

void FlowLayoutItem::itemChange(ItemChange change, const ItemChangeData& value)
{
    if (change == ItemChildAddedChange && value.item) {
        connect(value.item, &QQuickItem::implicitWidthChanged, this, &QQuickItem::polish);
        connect(value.item, &QQuickItem::implicitHeightChanged, this, &QQuickItem::polish);
        connect(value.item, &QQuickItem::visibleChanged, this, &QQuickItem::polish);
        polish();
    } else if (change == ItemChildRemovedChange && value.item) {
        // Drops every connection from the removed child to this item, including the three made
        // when it was added.
        disconnect(value.item, nullptr, this, nullptr);
        polish();
    }
    QQuickItem::itemChange(change, value);
}

void FlowLayoutItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Only a width change can alter the wrapping, so a height change does not lay the children out
    // again.
    if (newGeometry.width() != oldGeometry.width())
        polish();
}

} // namespace DesignSystem
