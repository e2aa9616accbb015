/*
 * Forwards the ScrollFades rules to QML and converts each gradient stop into a map with location
 * and opacity keys.
 */
#include "ScrollFadesObject.h"

#include "DesignSystem/Layout/ScrollFades.h"

#include <QVariantMap>

namespace DesignSystem {

QVariantList ScrollFadesObject::stops() const
{
    QVariantList list;
    // Builds a new list on each call, keeping the order in which fadeStops returns the stops.
    for (const ScrollFades::Stop& stop : ScrollFades::fadeStops())
        list.append(QVariantMap{{QStringLiteral("location"), stop.location}, {QStringLiteral("opacity"), stop.opacity}});
    return list;
}

bool ScrollFadesObject::bottomFadeVisible(qreal visibleHeight, qreal contentBottom) const
{
    return ScrollFades::bottomFadeVisible(visibleHeight, contentBottom);
}

bool ScrollFadesObject::topFadeVisible(qreal firstElementTop) const
{
    return ScrollFades::topFadeVisible(firstElementTop);
}

} // namespace DesignSystem
