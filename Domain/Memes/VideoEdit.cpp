/*
 * Keeps a video's trim window inside the video and between minimumLength and maximum. Each setter
 * moves one edge while the other edge stays put. keepsEverything tells whether the edit changes
 * nothing.
 */
#include "Domain/Memes/VideoEdit.h"

#include <algorithm>
#include <cmath>

namespace Domain {

VideoEdit VideoEdit::starting(double duration, double maximum)
{
    const double d = std::max(duration, 0.0);
    return VideoEdit{0, std::min(d, maximum), CropRegion::whole(), d, maximum};
}

void VideoEdit::setStart(double time)
{
    // Example: with end 50 and maximum 30, start is held between 20 and 49.
    const double low = std::max(end - maximum, 0.0);
    const double high = std::max(end - minimumLength, 0.0);
    start = std::min(std::max(time, low), high);
}

void VideoEdit::setEnd(double time)
{
    const double high = std::min(start + maximum, duration);
    const double low = std::min(start + minimumLength, duration);
    end = std::max(std::min(time, high), low);
}

bool VideoEdit::keepsEverything() const
{
    return start < 0.05 && std::abs(end - duration) < 0.05 && crop.clamped() == CropRegion::whole();
}

} // namespace Domain
