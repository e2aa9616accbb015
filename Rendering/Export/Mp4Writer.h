#pragma once

#include "Rendering/Export/FrameProvider.h"
#include "Support/Async/Task.h"

#include <QImage>
#include <QList>
#include <QUrl>

namespace Rendering {

// Writes an H.264 MP4 (High profile, yuv420p, BT.709, moov atom first) of `width` × `height` pixels (whole
// even numbers) at the local file `file`, replacing any file there. The frames, each shown for its delay in
// seconds and scaled to the whole picture, repeat as a whole until they last at least max(seconds, 3) seconds,
// but no frame starts at or after 30 seconds; the video ends where the last frame ends.
// Runs on the thread pool. Throws RenderingError::cannotEncode: "mp4 input" when the encoder cannot be set up,
// "pixel buffer" when a frame cannot be converted, the file's error text (or "mp4") otherwise. The file appears
// only once it is whole: a failure leaves nothing at the path.
Support::Task<void> writeMP4(QList<QImage> frames, QList<double> delays, QUrl file, double width, double height,
                             double seconds);

// The same work, synchronously on the calling thread, with the frames made as they are needed: delays.size()
// frames, asked for in one or more passes (a loop encoded once is written again for the later loops).
void encodeMP4(const FrameProvider& frames, const QList<double>& delays, const QUrl& file, double width,
               double height, double seconds);
// The same work from frames at hand, synchronously; frames or delays beyond the shorter list are left out.
void encodeMP4(const QList<QImage>& frames, const QList<double>& delays, const QUrl& file, double width,
               double height, double seconds);

// The name under which the MP4 library (libdaduzed-mp4.so) exports the provider form of encodeMP4.
inline constexpr const char* mp4EncoderName = "daduzedEncodeMP4";

} // namespace Rendering
