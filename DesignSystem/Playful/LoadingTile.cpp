/*
 * Holds the plain math behind the loading tiles: picking the emoji, the shared clock, the emoji's
 * wobble, and the highlight band's cycle phase, size and offset.
 */
#include "DesignSystem/Playful/LoadingTile.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace DesignSystem::LoadingTile {

QString emoji(int index)
{
    static const QStringList emojis{
        QStringLiteral("\U0001F438"), QStringLiteral("\U0001F602"), QStringLiteral("\U0001F525"),
        QStringLiteral("\U0001F480"), QStringLiteral("\U0001F5FF"), QStringLiteral("\U0001F921"),
        QStringLiteral("\U0001F440"), QStringLiteral("\U0001F345"), QStringLiteral("\U0001F410"),
    };
    // Taking llabs of a 64-bit copy keeps the most negative int from overflowing when it is
    // negated.
    return emojis.at(int(std::llabs(qint64(index)) % 9));
}

double referenceSeconds(qint64 unixMilliseconds)
{
    return unixMilliseconds / 1000.0 - 978307200.0;
}

double wobble(double t, int index)
{
    return std::sin(2.4 * t + 0.9 * index);
}

double phase(double t, int index)
{
    // fmod keeps the sign of a negative time, so negative results are wrapped up by 1. The last
    // check maps a result that rounds to exactly 1 back to 0.
    double p = std::fmod(t / 1.6 - 0.12 * index, 1.0);
    if (p < 0)
        p += 1;
    return p >= 1 ? 0 : p;
}

QSizeF bandSize(QSizeF tile)
{
    return QSizeF(0.6 * tile.width(), 2 * tile.height());
}

QPointF bandOffset(double phase, QSizeF tile)
{
    // min(1.5 × phase, 1) ends the sweep at phase 2/3. The band travels from −0.8 to +1.6 tile
    // widths and rests there.
    return QPointF(-0.8 * tile.width() + std::min(1.5 * phase, 1.0) * 2.4 * tile.width(), -0.5 * tile.height());
}

double highlightOpacity(bool dark)
{
    return dark ? 0.07 : 0.55;
}

} // namespace DesignSystem::LoadingTile

