#pragma once

#include "Domain/Memes/CropRegion.h"

namespace Domain {

// The trimming and crop of a video before it becomes a meme. Times in seconds.
struct VideoEdit {
    double start = 0;
    double end = 0;
    CropRegion crop;
    // The whole video's length.
    double duration = 0;
    // The longest stretch the user may keep.
    double maximum = 0;

    static constexpr double minimumLength = 1;

    // The whole video up to `maximum`, uncropped.
    static VideoEdit starting(double duration, double maximum);

    double length() const { return end - start; }
    // Keeps the stretch between 1 second and `maximum`; when both cannot hold, the 1 second wins.
    void setStart(double time);
    void setEnd(double time);
    // Nothing to trim or crop: the renderer can use the video as it is.
    bool keepsEverything() const;

    bool operator==(const VideoEdit&) const = default;
};

// The longest video that is posted.
struct VideoLength {
    static constexpr double maximum = 60;
    // Half a second beyond the maximum is tolerated.
    static bool needsTrimming(double seconds) { return seconds > 60.5; }
};

} // namespace Domain
