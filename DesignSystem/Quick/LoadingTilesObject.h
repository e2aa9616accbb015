#pragma once

#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

namespace DesignSystem {

// The loading tiles' shared clock and motion for QML (the singleton DSLoadingTiles).
class LoadingTilesObject : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(DSLoadingTiles)
    QML_SINGLETON
    Q_PROPERTY(qreal bandRotation READ bandRotation CONSTANT)

public:
    using QObject::QObject;

    qreal bandRotation() const;
    Q_INVOKABLE QString emoji(int index) const;
    // Seconds since the 2001 reference date, now.
    Q_INVOKABLE double now() const;
    Q_INVOKABLE qreal wobble(double t, int index) const;
    Q_INVOKABLE qreal phase(double t, int index) const;
    Q_INVOKABLE QSizeF bandSize(qreal width, qreal height) const;
    Q_INVOKABLE QPointF bandOffset(qreal phase, qreal width, qreal height) const;
    Q_INVOKABLE qreal highlightOpacity(bool dark) const;
};

} // namespace DesignSystem
