/*
 * Turns the Motion animation values into QVariant maps and lists for the QML singleton DSMotion;
 * every method that returns an animation goes through toMap, so QML always sees the same key
 * shapes.
 */
#include "MotionObject.h"

namespace DesignSystem {

QVariantList MotionObject::easeInOutCurve() const
{
    // Six numbers: the two Bezier control points and then the end point (1, 1), the list form that
    // Easing.BezierSpline takes.
    return {0.42, 0.0, 0.58, 1.0, 1.0, 1.0};
}

QVariantList MotionObject::easeOutCurve() const
{
    return {0.0, 0.0, 0.58, 1.0, 1.0, 1.0};
}

QVariantMap MotionObject::toMap(const Animation& animation)
{
    switch (animation.curve) {
    case Animation::Curve::Spring:
        return {{QStringLiteral("curve"), QStringLiteral("spring")},
                {QStringLiteral("response"), animation.spring.response},
                {QStringLiteral("dampingFraction"), animation.spring.dampingFraction},
                {QStringLiteral("blendDuration"), animation.spring.blendDuration}};
    case Animation::Curve::EaseInOut:
        return {{QStringLiteral("curve"), QStringLiteral("easeInOut")},
                {QStringLiteral("duration"), animation.duration}};
    case Animation::Curve::EaseOut:
        return {{QStringLiteral("curve"), QStringLiteral("easeOut")}, {QStringLiteral("duration"), animation.duration}};
    }
    // Reached only when curve holds a value outside the three enumerators; QML then gets an empty
    // map.
    return {};
}

QVariant MotionObject::standardAnimation(bool reduceMotion) const
{
    const std::optional<Animation> animation = Motion::standardAnimation(reduceMotion);
    // fromValue(nullptr) gives QML null rather than undefined, so a null check means change at
    // once.
    return animation ? QVariant(toMap(*animation)) : QVariant::fromValue(nullptr);
}

QVariantMap MotionObject::fade(bool reduceMotion) const
{
    return toMap(Motion::fade(reduceMotion));
}

QVariantMap MotionObject::pressSpring() const
{
    const Spring spring = Motion::pressSpring();
    // Motion supplies the press spring as a bare Spring, so it is wrapped in a Spring-curve
    // Animation, for which toMap reads only the spring fields.
    return toMap(Animation{Animation::Curve::Spring, spring.response, spring});
}

} // namespace DesignSystem
