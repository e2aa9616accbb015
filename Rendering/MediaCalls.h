#pragma once

#include "Rendering/Export/FrameProvider.h"
#include "Rendering/MemeLayout.h"
#include "Rendering/Overlay/OverlayTimeline.h"
#include "Support/Async/Cancellation.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QUrl>

// The renderer's FFmpeg and x264 work, called through the on-demand libraries (Platform::MediaLibrary), each loaded
// on its first call: the same functions as overlayVideo, writeVideoPreview and addSoundtrack (the media library)
// and encodeMP4 (the MP4 library), with the same results and errors. When a library cannot be loaded they throw
// RenderingError::cannotEncode with the loader's reason.
namespace Rendering::MediaCalls {

void overlayVideo(const QString& video, const MemeLayout& layout, const OverlayTimeline& timeline, QSize outputSize,
                  const QString& output, const Support::CancelToken& token = {});
void writeVideoPreview(const QString& video, const QString& output);
void encodeMP4(const FrameProvider& frames, const QList<double>& delays, const QUrl& file, double width,
               double height, double seconds);
void addSoundtrack(const QString& video, const QString& sound, double start, double volume, const QString& output,
                   const Support::CancelToken& token = {});

} // namespace Rendering::MediaCalls
