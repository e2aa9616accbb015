#include "DataLayer/Creation/MediaProbe.h"

#include "Platform/MediaLibrary.h"

namespace DataLayer::MediaProbe {

// The probe itself (VideoProbe.cpp) reads the file with FFmpeg, so it lives in the media library, loaded here on
// the first video measured.
Video measureVideo(const QString& path)
{
    using Measure = void (*)(const QString&, Video&);
    struct Found {
        Measure measure = nullptr;
        QString failure;
    };
    static const Found found = [] {
        Found result;
        result.measure = reinterpret_cast<Measure>(Platform::MediaLibrary::function(
            Platform::MediaLibrary::fileName, "daduzedMeasureVideo", &result.failure));
        return result;
    }();
    Video result;
    if (!found.measure) {
        result.failure = found.failure;
        return result;
    }
    found.measure(path, result);
    return result;
}

} // namespace DataLayer::MediaProbe
