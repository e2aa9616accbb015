#pragma once

#include "Rendering/Video/AudioTracks.h"
#include "Rendering/Video/VideoTracks.h"
#include "Support/Async/Cancellation.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <optional>

namespace Rendering {

// How a video is re-encoded: which stretch is kept, which part of the upright picture, at which size and frame
// rate, and with which encoders.
struct TranscodePlan {
    // Seconds into the source, and how many seconds from there are kept.
    double start = 0;
    double length = 0;
    // The part of the upright picture that is kept, in its pixels (areas past the picture are black); the whole
    // picture when absent. It is scaled to `outputSize` when the sizes differ.
    std::optional<QRect> crop;
    // Even.
    QSize outputSize;
    // Frames come out at this constant rate, each showing the source frame on screen at its time.
    int framesPerSecond = 30;
    H264Settings video;
    AacSettings audio;
};

// The facts of a source video that plans are made from.
struct VideoSourceFacts {
    // The picture's size once turned upright by its display matrix.
    QSize upright;
    // The video track's average frame rate; 0 when the file does not say.
    double nominalFrameRate = 0;
    // The whole file's length in seconds; 0 when unknown.
    double duration = 0;
    bool hasSound = false;
};

// The facts of the video at `path`; none when it has no video track. Throws RenderingError::cannotRead when it
// cannot be opened as media. Blocks.
std::optional<VideoSourceFacts> videoSourceFacts(const QString& path);

// Writes the planned stretch of the video at `input` as an H.264 MP4 at `output`, with the first enabled audio
// track of the source (if any) as AAC. Any file at `output` is replaced; on failure or cancellation the output
// is removed. Throws RenderingError::noVideoTrack, cannotRead when the source cannot be opened, cannotEncode with
// FFmpeg's text (or `fallback`) when writing fails or no frame can be decoded; CancellationError once `token` is
// cancelled (checked between packets). Blocks: run it on the thread pool.
void transcodeVideo(const QString& input, const QString& output, const TranscodePlan& plan, const QString& fallback,
                    const Support::CancelToken& token = {});

} // namespace Rendering
