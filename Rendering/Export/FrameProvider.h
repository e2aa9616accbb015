#pragma once

#include <QImage>
#include <QList>
#include <functional>

namespace Rendering {

// Output frame `index` of a moving meme, made when it is asked for, so that a writer never needs every frame in
// memory at once. Writers ask in increasing order within one pass over the frames and may make several passes,
// each from the first frame; a provider may therefore decode and compose as it goes. It throws to end the write
// (a cancelled render, a frame that cannot be drawn).
using FrameProvider = std::function<QImage(qsizetype index)>;

// The frames of a list, for the writers' list forms; the list must outlive the provider.
inline FrameProvider listedFrames(const QList<QImage>& frames)
{
    return [&frames](qsizetype index) { return frames[index]; };
}

} // namespace Rendering
