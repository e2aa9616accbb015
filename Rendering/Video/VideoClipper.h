#pragma once

#include "Domain/Memes/CropRegion.h"
#include "Domain/Memes/VideoEdit.h"
#include "Support/Async/Cancellation.h"
#include "Support/Async/Task.h"

#include <QSize>
#include <QUrl>

namespace Rendering::VideoClipper {

// Applies a video edit: writes the trimmed and cropped video as a new "clip-<UUID>.mp4" in `folder` and answers
// its URL, or answers `video` itself when the edit keeps everything. The crop is taken in the upright picture;
// the cut lands on the edit's times (at 1/600 s) within one frame. Start and end are first brought into the
// video's length; a range that is then empty fails with RenderingError::cannotEncode("clip range") before
// anything is written. Throws RenderingError::cannotEncode("no video track"), cannotRead when the video cannot be
// opened, cannotEncode with FFmpeg's text (or "clip export") when writing fails; a failed or cancelled clip
// leaves no file. The work runs on the thread pool.
Support::Task<QUrl> clip(QUrl video, Domain::VideoEdit edit, QUrl folder, Support::CancelToken cancel = {});

// The clip's frame rate: the source's, rounded and at most 60; 30 when the source does not say.
int frameRate(double nominal);
// The size written for a crop: each side lowered to an even number, at least 2.
QSize renderSize(const Domain::PixelRect& crop);

} // namespace Rendering::VideoClipper
