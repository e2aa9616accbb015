#pragma once

#include <QImage>
#include <QList>
#include <QUrl>

namespace Rendering {

// Writes an endlessly looping GIF89a at the local file `file`: one frame per picture (stopping when the delays
// run out), each shown for its delay in seconds. Colours come from one palette made from all frames; a GIF has
// transparency only when frames have transparent pixels, and then they stay transparent. Frames of another size than the first are scaled to it.
// Throws RenderingError::cannotEncode("gif") when there is no frame or the file cannot be written.
void writeGIF(const QList<QImage>& frames, const QList<double>& delays, const QUrl& file);

} // namespace Rendering
