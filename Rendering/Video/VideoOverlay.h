#pragma once

#include "Rendering/MemeLayout.h"
#include "Rendering/Overlay/OverlayTimeline.h"
#include "Support/Async/Cancellation.h"

#include <QList>
#include <QSize>
#include <QString>

namespace Rendering {

class MediaInput;

// The audio tracks of a background video that go into the output: only the first enabled one when two or more
// are enabled, all of them otherwise (a disabled extra track stays, and stays disabled).
QList<int> keptAudioTracks(const QList<int>& tracks, const QList<bool>& enabled);
QList<int> keptAudioTracks(const MediaInput& input);

// Draws the overlay over every frame of a background video and writes the result as an H.264 MP4 of
// `outputSize` pixels (even): each frame is turned upright by its display matrix, stretched into the layout's
// picture rectangle on a white canvas, and covered by the timeline drawn at that frame's time (drawn once when
// nothing in it moves). Frames keep their source times; the kept audio tracks (keptAudioTracks) go along as AAC.
// A canvas larger than `outputSize` loses its last row or column. Throws RenderingError::noVideoTrack,
// cannotRead when the video cannot be opened, cannotEncode with FFmpeg's text (or "video export") when writing
// fails; CancellationError once `token` is cancelled. Blocks: run it on the thread pool.
void overlayVideo(const QString& video, const MemeLayout& layout, const OverlayTimeline& timeline, QSize outputSize,
                  const QString& output, const Support::CancelToken& token = {});

} // namespace Rendering
