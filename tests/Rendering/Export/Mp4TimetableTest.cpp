#include "Rendering/Export/Mp4Timetable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Rendering;

namespace {

constexpr double infinite = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

QList<qsizetype> framesOf(const Mp4Timetable& timetable)
{
    QList<qsizetype> result;
    for (const Mp4Timetable::Entry& entry : timetable.entries)
        result.append(entry.frame);
    return result;
}

} // namespace

TEST(Mp4Timetable, LaterLoopsAreTheFirstShiftedWithinATickOfTheRunningSum)
{
    struct Case {
        QList<double> delays;
        double seconds;
        qsizetype entries;
        qsizetype loopEntries; // 0: the loops differ
        int64_t loopTicks;
        int64_t end;
    };
    const Case cases[] = {
        {QList<double>(15, 1.0 / 15), 3, 45, 15, 600, 1800},
        {{0.5, 0.25, 0.25}, 0, 9, 3, 600, 1800},
        // A loop of 600.66 ticks is 601 long: the third loop starts 2 × 601 ticks in, not at 1201.3.
        {{0.3337, 0.3337, 0.3337}, 3, 9, 3, 601, 1803},
        {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 40, 30, 12, 7200, 18000}, // cut at 30 s in the third loop
        {{10}, 10, 1, 0, 0, 6000},                                       // one loop
        {{0.5}, 0, 6, 1, 300, 1800},
        // The last frame lasts under a tick: it starts where the next loop does and gives way to its first frame.
        {{1, 0.0001}, 3, 4, 0, 0, 1801},
    };
    for (const Case& c : cases) {
        const Mp4Timetable timetable = Mp4Timetable::make(c.delays, c.seconds);
        SCOPED_TRACE(testing::Message() << c.delays.size() << " frames, first " << c.delays.first());
        ASSERT_EQ(qsizetype(timetable.entries.size()), c.entries);
        EXPECT_EQ(timetable.loopEntries, c.loopEntries);
        EXPECT_EQ(timetable.loopTicks, c.loopTicks);
        EXPECT_EQ(timetable.entries.back().start + timetable.entries.back().duration, c.end);
        double runningSum = 0;
        qsizetype next = 0;
        for (std::size_t e = 0; e < timetable.entries.size(); ++e) {
            const Mp4Timetable::Entry& entry = timetable.entries[e];
            // Walk the running sum to this entry's frame, past frames that gave their place to it.
            while (next % c.delays.size() != entry.frame) {
                runningSum += c.delays[next % c.delays.size()];
                ++next;
            }
            EXPECT_LE(std::abs(entry.start - std::llround(runningSum * 600)), 1) << "entry " << e;
            EXPECT_GT(entry.duration, 0);
            if (e + 1 < timetable.entries.size()) {
                EXPECT_EQ(entry.start + entry.duration, timetable.entries[e + 1].start);
            }
            if (timetable.repeatsFirstLoop()) {
                const Mp4Timetable::Entry& first = timetable.entries[e % std::size_t(timetable.loopEntries)];
                EXPECT_EQ(entry.frame, first.frame);
                EXPECT_EQ(entry.start, first.start + qsizetype(e) / timetable.loopEntries * timetable.loopTicks);
            }
            runningSum += c.delays[next % c.delays.size()];
            ++next;
        }
    }

    const Mp4Timetable cut = Mp4Timetable::make(QList<double>(12, 1), 40);
    EXPECT_EQ(cut.loopCount(), 3);
    EXPECT_EQ(cut.entriesOfLoop(1), 12);
    EXPECT_EQ(cut.entriesOfLoop(2), 6);
    EXPECT_EQ(framesOf(Mp4Timetable::make({1, 0.0001}, 3)), (QList<qsizetype>{0, 0, 0, 1}));
}

TEST(Mp4Timetable, HostileDelaysAndTargetsGiveABoundedTimetable)
{
    struct Case {
        QList<double> delays;
        double seconds;
        QList<qsizetype> frames;
        int64_t end;
    };
    const Case cases[] = {
        {{}, 3, {}, 0},
        {{0, 0, 0}, 3, {2}, 1},                                    // nothing lasts: the last frame, one tick
        {{notANumber, -1, 0.5}, notANumber, {2, 2, 2, 2, 2, 2}, 1800},           // bad delays count as 0, a bad target as none
        {{infinite, 0.5}, 3, {1, 1, 1, 1, 1, 1}, 1800},
        {{1e300, 0.5}, 1e300, {0}, 600'000'000'000},                 // a frame that never ends stops at a bound
        {{1e-300, 1e-300}, 1e300, {1}, 1},                         // loops shorter than a tick: one frame
        {{0.01}, 1e300, QList<qsizetype>(3000, 0), 18000},         // a huge target stops at 30 s
    };
    for (const Case& c : cases) {
        const Mp4Timetable timetable = Mp4Timetable::make(c.delays, c.seconds);
        SCOPED_TRACE(testing::Message() << c.delays.size() << " frames");
        EXPECT_EQ(framesOf(timetable), c.frames);
        if (!timetable.entries.empty()) {
            EXPECT_EQ(timetable.entries.back().start + timetable.entries.back().duration, c.end);
        }
    }
}

TEST(Mp4Timetable, AFirstLoopRepeatsOnlyWhenItsPacketsCanStandForTheLaterLoops)
{
    // Four frames of 0.25 s, three loops of 600 ticks; and five frames of 5 s whose second loop is cut after two.
    const Mp4Timetable whole = Mp4Timetable::make({0.25, 0.25, 0.25, 0.25}, 3);
    const Mp4Timetable cut = Mp4Timetable::make({5, 5, 5, 5}, 40);
    ASSERT_EQ(whole.loopEntries, 4);
    ASSERT_EQ(cut.loopEntries, 4);
    ASSERT_EQ(cut.entriesOfLoop(1), 2);
    struct Case {
        const char* name;
        const Mp4Timetable& timetable;
        std::vector<EncodedPacketTimes> packets; // decode order
        bool repeats;
    };
    const Case cases[] = {
        {"no reordering", whole, {{0, 0, true}, {150, 150, false}, {300, 300, false}, {450, 450, false}}, true},
        {"B-frames", whole, {{0, -150, true}, {300, 0, false}, {150, 150, false}, {450, 300, false}}, true},
        {"first not a key frame", whole, {{0, 0, false}, {150, 150, true}, {300, 300, false}, {450, 450, false}},
         false},
        {"decode times meet at the joint", whole,
         {{0, -300, true}, {450, -150, false}, {150, 0, false}, {300, 300, false}}, false},
        {"decode times fall back", whole, {{0, 0, true}, {300, 150, false}, {150, 100, false}, {450, 450, false}},
         false},
        {"the loop ends in a key frame", whole, {{0, 0, true}, {150, 150, false}, {300, 300, false}, {450, 450, true}},
         false},
        {"a frame missing", whole, {{0, 0, true}, {150, 150, false}, {300, 300, false}}, false},
        {"a frame twice", whole, {{0, 0, true}, {150, 150, false}, {150, 300, false}, {450, 450, false}}, false},
        {"a frame at another time", whole, {{0, 0, true}, {150, 150, false}, {300, 300, false}, {451, 451, false}},
         false},
        {"cut where decode order holds the kept frames", cut,
         {{0, -3000, true}, {3000, 0, false}, {9000, 3000, false}, {6000, 6000, false}}, true},
        {"cut where a kept frame refers to a later one", cut,
         {{0, -3000, true}, {6000, 0, false}, {3000, 3000, false}, {9000, 6000, false}}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(canRepeatFirstLoop(c.timetable, c.packets), c.repeats) << c.name;

    // One loop, or loops that differ: nothing to repeat.
    EXPECT_FALSE(canRepeatFirstLoop(Mp4Timetable::make({10}, 10), {{0, 0, true}}));
    EXPECT_FALSE(canRepeatFirstLoop(Mp4Timetable::make({0.5}, 3), {{0, 0, true}}));
    EXPECT_FALSE(canRepeatFirstLoop(Mp4Timetable::make({1, 0.0001}, 3), {{0, 0, true}, {600, 600, false}}));
}
