#pragma once

#include "DesignSystem/Style/Motion.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace DesignSystem {

// Animation choices for QML (the singleton DSMotion). An animation is a map: {curve: "spring", response,
// dampingFraction, blendDuration} or {curve: "easeInOut" | "easeOut", duration}; durations in seconds.
// The two curves' control points suit `Easing.BezierSpline`.
class MotionObject : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(DSMotion)
    QML_SINGLETON
    Q_PROPERTY(qreal quick READ quick CONSTANT)
    Q_PROPERTY(qreal standard READ standard CONSTANT)
    Q_PROPERTY(QVariantList easeInOutCurve READ easeInOutCurve CONSTANT)
    Q_PROPERTY(QVariantList easeOutCurve READ easeOutCurve CONSTANT)

public:
    using QObject::QObject;

    qreal quick() const { return Motion::quick; }
    qreal standard() const { return Motion::standard; }
    QVariantList easeInOutCurve() const;
    QVariantList easeOutCurve() const;

    // null with reduce motion: the change happens at once.
    Q_INVOKABLE QVariant standardAnimation(bool reduceMotion) const;
    Q_INVOKABLE QVariantMap fade(bool reduceMotion) const;
    Q_INVOKABLE QVariantMap pressSpring() const;

    static QVariantMap toMap(const Animation& animation);
};

} // namespace DesignSystem
