#pragma once

#include "Rendering/MemeLayout.h"
#include "Rendering/Overlay/OverlayTimeline.h"
#include "Support/Async/Cancellation.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QUrl>

namespace Rendering {

// The renderer's FFmpeg work as the media library hands it out: the functions of VideoOverlay, VideoPreview and
// SoundtrackComposition of the same names. They throw what those throw; the library and its caller are built from
// the same sources, so the exceptions' types match on both sides.
struct MediaLibraryTable {
    void (*overlayVideo)(const QString& video, const MemeLayout& layout, const OverlayTimeline& timeline,
                         QSize outputSize, const QString& output, const Support::CancelToken& token);
    void (*writeVideoPreview)(const QString& video, const QString& output);
    void (*addSoundtrack)(const QString& video, const QString& sound, double start, double volume,
                          const QString& output, const Support::CancelToken& token);
};

// The media library's function that answers the table (a `const MediaLibraryTable* ()`).
inline constexpr const char* mediaLibraryTableName = "daduzedRenderingMedia";

} // namespace Rendering
