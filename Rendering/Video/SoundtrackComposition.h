#pragma once

#include "Support/Async/Cancellation.h"

#include <QString>

namespace Rendering {

// Lays a sound under an MP4 the renderer has written. The output keeps the video track as it is (its frames,
// times and display matrix) and gets one AAC track: the video's own first audio track at its own level, plus the
// sound from `start` seconds on (at 1/600 s), scaled by `volume` (0...1) and starting with the first frame,
// summed and clipped. The sound is never looped and is cut at the end of the video, so the output lasts as long
// as the video. A `start` at or past the sound's end leaves the sound out without an error.
// Throws RenderingError::noVideoTrack, cannotRead when a file cannot be opened as media, cannotEncode("the sound
// has no audio"), and cannotEncode with FFmpeg's text (or "sound export") when writing fails; CancellationError
// once `token` is cancelled. Blocks: run it on the thread pool.
void addSoundtrack(const QString& video, const QString& sound, double start, double volume, const QString& output,
                   const Support::CancelToken& token = {});

} // namespace Rendering
