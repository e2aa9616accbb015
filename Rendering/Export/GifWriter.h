#pragma once

#include "Rendering/Export/FrameProvider.h"

#include <QImage>
#include <QList>
#include <QUrl>

namespace Rendering {

// Writes an endlessly looping GIF89a at the local file `file`: one frame per delay, each shown for its delay in
// seconds. Colours come from one palette made from all frames; a GIF has transparency only when frames have
// transparent pixels, and then they stay transparent. Frames of another size than the first are scaled to it.
// The frames are asked for twice, in order (once for the palette, once to write them), and only one is held at a
// time. Throws RenderingError::cannotEncode("gif") when there is no frame, a frame is empty or the file cannot be
// written; what the provider throws ends the write unchanged.
void writeGIF(const FrameProvider& frames, const QList<double>& delays, const QUrl& file);

// The same for frames already in memory, stopping when the frames or the delays run out.
void writeGIF(const QList<QImage>& frames, const QList<double>& delays, const QUrl& file);

} // namespace Rendering
