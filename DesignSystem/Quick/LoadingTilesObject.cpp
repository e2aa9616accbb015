/*
 * Thin QML-callable wrappers over the LoadingTile math. now() gives the current time on the tiles'
 * shared clock, so tiles that read it at the same moment compute their phases from one time.
 */
#include "LoadingTilesObject.h"

#include "DesignSystem/Playful/LoadingTile.h"

#include <QDateTime>

namespace DesignSystem {

qreal LoadingTilesObject::bandRotation() const
{
    return LoadingTile::bandRotationDegrees;
}

QString LoadingTilesObject::emoji(int index) const
{
    return LoadingTile::emoji(index);
}

double LoadingTilesObject::now() const
{
    // Converts wall-clock milliseconds to the reference seconds that phase and wobble expect.
    return LoadingTile::referenceSeconds(QDateTime::currentMSecsSinceEpoch());
}

qreal LoadingTilesObject::wobble(double t, int index) const
{
    return LoadingTile::wobble(t, index);
}

qreal LoadingTilesObject::phase(double t, int index) const
{
    return LoadingTile::phase(t, index);
}

// Width and height arrive separately and are packed into a QSizeF for LoadingTile.
QSizeF LoadingTilesObject::bandSize(qreal width, qreal height) const
{
    return LoadingTile::bandSize(QSizeF(width, height));
}

QPointF LoadingTilesObject::bandOffset(qreal phase, qreal width, qreal height) const
{
    return LoadingTile::bandOffset(phase, QSizeF(width, height));
}

qreal LoadingTilesObject::highlightOpacity(bool dark) const
{
    return LoadingTile::highlightOpacity(dark);
}

} // namespace DesignSystem
