#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QRect>
#include <QSize>
#include <optional>

namespace TestKit {

// One frame of a fixture GIF: a rectangle of the logical screen filled with one palette entry.
struct GifFixtureFrame {
    QRect rect;
    int colour = 0;
    // Hundredths of a second; none writes the frame without a graphic control block.
    std::optional<int> delay = 10;
    // 0 or 1 keep the frame, 2 clears its rectangle, 3 restores what was there before it.
    int disposal = 0;
    // The palette entry drawn as transparent, or -1.
    int transparent = -1;
    // Picture data no decoder accepts.
    bool damaged = false;
};

// A GIF89a of the frames on a logical screen of `screen`, with a 256-entry global palette: `palette` first, then
// entry i = (i, 255 - i, 7i mod 256).
QByteArray gif(QSize screen, const QList<GifFixtureFrame>& frames, const QList<QColor>& palette = {});
// The colour of palette entry i when no palette is given.
QColor gifShade(int index);

} // namespace TestKit
