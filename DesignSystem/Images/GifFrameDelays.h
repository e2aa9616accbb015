#pragma once

#include <QByteArray>
#include <QList>
#include <optional>

namespace DesignSystem::GifFrameDelays {

// The delay of each frame of a GIF as its file states it, in hundredths of a second, or none for a frame
// without a graphic control block. Reads only the block structure; stops quietly at the first damage.
QList<std::optional<int>> read(const QByteArray& gif);

// Seconds a frame plays: the stated delay, 0.1 when none is stated, and 0.1 for delays under 0.02 s.
double seconds(std::optional<int> centiseconds);

} // namespace DesignSystem::GifFrameDelays
