#pragma once

#include <QImage>
#include <QString>

namespace Rendering {

// The first picture of a video, turned upright by its display matrix. Throws RenderingError::cannotRead when
// the file cannot be opened, noVideoTrack, and cannotEncode when no picture can be decoded. Blocks.
QImage firstVideoFrame(const QString& video);

// Writes the video's first picture as a JPEG (quality 0.9) at `output`. Throws as firstVideoFrame and the JPEG
// writer do. Blocks: run it on the thread pool.
void writeVideoPreview(const QString& video, const QString& output);

} // namespace Rendering
