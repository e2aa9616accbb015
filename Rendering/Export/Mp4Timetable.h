#pragma once

#include <QList>
#include <cstdint>
#include <vector>

namespace Rendering {

// Which frame of a moving meme's MP4 is shown when, in units of 1/timeScale s. The frames, each shown for its
// delay, repeat as a whole until they last at least max(seconds, 3) seconds, but no frame starts at or after
// 30 seconds; the video ends where the last frame ends. A frame shown for less than one tick gives its place to
// the frame after it.
struct Mp4Timetable {
    static constexpr int timeScale = 600;

    struct Entry {
        qsizetype frame = 0; // index into the delays
        int64_t start = 0;
        int64_t duration = 0;
    };

    // The frames of the whole video in the order shown; starts strictly increase and every duration is above 0.
    std::vector<Entry> entries;
    // The first loop's entries: each later loop shows them again, `loopTicks` later per loop, the last loop
    // perhaps cut short. 0 when that does not hold (one loop, or a loop whose last frame merges into the next
    // loop's first), and the video has to be encoded frame by frame.
    qsizetype loopEntries = 0;
    int64_t loopTicks = 0;

    // Negative and non-finite delays count as 0; a non-finite target as none.
    static Mp4Timetable make(const QList<double>& delays, double seconds);

    // Whether the later loops are the first loop's entries shifted.
    bool repeatsFirstLoop() const { return loopEntries > 0; }
    qsizetype loopCount() const;
    // How many entries loop `loop` has (the first loop's count, or fewer for a last loop cut short).
    qsizetype entriesOfLoop(qsizetype loop) const;
};

// Times of one encoded packet, as the encoder gave them (in the timetable's ticks), in decode order.
struct EncodedPacketTimes {
    int64_t pts = 0;
    int64_t dts = 0;
    bool key = false;
};

// Whether the packets of the first loop, encoded once, may simply be written again for every later loop with
// their times shifted by the loop's length: one packet for each of the loop's entries at its start, the first a
// key frame that refers to nothing before it and the last not a key frame (key frames in a row must differ in
// their ids), decode times strictly increasing within the loop and across the joint, and a last loop cut short
// taking a run of packets from the start that holds exactly its frames.
bool canRepeatFirstLoop(const Mp4Timetable& timetable, const std::vector<EncodedPacketTimes>& firstLoop);

} // namespace Rendering
