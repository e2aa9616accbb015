#pragma once

#include "Domain/Memes/PixelSize.h"

#include <QString>
#include <optional>

// Measuring local media without decoding them: a picture's size as shown and whether it moves, a video's
// upright size. Both block on file input and belong on the thread pool; neither throws, so their results
// can cross a thread boundary.
namespace DataLayer::MediaProbe {

struct Picture {
    // Width and height as shown: swapped when the picture's orientation turns it on its side.
    Domain::PixelSize pixelSize;
    int frameCount = 1;

    bool operator==(const Picture&) const = default;
};

// None when the file cannot be read as a picture or its pixel size is unknown.
std::optional<Picture> measurePicture(const QString& path);

struct Video {
    enum class Outcome { measured, noVideoTrack, unreadable };

    Outcome outcome = Outcome::unreadable;
    // The first video track's size after its display rotation (measured only).
    Domain::PixelSize pixelSize;
    // What went wrong, for developers (unreadable only).
    QString failure;
};

// Opens local files only, through the demuxers of the platform's movie and sound formats.
Video measureVideo(const QString& path);

} // namespace DataLayer::MediaProbe
