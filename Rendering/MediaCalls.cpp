/*
 * Forwards video overlay, preview, soundtrack and MP4 encoding calls into separately loaded media
 * libraries. Each entry point is resolved on first use, and the result, or the reason it could not
 * be found, is cached for the life of the process. Every later call rethrows a cached lookup
 * failure as RenderingError::cannotEncode, so a missing library surfaces at each use.
 */
#include "Rendering/MediaCalls.h"

#include "Platform/MediaLibrary.h"
#include "Rendering/Export/Mp4Writer.h"
#include "Rendering/RenderingError.h"
#include "Rendering/Video/MediaLibraryTable.h"

namespace Rendering::MediaCalls {

namespace {

const MediaLibraryTable& mediaTable()
{
    struct Found {
        const MediaLibraryTable* table = nullptr;
        QString failure;
    };
    // A function-local static is initialized only once, even when the first calls are concurrent,
    // so the library is searched a single time. A failure is remembered together with its message
    // instead of being retried.
    static const Found found = [] {
        Found result;
        using Answer = const MediaLibraryTable* (*)();
        // The exported symbol is a function that returns the table, not the table itself; a failed
        // lookup leaves table null.
        if (auto answer = reinterpret_cast<Answer>(
                Platform::MediaLibrary::function(Platform::MediaLibrary::fileName, mediaLibraryTableName,
                                                 &result.failure)))
            result.table = answer();
        return result;
    }();
    if (!found.table)
        throw RenderingError::cannotEncode(found.failure);
    return *found.table;
}

using EncodeMP4 = void (*)(const FrameProvider& frames, const QList<double>& delays, const QUrl& file, double width,
                          double height, double seconds);

// The MP4 writer lives in a library of its own, which loads x264 and swscale but not the rest of FFmpeg.
EncodeMP4 mp4Encoder()
{
    struct Found {
        EncodeMP4 encode = nullptr;
        QString failure;
    };
    static const Found found = [] {
        Found result;
        // Here the exported symbol is the encoder function itself, which encodeMP4 calls directly.
        result.encode = reinterpret_cast<EncodeMP4>(
            Platform::MediaLibrary::function(Platform::MediaLibrary::mp4FileName, mp4EncoderName, &result.failure));
        return result;
    }();
    if (!found.encode)
        throw RenderingError::cannotEncode(found.failure);
    return found.encode;
}

} // namespace

void overlayVideo(const QString& video, const MemeLayout& layout, const OverlayTimeline& timeline, QSize outputSize,
                  const QString& output, const Support::CancelToken& token)
{
    mediaTable().overlayVideo(video, layout, timeline, outputSize, output, token);
}

void writeVideoPreview(const QString& video, const QString& output)
{
    mediaTable().writeVideoPreview(video, output);
}

void encodeMP4(const FrameProvider& frames, const QList<double>& delays, const QUrl& file, double width,
               double height, double seconds)
{
    mp4Encoder()(frames, delays, file, width, height, seconds);
}

void addSoundtrack(const QString& video, const QString& sound, double start, double volume, const QString& output,
                   const Support::CancelToken& token)
{
    mediaTable().addSoundtrack(video, sound, start, volume, output, token);
}

} // namespace Rendering::MediaCalls
