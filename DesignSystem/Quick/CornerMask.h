#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace DesignSystem {

// Paints `color` outside a rounded rectangle of its own bounds, so that what lies under it looks clipped to
// rounded corners on a plain background. (The software scene graph cannot clip to a rounded shape.)
class CornerMask : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(DSCornerMask)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)

public:
    explicit CornerMask(QQuickItem* parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void colorChanged();
    void radiusChanged();

private:
    QColor m_color = Qt::white;
    qreal m_radius = 0;
};

} // namespace DesignSystem
