#include "Rendering/Export/Mp4Muxer.h"
#include "Rendering/Export/Mp4Timetable.h"
#include "Rendering/Export/Mp4Writer.h"
#include "Rendering/Media/MediaFixtures.h"
#include "Rendering/RenderingError.h"

#include "Rendering/QtPrinters.h"
#include "Support/Kit/TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QtEndian>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

using namespace Rendering;

namespace {

// The parameter sets of a 480 × 360 High-profile stream as x264 writes them.
const QByteArray muxerTestSps = QByteArray::fromHex("6764002aacd941e0bfe59a808080a0000003002000009601e30632c0");
const QByteArray muxerTestPps = QByteArray::fromHex("68ef86f2c0");

// The top-level boxes of a file, in order.
QList<QByteArray> topLevelBoxes(const QByteArray& bytes)
{
    QList<QByteArray> result;
    qsizetype at = 0;
    while (at + 8 <= bytes.size()) {
        uint64_t size = qFromBigEndian<quint32>(bytes.constData() + at);
        result.append(bytes.mid(at + 4, 4));
        if (size == 1 && at + 16 <= bytes.size())
            size = qFromBigEndian<quint64>(bytes.constData() + at + 8);
        if (size < 8)
            break;
        at += qsizetype(size);
    }
    return result;
}

// A file as FFmpeg's demuxer reads it: the video stream's facts and its packets (or, with `indexOnly`, its index).
struct Demuxed {
    bool opened = false;
    int64_t duration = 0; // in the stream's time base
    AVRational timeBase{0, 1};
    int videoDelay = 0;
    AVColorRange range = AVCOL_RANGE_UNSPECIFIED;
    AVColorPrimaries primaries = AVCOL_PRI_UNSPECIFIED;
    AVColorTransferCharacteristic transfer = AVCOL_TRC_UNSPECIFIED;
    AVColorSpace space = AVCOL_SPC_UNSPECIFIED;
    struct Packet {
        int64_t pts = 0;
        int64_t dts = 0;
        bool key = false;
        QByteArray data;
        int64_t position = 0;
    };
    std::vector<Packet> packets;
};

Demuxed demux(const QString& path, bool indexOnly = false)
{
    Demuxed result;
    // The test's samples are not pictures: the parser's complaints about them say nothing.
    const int logLevel = av_log_get_level();
    av_log_set_level(AV_LOG_QUIET);
    const auto restoreLog = qScopeGuard([logLevel] { av_log_set_level(logLevel); });
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return result;
    result.opened = true;
    const AVStream* stream = format->streams[0];
    result.duration = stream->duration;
    result.timeBase = stream->time_base;
    result.videoDelay = stream->codecpar->video_delay;
    result.range = stream->codecpar->color_range;
    result.primaries = stream->codecpar->color_primaries;
    result.transfer = stream->codecpar->color_trc;
    result.space = stream->codecpar->color_space;
    // Key frames and places as the index says them (the packets' flags are the parser's reading of the data).
    for (int i = 0; i < avformat_index_get_entries_count(stream); ++i) {
        const AVIndexEntry* entry = avformat_index_get_entry(format->streams[0], i);
        result.packets.push_back({entry->timestamp, entry->timestamp, (entry->flags & AVINDEX_KEYFRAME) != 0,
                                  QByteArray(), entry->pos});
    }
    AVPacket* packet = av_packet_alloc();
    for (std::size_t i = 0; !indexOnly && av_read_frame(format, packet) >= 0; ++i) {
        if (i < result.packets.size()) {
            result.packets[i].pts = packet->pts;
            result.packets[i].dts = packet->dts;
            result.packets[i].data = QByteArray(reinterpret_cast<const char*>(packet->data), packet->size);
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&format);
    return result;
}

Mp4Track muxerTestTrack(std::vector<Mp4Track::Sample> samples, int64_t end)
{
    Mp4Track track;
    track.width = 480;
    track.height = 360;
    track.sps = muxerTestSps;
    track.pps = muxerTestPps;
    track.samples = std::move(samples);
    track.end = end;
    return track;
}

// A sample of one NAL unit (after its length) whose bytes tell the samples apart.
QByteArray sampleBytes(std::size_t index, uint64_t size)
{
    QByteArray bytes(qsizetype(size), char('a' + index % 26));
    if (size > 4)
        qToBigEndian<quint32>(quint32(size - 4), bytes.data());
    return bytes;
}

} // namespace

TEST(Mp4Muxer, AnEncodedVideoReadsBackWithItsFramesTimesDurationAndColoursAndItsIndexFirst)
{
    struct Case {
        const char* name;
        QList<double> delays;
        double target;
        std::size_t frames;
        int64_t ticks;
    };
    const Case cases[] = {
        // Uneven delays, looped to three seconds: x264 reorders them into B-frames.
        {"uneven delays", {0.1, 0.25, 0.05, 0.4, 0.2, 0.1, 0.3}, 0, 21, 2520},
        // A frame that never ends lasts as long as the index can say.
        {"a delay beyond any bound", {1e300}, 0, 1, std::numeric_limits<int32_t>::max()},
    };
    TestKit::TemporaryFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.filePath(QStringLiteral("meme.mp4"));
        // Each frame differs, so that the encoder has something to predict.
        const FrameProvider frames = [](qsizetype index) {
            QImage frame = MediaFixtures::solid({96, 64}, QColor::fromHsv(int(index) * 50 % 360, 180, 200));
            for (int x = 0; x < 96; ++x)
                frame.setPixel(x, int(index * 7) % 64, qRgb(255, 255, 255));
            return frame;
        };
        encodeMP4(frames, c.delays, QUrl::fromLocalFile(path), 96, 64, c.target);

        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(topLevelBoxes(file.readAll()), (QList<QByteArray>{"ftyp", "moov", "mdat"}));
        const Demuxed video = demux(path);
        ASSERT_TRUE(video.opened);
        EXPECT_EQ(video.timeBase.num, 1);
        EXPECT_EQ(video.timeBase.den, 600);
        EXPECT_EQ(video.duration, c.ticks);
        EXPECT_EQ(video.range, AVCOL_RANGE_MPEG);
        EXPECT_EQ(video.primaries, AVCOL_PRI_BT709);
        EXPECT_EQ(video.transfer, AVCOL_TRC_BT709);
        EXPECT_EQ(video.space, AVCOL_SPC_BT709);
        ASSERT_EQ(video.packets.size(), c.frames);
        EXPECT_TRUE(video.packets.front().key);

        // Shown in order from time 0, however late B-frames make decoding start, each frame within a tick of the
        // timetable's start.
        std::vector<int64_t> shown;
        for (const Demuxed::Packet& packet : video.packets)
            shown.push_back(packet.pts);
        std::sort(shown.begin(), shown.end());
        const Mp4Timetable timetable = Mp4Timetable::make(c.delays, c.target);
        for (std::size_t i = 0; i < c.frames; ++i)
            EXPECT_LE(std::abs(shown[i] - timetable.entries[i].start), 1) << "frame " << i;
        if (c.frames > 1)
            EXPECT_GT(video.videoDelay, 0) << "no B-frames: the edit list went untested";
    }
}

TEST(Mp4Muxer, TheIndexPlacesEverySampleWithItsTimesAndKeys)
{
    using Sample = Mp4Track::Sample;
    struct Case {
        const char* name;
        std::vector<Sample> samples;
        int64_t end;
    };
    const Case cases[] = {
        // Decoding starts two ticks early, as x264 times B-frames.
        {"B-frames",
         {{0, -2, 900, true}, {30, -1, 500, false}, {10, 0, 120, false}, {20, 1, 80, false}, {60, 10, 400, false},
          {40, 30, 90, false}, {50, 40, 70, true}},
         75},
        // Over a mebibyte of samples makes more than one chunk.
        {"several chunks",
         {{0, 0, 700'000, true}, {100, 100, 700'000, false}, {200, 200, 10, false}, {300, 300, 900'000, true}},
         450},
        {"one sample", {{0, 0, 5, true}}, 1},
    };
    TestKit::TemporaryFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.filePath(QStringLiteral("track.mp4"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(mp4Header(muxerTestTrack(c.samples, c.end)));
        for (std::size_t i = 0; i < c.samples.size(); ++i)
            file.write(sampleBytes(i, c.samples[i].size));
        file.close();

        const Demuxed read = demux(path);
        ASSERT_TRUE(read.opened);
        EXPECT_EQ(read.duration, c.end);
        ASSERT_EQ(read.packets.size(), c.samples.size());
        for (std::size_t i = 0; i < c.samples.size(); ++i) {
            EXPECT_EQ(read.packets[i].pts, c.samples[i].pts) << "sample " << i;
            EXPECT_EQ(read.packets[i].dts, c.samples[i].dts) << "sample " << i;
            EXPECT_EQ(read.packets[i].key, c.samples[i].key) << "sample " << i;
            EXPECT_EQ(read.packets[i].data, sampleBytes(i, c.samples[i].size)) << "sample " << i;
        }
    }
}

TEST(Mp4Muxer, OffsetsSizesAndTimesBeyondThirtyTwoBitsTakeTheLargeFields)
{
    // Six samples of nearly 1 GiB (the most FFmpeg reads in one): the data outgrows 4 GiB, and so do the last
    // chunks' offsets. Only the index is written; FFmpeg reads where it places the samples.
    constexpr uint64_t large = 0x3FFF0000;
    constexpr std::size_t count = 6;
    std::vector<Mp4Track::Sample> samples;
    for (std::size_t i = 0; i < count; ++i)
        samples.push_back({int64_t(i) * 600, int64_t(i) * 600, large, i == 0});
    const int64_t never = int64_t(600) * 1'000'000'000;
    const Mp4Track track = muxerTestTrack(samples, never);
    const QByteArray header = mp4Header(track);
    const QList<QByteArray> boxes = topLevelBoxes(header);
    ASSERT_EQ(boxes.size(), 3);
    EXPECT_EQ(boxes[2], "mdat");
    EXPECT_EQ(qFromBigEndian<quint32>(header.constData() + header.size() - 16), 1u); // 64-bit size follows
    EXPECT_EQ(qFromBigEndian<quint64>(header.constData() + header.size() - 8), 16 + count * large);
    EXPECT_TRUE(header.contains("co64"));
    EXPECT_FALSE(header.contains("stco"));

    TestKit::TemporaryFolder folder;
    const QString path = folder.filePath(QStringLiteral("large.mp4"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(header);
    file.close();
    const Demuxed read = demux(path, true);
    ASSERT_TRUE(read.opened);
    ASSERT_EQ(read.packets.size(), count);
    for (std::size_t i = 0; i < count; ++i)
        EXPECT_EQ(uint64_t(read.packets[i].position), uint64_t(header.size()) + i * large) << "sample " << i;
    // The last sample lasts as long as the index can say.
    EXPECT_EQ(read.duration, samples.back().dts + int64_t(std::numeric_limits<int32_t>::max()));
}

TEST(Mp4Muxer, TracksNoFileCanHoldAreRefused)
{
    using Sample = Mp4Track::Sample;
    struct Case {
        const char* name;
        Mp4Track track;
    };
    Mp4Track noParameterSets = muxerTestTrack({{0, 0, 10, true}}, 10);
    noParameterSets.sps.clear();
    Mp4Track noPictureSet = muxerTestTrack({{0, 0, 10, true}}, 10);
    noPictureSet.pps.clear();
    Mp4Track tooWide = muxerTestTrack({{0, 0, 10, true}}, 10);
    tooWide.width = 70000;
    const Case cases[] = {
        {"no samples", muxerTestTrack({}, 10)},
        {"decode times not increasing", muxerTestTrack({{0, 0, 10, true}, {10, 0, 10, false}}, 20)},
        {"decoded after shown", muxerTestTrack({{0, 5, 10, true}}, 20)},
        {"an empty sample", muxerTestTrack({{0, 0, 0, true}}, 20)},
        {"a sample over 4 GiB", muxerTestTrack({{0, 0, uint64_t(1) << 32, true}}, 20)},
        {"decode times too far apart", muxerTestTrack({{0, 0, 10, true}, {int64_t(1) << 40, int64_t(1) << 40, 10, false}}, int64_t(1) << 41)},
        {"no sequence parameter set", noParameterSets},
        {"no picture parameter set", noPictureSet},
        {"wider than a header holds", tooWide},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            mp4Header(c.track);
            ADD_FAILURE() << "no failure";
        } catch (const RenderingError& error) {
            EXPECT_EQ(error, RenderingError::cannotEncode(QStringLiteral("mp4")));
        }
    }
}

TEST(Mp4Writer, AFailedWriteLeavesNothingAtThePath)
{
    TestKit::TemporaryFolder folder;
    const QString path = folder.filePath(QStringLiteral("meme.mp4"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older video");
    old.close();
    // The frame provider fails in the middle (a cancelled render): neither the old file nor a part of the new one
    // stays, and nothing else is left in the folder.
    struct Cancelled {};
    const FrameProvider failing = [](qsizetype index) -> QImage {
        if (index == 2)
            throw Cancelled{};
        return MediaFixtures::solid({64, 48}, Qt::red);
    };
    EXPECT_THROW(encodeMP4(failing, {0.1, 0.1, 0.1, 0.1}, QUrl::fromLocalFile(path), 64, 48, 0), Cancelled);
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());

    // A folder that does not exist cannot take the file.
    const QString nowhere = folder.filePath(QStringLiteral("missing/meme.mp4"));
    EXPECT_THROW(encodeMP4(QList<QImage>{MediaFixtures::solid({64, 48}, Qt::red)}, {1.0}, QUrl::fromLocalFile(nowhere),
                           64, 48, 0),
                 RenderingError);
    EXPECT_FALSE(QFile::exists(nowhere));
}
