#include "Rendering/Export/Mp4Timetable.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace Rendering {

namespace {

constexpr double timetableMinimumSeconds = 3;
constexpr double timetableMaximumSeconds = 30;
// Times beyond this count as this, so that huge delays never overflow a count of ticks.
constexpr double timetableLongestSeconds = 1e9;

int64_t timetableTicks(double seconds)
{
    return std::llround(std::min(seconds, timetableLongestSeconds) * Mp4Timetable::timeScale);
}

void appendTimetableEntry(std::vector<Mp4Timetable::Entry>& entries, qsizetype frame, int64_t start)
{
    if (!entries.empty() && start <= entries.back().start)
        entries.back().frame = frame;
    else
        entries.push_back({frame, start, 0});
}

} // namespace

Mp4Timetable Mp4Timetable::make(const QList<double>& delays, double seconds)
{
    QList<double> shown;
    double total = 0;
    for (const double delay : delays) {
        shown.append(std::isfinite(delay) ? std::max(0.0, delay) : 0.0);
        total += shown.back();
    }
    const double target = std::isfinite(seconds) ? std::max(seconds, timetableMinimumSeconds)
                                                 : timetableMinimumSeconds;
    // Sums of delays like 15 × 1/15 s fall a hair short of a whole; that must not ask for one more loop. A huge
    // sum still asks for one loop at least, and no count of loops outgrows an int.
    const double wanted = total > 0 ? std::ceil(target / total - 1e-9) : 1;
    const qsizetype loops = qsizetype(std::clamp(wanted, 1.0, 1e6));
    // Times are compared in ticks, so sums like 450 × 1/15 s count as 30 s.
    const int64_t stop = timetableTicks(timetableMaximumSeconds);

    Mp4Timetable result;
    // The first loop, from the running sum of the delays.
    std::vector<Entry> first;
    double t = 0;
    bool cut = false;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const int64_t start = timetableTicks(t);
        if (start >= stop) {
            cut = true;
            break;
        }
        appendTimetableEntry(first, i, start);
        t += shown[i];
    }
    int64_t end = timetableTicks(t);
    const int64_t length = timetableTicks(total);
    // A loop shorter than a tick shows one frame however often it repeats.
    if (cut || loops == 1 || length == 0) {
        result.entries = std::move(first);
    } else {
        // Every further loop is the first shifted by the loop's length in ticks, so that each loop's frames keep
        // the same durations; starts stay within a tick of the running sum's.
        for (qsizetype loop = 0; loop < loops && !cut; ++loop)
            for (const Entry& entry : first) {
                const int64_t start = entry.start + loop * length;
                if (start >= stop) {
                    end = start;
                    cut = true;
                    break;
                }
                appendTimetableEntry(result.entries, entry.frame, start);
            }
        if (!cut) // every loop but the first started before 30 s: no overflow
            end = loops * length;
        // A first loop whose last frame starts where the next loop starts hands its place to that loop's first
        // frame: the loops then differ, and each frame is encoded on its own.
        if (first.back().start < length && qsizetype(result.entries.size()) > qsizetype(first.size())) {
            result.loopEntries = qsizetype(first.size());
            result.loopTicks = length;
        }
    }
    if (result.entries.empty())
        return result;
    end = std::max(end, result.entries.back().start + 1);
    for (std::size_t e = 0; e < result.entries.size(); ++e)
        result.entries[e].duration =
            (e + 1 < result.entries.size() ? result.entries[e + 1].start : end) - result.entries[e].start;
    return result;
}

qsizetype Mp4Timetable::loopCount() const
{
    if (!repeatsFirstLoop())
        return entries.empty() ? 0 : 1;
    return (qsizetype(entries.size()) + loopEntries - 1) / loopEntries;
}

qsizetype Mp4Timetable::entriesOfLoop(qsizetype loop) const
{
    if (!repeatsFirstLoop())
        return loop == 0 ? qsizetype(entries.size()) : 0;
    return std::clamp<qsizetype>(qsizetype(entries.size()) - loop * loopEntries, 0, loopEntries);
}

bool canRepeatFirstLoop(const Mp4Timetable& timetable, const std::vector<EncodedPacketTimes>& firstLoop)
{
    const qsizetype count = timetable.loopEntries;
    if (!timetable.repeatsFirstLoop() || qsizetype(firstLoop.size()) != count || !firstLoop.front().key)
        return false;
    // Two key frames in a row must tell themselves apart by their ids, which a copy of the first does not.
    if (firstLoop.back().key)
        return false;
    // One packet for each of the loop's frames, at its start.
    std::set<int64_t> starts;
    for (qsizetype e = 0; e < count; ++e)
        starts.insert(timetable.entries[std::size_t(e)].start);
    std::set<int64_t> presented;
    for (const EncodedPacketTimes& packet : firstLoop)
        presented.insert(packet.pts);
    if (presented != starts)
        return false;
    for (std::size_t p = 1; p < firstLoop.size(); ++p)
        if (firstLoop[p].dts <= firstLoop[p - 1].dts)
            return false;
    // The next loop's first packet is decoded after this loop's last.
    if (firstLoop.back().dts >= firstLoop.front().dts + timetable.loopTicks)
        return false;
    // A last loop cut short writes the loop's first packets in decode order: they must be exactly the frames it
    // shows, or a kept frame would refer to one that is left out.
    const qsizetype last = timetable.entriesOfLoop(timetable.loopCount() - 1);
    if (last < count) {
        const int64_t cutAt = timetable.entries[std::size_t(last)].start;
        for (qsizetype p = 0; p < last; ++p)
            if (firstLoop[std::size_t(p)].pts >= cutAt)
                return false;
    }
    return true;
}

} // namespace Rendering
