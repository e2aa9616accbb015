/*
 * Packs the Metrics::Spacing and Metrics::Radius constants into maps keyed by their own names.
 */
#include "MetricsObject.h"

namespace DesignSystem {

QVariantMap MetricsObject::spacing() const
{
    using namespace Metrics::Spacing;
    // A new map is built on each call, but the property is CONSTANT, so a QML binding reads it
    // once.
    return {
        {QStringLiteral("xxSmall"), xxSmall}, {QStringLiteral("xSmall"), xSmall}, {QStringLiteral("small"), small},
        {QStringLiteral("medium"), medium},   {QStringLiteral("large"), large},   {QStringLiteral("xLarge"), xLarge},
        {QStringLiteral("xxLarge"), xxLarge},
    };
}

QVariantMap MetricsObject::radius() const
{
    using namespace Metrics::Radius;
    return {{QStringLiteral("small"), small}, {QStringLiteral("medium"), medium}, {QStringLiteral("large"), large}};
}

} // namespace DesignSystem
