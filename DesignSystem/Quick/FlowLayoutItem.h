#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace DesignSystem {

// Lays its visible children out like words in a paragraph (QML: DSFlowLayout): each at its implicit size, in
// rows from the top, wrapping before a child that would pass the width, children centred vertically in their
// row. `spacing` separates children and rows. Without a set width everything stays on one row; the implicit
// height follows the width.
class FlowLayoutItem : public QQuickItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(DSFlowLayout)
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)

public:
    explicit FlowLayoutItem(QQuickItem* parent = nullptr);

    qreal spacing() const { return m_spacing; }
    void setSpacing(qreal spacing);

Q_SIGNALS:
    void spacingChanged();

protected:
    void updatePolish() override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    QList<QQuickItem*> laidOutChildren() const;

    qreal m_spacing = 8;
};

} // namespace DesignSystem
