#pragma once

#include "Domain/Memes/VideoShrinking.h"

#include <QSize>
#include <array>

namespace Rendering {

// Brings a video under a byte limit for posting: up to five H.264 encodes down a ladder of sizes, each with a bit
// rate rescaled from the last one's result, then one low-quality encode. Each attempt is written as
// "posted-<n>.mp4" in the folder and removed when it comes out too large; the low-quality one is
// "posted-low.mp4". Answers the first file at or under the limit, or none. Cancellation stops the running encode
// between packets and removes its file. The encodes run on the thread pool.
class PostVideoShrinker final : public Domain::VideoShrinking {
public:
    // Long sides of the ladder's rungs, index 0 to 3; index 4 means past the smallest.
    static constexpr std::array<int, 4> longSides{1280, 960, 640, 480};
    // Below this many bits per second an attempt is not worth encoding.
    static constexpr qint64 smallestBudget = 250000;
    static constexpr int attempts = 5;
    static constexpr int audioBitRate = 96000;

    // The low-quality encode that ends the ladder, since FFmpeg has no such preset of its own: long side 320,
    // at most 24 frames per second, about 200 kbit/s H.264 and mono AAC at 64 kbit/s.
    static constexpr int lowLongSide = 320;
    static constexpr int lowFrameRate = 24;
    static constexpr qint64 lowVideoBitRate = 200000;
    static constexpr int lowAudioBitRate = 64000;

    // One attempt's video bit rate and rung.
    struct Step {
        qint64 budget = 0;
        int rung = 0;
        bool operator==(const Step&) const = default;
    };

    // Bits per second for the video of the first attempt: 85 % of the limit spread over the video's length,
    // less the sound's bit rate.
    static qint64 firstBudget(qint64 limit, double seconds, bool hasSound);
    // The first rung no longer than what the budget affords.
    static int rungFor(qint64 budget);
    // The step after an attempt of `size` bytes: the budget rescaled by how far the file missed, and a rung
    // lower at once when it missed by more than a quarter.
    static Step nextStep(Step previous, qint64 limit, qint64 size);
    // Whether attempt `attempt` (from 0) is followed by another at `next`.
    static bool goesOn(int attempt, Step next);
    // The upright size scaled to the long side (never enlarged), each side even and at least 2.
    static QSize scaledSize(QSize upright, int longSide);
    // The source's frame rate at most 30, rounded; 30 when the source does not say.
    static int frameRate(double nominal);

    Support::Task<std::optional<QUrl>> shrunk(QUrl video, qint64 budget, QUrl folder,
                                              Support::CancelToken cancel = {}) override;
};

} // namespace Rendering
