#include "Rendering/Export/Mp4Muxer.h"

#include "Rendering/RenderingError.h"

#include <algorithm>
#include <limits>

namespace Rendering {

namespace {

// Samples are stored in chunks of about this many bytes, each located by its own offset.
constexpr uint64_t muxerChunkBytes = 1 << 20;
constexpr uint64_t muxerLargest32 = std::numeric_limits<uint32_t>::max();
// The longest time between two samples' decoding: readers take longer ones for negative numbers.
constexpr uint64_t muxerLongestDelta = std::numeric_limits<int32_t>::max();

[[noreturn]] void muxerFail()
{
    throw RenderingError::cannotEncode(QStringLiteral("mp4"));
}

// Big-endian box writing: a box is opened, filled and closed, which writes its size in front.
class BoxWriter {
public:
    void u8(uint32_t v) { m_bytes.append(char(v & 0xFF)); }
    void u16(uint32_t v)
    {
        u8(v >> 8);
        u8(v);
    }
    void u32(uint32_t v)
    {
        u16(v >> 16);
        u16(v);
    }
    void u64(uint64_t v)
    {
        u32(uint32_t(v >> 32));
        u32(uint32_t(v));
    }
    void bytes(const QByteArray& b) { m_bytes.append(b); }
    void zeros(int count) { m_bytes.append(count, '\0'); }
    void type(const char (&fourCC)[5]) { m_bytes.append(fourCC, 4); }

    qsizetype open(const char (&fourCC)[5])
    {
        const qsizetype at = m_bytes.size();
        u32(0);
        type(fourCC);
        return at;
    }
    // A box with a version and flags in front of its fields.
    qsizetype openFull(const char (&fourCC)[5], uint32_t version, uint32_t flags)
    {
        const qsizetype at = open(fourCC);
        u32(version << 24 | (flags & 0xFFFFFF));
        return at;
    }
    void close(qsizetype at)
    {
        const uint64_t size = uint64_t(m_bytes.size() - at);
        for (int i = 0; i < 4; ++i)
            m_bytes[at + i] = char((size >> (24 - 8 * i)) & 0xFF);
    }

    // The identity transformation of movie and track headers.
    void matrix()
    {
        for (const uint32_t v : {0x00010000u, 0u, 0u, 0u, 0x00010000u, 0u, 0u, 0u, 0x40000000u})
            u32(v);
    }

    const QByteArray& result() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// What the index says, worked out once from the track.
struct MuxerLayout {
    std::vector<uint32_t> decodeDeltas;      // per sample
    std::vector<int64_t> compositionOffsets; // per sample
    uint64_t mediaDuration = 0;
    uint64_t mediaStart = 0; // where presentation starts on the media's timeline
    uint64_t presented = 0;  // how long presentation lasts
    std::vector<uint64_t> chunkStarts; // bytes from the start of the samples' data
    std::vector<uint32_t> chunkSamples;
    uint64_t dataBytes = 0;
};

MuxerLayout muxerLayout(const Mp4Track& track)
{
    const auto& samples = track.samples;
    if (samples.empty() || track.width <= 0 || track.height <= 0 || track.width > 0xFFFF || track.height > 0xFFFF
        || track.timeScale <= 0 || track.sps.size() < 4 || track.sps.size() > 0xFFFF || track.pps.isEmpty()
        || track.pps.size() > 0xFFFF)
        muxerFail();
    MuxerLayout layout;
    int64_t firstShown = samples.front().pts;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const Mp4Track::Sample& s = samples[i];
        if (s.dts > s.pts || s.size == 0 || s.size > muxerLargest32)
            muxerFail();
        if (i > 0 && (s.dts <= samples[i - 1].dts || uint64_t(s.dts - samples[i - 1].dts) > muxerLongestDelta))
            muxerFail();
        if (s.pts - s.dts > std::numeric_limits<int32_t>::max())
            muxerFail();
        if (i > 0)
            layout.decodeDeltas.push_back(uint32_t(s.dts - samples[i - 1].dts));
        layout.compositionOffsets.push_back(s.pts - s.dts);
        firstShown = std::min(firstShown, s.pts);
        if (layout.dataBytes > std::numeric_limits<uint64_t>::max() / 2)
            muxerFail();
        if (layout.chunkStarts.empty() || layout.dataBytes - layout.chunkStarts.back() + s.size > muxerChunkBytes) {
            layout.chunkStarts.push_back(layout.dataBytes);
            layout.chunkSamples.push_back(0);
        }
        ++layout.chunkSamples.back();
        layout.dataBytes += s.size;
    }
    // The last sample in decode order lasts until the video ends (at least a tick).
    const int64_t lastDecoded = samples.back().dts;
    const int64_t last = track.end > lastDecoded ? track.end - lastDecoded : 1;
    layout.decodeDeltas.push_back(uint32_t(std::min<uint64_t>(uint64_t(last), muxerLongestDelta)));
    const int64_t firstDecoded = samples.front().dts;
    layout.mediaDuration = uint64_t(lastDecoded - firstDecoded) + layout.decodeDeltas.back();
    layout.mediaStart = uint64_t(firstShown - firstDecoded);
    layout.presented = layout.mediaDuration > layout.mediaStart ? layout.mediaDuration - layout.mediaStart : 1;
    return layout;
}

// Run-length pairs of equal values.
template<typename T>
std::vector<std::pair<uint32_t, T>> muxerRuns(const std::vector<T>& values)
{
    std::vector<std::pair<uint32_t, T>> runs;
    for (const T& v : values) {
        if (!runs.empty() && runs.back().second == v)
            ++runs.back().first;
        else
            runs.push_back({1, v});
    }
    return runs;
}

// A time or length in a header whose version 1 holds 64 bits.
uint32_t muxerVersionFor(std::initializer_list<uint64_t> values)
{
    return std::any_of(values.begin(), values.end(), [](uint64_t v) { return v > muxerLargest32; }) ? 1 : 0;
}

void writeMuxerTime(BoxWriter& w, uint32_t version, uint64_t v)
{
    if (version == 1)
        w.u64(v);
    else
        w.u32(uint32_t(v));
}

void writeSampleDescription(BoxWriter& w, const Mp4Track& track)
{
    const qsizetype stsd = w.openFull("stsd", 0, 0);
    w.u32(1);
    const qsizetype avc1 = w.open("avc1");
    w.zeros(6);
    w.u16(1); // data reference index
    w.zeros(16);
    w.u16(uint32_t(track.width));
    w.u16(uint32_t(track.height));
    w.u32(0x00480000); // 72 dpi
    w.u32(0x00480000);
    w.u32(0);
    w.u16(1); // frames per sample
    w.zeros(32); // compressor name
    w.u16(0x0018);
    w.u16(0xFFFF);

    const qsizetype avcC = w.open("avcC");
    const auto profile = uint8_t(track.sps[1]);
    w.u8(1);
    w.u8(profile);
    w.u8(uint8_t(track.sps[2]));
    w.u8(uint8_t(track.sps[3]));
    w.u8(0xFC | 3); // lengths in 4 bytes
    w.u8(0xE0 | 1);
    w.u16(uint32_t(track.sps.size()));
    w.bytes(track.sps);
    w.u8(1);
    w.u16(uint32_t(track.pps.size()));
    w.bytes(track.pps);
    if (profile == 100 || profile == 110 || profile == 122 || profile == 144) {
        w.u8(0xFC | 1); // 4:2:0
        w.u8(0xF8);     // 8-bit luma
        w.u8(0xF8);     // 8-bit chroma
        w.u8(0);        // no extended parameter sets
    }
    w.close(avcC);

    // BT.709 primaries, transfer and matrix; limited range.
    const qsizetype colr = w.open("colr");
    w.type("nclx");
    w.u16(1);
    w.u16(1);
    w.u16(1);
    w.u8(0);
    w.close(colr);
    w.close(avc1);
    w.close(stsd);
}

void writeSampleTables(BoxWriter& w, const Mp4Track& track, const MuxerLayout& layout, uint64_t dataStart,
                       bool largeOffsets)
{
    const qsizetype stbl = w.open("stbl");
    writeSampleDescription(w, track);

    const auto deltas = muxerRuns(layout.decodeDeltas);
    qsizetype box = w.openFull("stts", 0, 0);
    w.u32(uint32_t(deltas.size()));
    for (const auto& [count, delta] : deltas) {
        w.u32(count);
        w.u32(delta);
    }
    w.close(box);

    const auto offsets = muxerRuns(layout.compositionOffsets);
    if (offsets.size() > 1 || offsets.front().second != 0) {
        box = w.openFull("ctts", 0, 0);
        w.u32(uint32_t(offsets.size()));
        for (const auto& [count, offset] : offsets) {
            w.u32(count);
            w.u32(uint32_t(offset));
        }
        w.close(box);
    }

    // Without the table every sample is a key frame.
    const auto& samples = track.samples;
    const auto keys = std::count_if(samples.begin(), samples.end(), [](const auto& s) { return s.key; });
    if (std::size_t(keys) != samples.size()) {
        box = w.openFull("stss", 0, 0);
        w.u32(uint32_t(keys));
        for (std::size_t i = 0; i < samples.size(); ++i)
            if (samples[i].key)
                w.u32(uint32_t(i + 1));
        w.close(box);
    }

    const auto chunkRuns = muxerRuns(layout.chunkSamples);
    box = w.openFull("stsc", 0, 0);
    w.u32(uint32_t(chunkRuns.size()));
    uint32_t chunk = 1;
    for (const auto& [count, perChunk] : chunkRuns) {
        w.u32(chunk);
        w.u32(perChunk);
        w.u32(1);
        chunk += count;
    }
    w.close(box);

    box = w.openFull("stsz", 0, 0);
    w.u32(0);
    w.u32(uint32_t(samples.size()));
    for (const Mp4Track::Sample& s : samples)
        w.u32(uint32_t(s.size));
    w.close(box);

    box = largeOffsets ? w.openFull("co64", 0, 0) : w.openFull("stco", 0, 0);
    w.u32(uint32_t(layout.chunkStarts.size()));
    for (const uint64_t start : layout.chunkStarts) {
        if (largeOffsets)
            w.u64(dataStart + start);
        else
            w.u32(uint32_t(dataStart + start));
    }
    w.close(box);
    w.close(stbl);
}

QByteArray muxerMovie(const Mp4Track& track, const MuxerLayout& layout, uint64_t dataStart, bool largeOffsets)
{
    BoxWriter w;
    const qsizetype moov = w.open("moov");

    // The movie and the media share the track's time scale, so no time is rounded.
    const uint32_t movieVersion = muxerVersionFor({layout.presented});
    qsizetype box = w.openFull("mvhd", movieVersion, 0);
    writeMuxerTime(w, movieVersion, 0); // created
    writeMuxerTime(w, movieVersion, 0); // modified
    w.u32(uint32_t(track.timeScale));
    writeMuxerTime(w, movieVersion, layout.presented);
    w.u32(0x00010000); // rate 1
    w.u16(0x0100);     // volume 1
    w.zeros(10);
    w.matrix();
    w.zeros(24);
    w.u32(2); // next track id
    w.close(box);

    const qsizetype trak = w.open("trak");
    box = w.openFull("tkhd", movieVersion, 3); // enabled, in the movie
    writeMuxerTime(w, movieVersion, 0);
    writeMuxerTime(w, movieVersion, 0);
    w.u32(1); // track id
    w.u32(0);
    writeMuxerTime(w, movieVersion, layout.presented);
    w.zeros(8);
    w.u16(0); // layer
    w.u16(0); // alternate group
    w.u16(0); // volume: none for video
    w.u16(0);
    w.matrix();
    w.u32(uint32_t(track.width) << 16);
    w.u32(uint32_t(track.height) << 16);
    w.close(box);

    // Presentation starts where the first shown sample is shown, however late B-frames push it on the media's
    // timeline.
    const qsizetype edts = w.open("edts");
    const uint32_t editVersion =
        layout.presented > muxerLargest32 || layout.mediaStart > uint64_t(std::numeric_limits<int32_t>::max()) ? 1 : 0;
    box = w.openFull("elst", editVersion, 0);
    w.u32(1);
    writeMuxerTime(w, editVersion, layout.presented);
    writeMuxerTime(w, editVersion, layout.mediaStart);
    w.u32(0x00010000); // rate 1
    w.close(box);
    w.close(edts);

    const qsizetype mdia = w.open("mdia");
    const uint32_t mediaVersion = muxerVersionFor({layout.mediaDuration});
    box = w.openFull("mdhd", mediaVersion, 0);
    writeMuxerTime(w, mediaVersion, 0);
    writeMuxerTime(w, mediaVersion, 0);
    w.u32(uint32_t(track.timeScale));
    writeMuxerTime(w, mediaVersion, layout.mediaDuration);
    w.u16(0x55C4); // language "und"
    w.u16(0);
    w.close(box);

    box = w.openFull("hdlr", 0, 0);
    w.u32(0);
    w.type("vide");
    w.zeros(12);
    w.bytes(QByteArrayLiteral("VideoHandler"));
    w.u8(0);
    w.close(box);

    const qsizetype minf = w.open("minf");
    box = w.openFull("vmhd", 0, 1);
    w.zeros(8);
    w.close(box);
    const qsizetype dinf = w.open("dinf");
    box = w.openFull("dref", 0, 0);
    w.u32(1);
    w.close(w.openFull("url ", 0, 1)); // the data is in this file
    w.close(box);
    w.close(dinf);
    writeSampleTables(w, track, layout, dataStart, largeOffsets);
    w.close(minf);
    w.close(mdia);
    w.close(trak);
    w.close(moov);
    return w.result();
}

QByteArray muxerFileType()
{
    BoxWriter w;
    const qsizetype ftyp = w.open("ftyp");
    w.type("isom");
    w.u32(512);
    w.bytes(QByteArrayLiteral("isomiso2avc1mp41"));
    w.close(ftyp);
    return w.result();
}

} // namespace

QByteArray mp4Header(const Mp4Track& track)
{
    const MuxerLayout layout = muxerLayout(track);
    const QByteArray fileType = muxerFileType();
    // A media data box over 4 GiB states its size in 64 bits, after a size field of 1.
    const bool largeData = layout.dataBytes + 8 > muxerLargest32;
    const uint64_t dataHeader = largeData ? 16 : 8;
    // Offsets over 4 GiB need the 64-bit table; the index's size does not depend on the offsets' values.
    bool largeOffsets = false;
    uint64_t dataStart = uint64_t(fileType.size()) + uint64_t(muxerMovie(track, layout, 0, false).size()) + dataHeader;
    if (dataStart + layout.chunkStarts.back() > muxerLargest32) {
        largeOffsets = true;
        dataStart = uint64_t(fileType.size()) + uint64_t(muxerMovie(track, layout, 0, true).size()) + dataHeader;
    }
    BoxWriter w;
    w.bytes(fileType);
    w.bytes(muxerMovie(track, layout, dataStart, largeOffsets));
    if (largeData) {
        w.u32(1);
        w.type("mdat");
        w.u64(dataHeader + layout.dataBytes);
    } else {
        w.u32(uint32_t(dataHeader + layout.dataBytes));
        w.type("mdat");
    }
    return w.result();
}

} // namespace Rendering
