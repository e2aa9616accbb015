#pragma once

#include <QPointF>
#include <QSizeF>
#include <QString>

namespace DesignSystem::LoadingTile {

// The tile's emoji, by the absolute value of its index modulo 9.
QString emoji(int index);

// Seconds since 2001-01-01 00:00:00 UTC of a Unix time in milliseconds: the tiles' shared clock.
double referenceSeconds(qint64 unixMilliseconds);

// The emoji's wobble, −1...1.
double wobble(double t, int index);
// Where the tile is in its 1.6 s cycle, in [0, 1); neighbours are 0.12 of a cycle apart.
double phase(double t, int index);

// The highlight band: 0.6 × the tile's width wide and twice its height tall, turned 20°, offset from the tile's
// centre. It crosses during the first two thirds of the cycle and waits off the tile for the last third.
inline constexpr double bandRotationDegrees = 20;
QSizeF bandSize(QSizeF tile);
QPointF bandOffset(double phase, QSizeF tile);
// The white of the band: faint in the dark appearance.
double highlightOpacity(bool dark);

} // namespace DesignSystem::LoadingTile
