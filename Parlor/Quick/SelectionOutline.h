#pragma once

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace Parlor {

// The selected caption line's outline: a rounded rectangle (radius 6) stroked inside its edge with a white
// dashed line 1.5 points wide, 5 on and 4 off, with a soft black shadow (60 %, radius 1) so it shows on any
// picture.
class SelectionOutline : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT

public:
    static constexpr double cornerRadius = 6;
    static constexpr double lineWidth = 1.5;
    static constexpr double shadowOpacity = 0.6;
    static constexpr double shadowRadius = 1;

    explicit SelectionOutline(QQuickItem* parent = nullptr);

    void paint(QPainter* painter) override;
};

} // namespace Parlor
