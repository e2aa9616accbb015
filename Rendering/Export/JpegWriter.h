#pragma once

#include <QImage>
#include <QUrl>

namespace Rendering {

// Writes `picture` as a JPEG file at the local file `file`, replacing any file there. `quality` runs from 0 to 1
// (the renderer passes 0.9). Throws RenderingError::cannotEncode("jpeg") when the file cannot be written.
void writeJPEG(const QImage& picture, const QUrl& file, double quality);

} // namespace Rendering
