#include "Rendering/Export/Mp4Writer.h"

#include "Rendering/Export/Mp4Muxer.h"
#include "Rendering/Export/Mp4Timetable.h"
#include "Rendering/RenderingError.h"
#include "Support/Async/InPool.h"

#include <QFile>
#include <QSaveFile>
#include <QSysInfo>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <x264.h>

extern "C" {
#include <libswscale/swscale.h>
}

namespace Rendering {

namespace {

constexpr double largestSide = 8192;

[[noreturn]] void fail(const QString& text)
{
    throw RenderingError::cannotEncode(text);
}

// The layout of a picture's own memory as swscale reads it. RGB32 and premultiplied ARGB32 are 32-bit words
// 0xAARRGGBB: B, G, R, A bytes on a little-endian machine. Ignoring alpha shows transparency as black, as drawing
// the picture into an opaque frame over black does.
AVPixelFormat mp4SourceLayout()
{
    return QSysInfo::ByteOrder == QSysInfo::LittleEndian ? AV_PIX_FMT_BGR0 : AV_PIX_FMT_0RGB;
}

// One encoded picture: its NAL units, each after its length in 4 bytes, as an MP4 sample holds them.
struct Mp4Packet {
    QByteArray data;
    int64_t pts = 0;
    int64_t dts = 0;
    bool key = false;
};

// The x264 encoder of one MP4, fed pictures and handing out its packets in decode order (times in 1/600 s).
struct Mp4Encoder {
    x264_t* encoder = nullptr;
    x264_picture_t picture;
    bool pictureAllocated = false;
    SwsContext* scaler = nullptr;
    int width = 0;
    int height = 0;
    QByteArray sps;
    QByteArray pps;

    Mp4Encoder(int w, int h)
        : width(w)
        , height(h)
    {
        x264_param_t param;
        if (x264_param_default_preset(&param, "veryfast", nullptr) < 0)
            fail(QStringLiteral("mp4 input"));
        param.i_log_level = X264_LOG_NONE;
        // One thread: each frame thread holds frames of its own, and the writer already runs beside the GIF writer
        // on the thread pool. A meme's few hundred small frames encode no slower this way on two cores, with
        // several MiB less at the peak, and the file no longer depends on the machine's count of cores.
        param.i_threads = 1;
        param.i_width = width;
        param.i_height = height;
        param.i_csp = X264_CSP_I420;
        param.i_bitdepth = 8;
        param.rc.i_rc_method = X264_RC_CRF;
        param.rc.f_rf_constant = 20;
        // Frames come at their own times, in ticks of 1/600 s.
        param.b_vfr_input = 1;
        param.i_timebase_num = 1;
        param.i_timebase_den = Mp4Timetable::timeScale;
        param.i_fps_num = Mp4Timetable::timeScale;
        param.i_fps_den = 1;
        param.vui.i_colorprim = 1; // BT.709
        param.vui.i_transfer = 1;
        param.vui.i_colmatrix = 1;
        param.vui.b_fullrange = 0;
        // MP4 keeps the parameter sets in its index and each NAL unit after its length.
        param.b_annexb = 0;
        param.b_repeat_headers = 0;
        if (x264_param_apply_profile(&param, "high") < 0)
            fail(QStringLiteral("mp4 input"));
        encoder = x264_encoder_open(&param);
        if (!encoder)
            fail(QStringLiteral("mp4 input"));
        x264_nal_t* nals = nullptr;
        int count = 0;
        if (x264_encoder_headers(encoder, &nals, &count) < 0)
            fail(QStringLiteral("mp4 input"));
        for (int i = 0; i < count; ++i) {
            const QByteArray unit(reinterpret_cast<const char*>(nals[i].p_payload) + 4, nals[i].i_payload - 4);
            if (nals[i].i_type == NAL_SPS)
                sps = unit;
            else if (nals[i].i_type == NAL_PPS)
                pps = unit;
        }
        if (sps.isEmpty() || pps.isEmpty())
            fail(QStringLiteral("mp4 input"));
        if (x264_picture_alloc(&picture, X264_CSP_I420, width, height) < 0)
            fail(QStringLiteral("pixel buffer"));
        pictureAllocated = true;
    }

    ~Mp4Encoder()
    {
        sws_freeContext(scaler);
        if (pictureAllocated)
            x264_picture_clean(&picture);
        if (encoder)
            x264_encoder_close(encoder);
    }

    Mp4Encoder(const Mp4Encoder&) = delete;
    Mp4Encoder& operator=(const Mp4Encoder&) = delete;

    template<typename Take>
    void append(const QImage& frame, int64_t pts, Take&& take)
    {
        // swscale reads the frame's own memory where it can. Other layouts are converted to one of those two,
        // so that straight alpha too shows over black.
        QImage converted;
        const QImage* source = &frame;
        if (frame.format() != QImage::Format_RGB32 && frame.format() != QImage::Format_ARGB32_Premultiplied) {
            converted = frame.convertToFormat(frame.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                      : QImage::Format_RGB32);
            source = &converted;
        }
        if (source->isNull())
            fail(QStringLiteral("pixel buffer"));
        scaler = sws_getCachedContext(scaler, source->width(), source->height(), mp4SourceLayout(), width, height,
                                      AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr);
        if (!scaler)
            fail(QStringLiteral("pixel buffer"));
        // BT.709 limited range, as the stream's colour tags say.
        sws_setColorspaceDetails(scaler, sws_getCoefficients(SWS_CS_DEFAULT), 1, sws_getCoefficients(SWS_CS_ITU709),
                                 0, 0, 1 << 16, 1 << 16);
        const uint8_t* planes[4] = {source->constBits(), nullptr, nullptr, nullptr};
        const int strides[4] = {int(source->bytesPerLine()), 0, 0, 0};
        uint8_t* const targets[4] = {picture.img.plane[0], picture.img.plane[1], picture.img.plane[2], nullptr};
        const int targetStrides[4] = {picture.img.i_stride[0], picture.img.i_stride[1], picture.img.i_stride[2], 0};
        if (sws_scale(scaler, planes, strides, 0, source->height(), targets, targetStrides) != height)
            fail(QStringLiteral("pixel buffer"));
        picture.i_pts = pts;
        picture.i_type = X264_TYPE_AUTO;
        encode(&picture, take);
    }

    template<typename Take>
    void finish(Take&& take)
    {
        while (x264_encoder_delayed_frames(encoder) > 0)
            encode(nullptr, take);
    }

private:
    template<typename Take>
    void encode(x264_picture_t* input, Take& take)
    {
        x264_nal_t* nals = nullptr;
        int count = 0;
        x264_picture_t output;
        const int size = x264_encoder_encode(encoder, &nals, &count, input, &output);
        if (size < 0)
            fail(QStringLiteral("mp4"));
        // The payloads of one picture's NAL units follow each other in memory.
        if (size > 0 && count > 0)
            take(Mp4Packet{QByteArray(reinterpret_cast<const char*>(nals[0].p_payload), size), output.i_pts,
                           output.i_dts, output.b_keyframe != 0});
    }
};

// The MP4 file being written: nothing is at the path until every sample is in, and a failure leaves nothing
// there.
class Mp4File {
public:
    explicit Mp4File(const QString& path)
        : m_file(path)
    {
        // Opened before any encoding, so that a file that cannot be written fails at once.
        if (!m_file.open(QIODevice::WriteOnly))
            failWith();
    }

    // Writes the file: the index first, then the samples' data in decode order.
    void finish(const Mp4Encoder& encoder, const std::vector<const Mp4Packet*>& packets,
                const std::vector<Mp4Track::Sample>& samples, int64_t end)
    {
        Mp4Track track;
        track.width = encoder.width;
        track.height = encoder.height;
        track.timeScale = Mp4Timetable::timeScale;
        track.sps = encoder.sps;
        track.pps = encoder.pps;
        track.samples = samples;
        track.end = end;
        if (m_file.write(mp4Header(track)) < 0)
            failWith();
        for (const Mp4Packet* packet : packets)
            if (m_file.write(packet->data) != packet->data.size())
                failWith();
        if (!m_file.commit())
            failWith();
    }

private:
    [[noreturn]] void failWith()
    {
        const QString reason = m_file.errorString();
        fail(reason.isEmpty() ? QStringLiteral("mp4") : reason);
    }

    QSaveFile m_file;
};

Mp4Track::Sample mp4Sample(const Mp4Packet& packet, int64_t shift)
{
    return {packet.pts + shift, packet.dts + shift, uint64_t(packet.data.size()), packet.key};
}

// Every frame of the timetable through the encoder.
void encodeEveryFrame(const FrameProvider& frames, const Mp4Timetable& timetable, const QString& path, int width,
                      int height)
{
    Mp4Encoder encoder(width, height);
    Mp4File file(path);
    std::vector<Mp4Packet> packets;
    auto keep = [&](Mp4Packet packet) { packets.push_back(std::move(packet)); };
    for (const Mp4Timetable::Entry& entry : timetable.entries)
        encoder.append(frames(entry.frame), entry.start, keep);
    encoder.finish(keep);

    std::vector<const Mp4Packet*> order;
    std::vector<Mp4Track::Sample> samples;
    for (const Mp4Packet& packet : packets) {
        order.push_back(&packet);
        samples.push_back(mp4Sample(packet, 0));
    }
    const Mp4Timetable::Entry& last = timetable.entries.back();
    file.finish(encoder, order, samples, last.start + last.duration);
}

// The first loop encoded once and its packets written for every loop, shifted; false when they cannot stand for
// the later loops (the file is then to be written again from the start).
bool encodeFirstLoopOnce(const FrameProvider& frames, const Mp4Timetable& timetable, const QString& path,
                         int width, int height)
{
    Mp4Encoder encoder(width, height);
    Mp4File file(path);
    std::vector<Mp4Packet> loop;
    auto keep = [&](Mp4Packet packet) { loop.push_back(std::move(packet)); };
    for (qsizetype e = 0; e < timetable.loopEntries; ++e) {
        const Mp4Timetable::Entry& entry = timetable.entries[std::size_t(e)];
        encoder.append(frames(entry.frame), entry.start, keep);
    }
    encoder.finish(keep);

    std::vector<EncodedPacketTimes> times;
    for (const Mp4Packet& packet : loop)
        times.push_back({packet.pts, packet.dts, packet.key});
    if (!canRepeatFirstLoop(timetable, times))
        return false;

    // A last loop cut short ends where its next frame would have started: the timetable's end.
    std::vector<const Mp4Packet*> order;
    std::vector<Mp4Track::Sample> samples;
    for (qsizetype l = 0; l < timetable.loopCount(); ++l) {
        const qsizetype count = timetable.entriesOfLoop(l);
        for (qsizetype p = 0; p < count; ++p) {
            order.push_back(&loop[std::size_t(p)]);
            samples.push_back(mp4Sample(loop[std::size_t(p)], l * timetable.loopTicks));
        }
    }
    const Mp4Timetable::Entry& last = timetable.entries.back();
    file.finish(encoder, order, samples, last.start + last.duration);
    return true;
}

} // namespace

void encodeMP4(const FrameProvider& frames, const QList<double>& delays, const QUrl& file, double width,
               double height, double seconds)
{
    const QString path = file.isLocalFile() ? file.toLocalFile() : QString();
    QFile::remove(path);
    if (path.isEmpty())
        fail(QStringLiteral("mp4"));
    // Sizes are checked before they become integers; H.264 in 4:2:0 needs even sides.
    if (!std::isfinite(width) || !std::isfinite(height) || width < 2 || height < 2 || width > largestSide
        || height > largestSide)
        fail(QStringLiteral("mp4 input"));
    const int w = int(width) / 2 * 2;
    const int h = int(height) / 2 * 2;

    const Mp4Timetable timetable = Mp4Timetable::make(delays, seconds);
    if (timetable.entries.empty())
        fail(QStringLiteral("mp4"));
    // x264 starts with a key frame and closes its groups of pictures, so a loop's packets can usually be written
    // again for the next loop: half the encoding of a two-loop video. Where they cannot, every frame is encoded.
    // A loop of one frame is one key frame, which cannot follow itself.
    if (timetable.repeatsFirstLoop() && timetable.loopEntries > 1
        && encodeFirstLoopOnce(frames, timetable, path, w, h))
        return;
    encodeEveryFrame(frames, timetable, path, w, h);
}

void encodeMP4(const QList<QImage>& frames, const QList<double>& delays, const QUrl& file, double width,
               double height, double seconds)
{
    encodeMP4(listedFrames(frames), delays.first(std::min(frames.size(), delays.size())), file, width, height,
              seconds);
}

Support::Task<void> writeMP4(QList<QImage> frames, QList<double> delays, QUrl file, double width, double height,
                             double seconds)
{
    // Encoding takes long: it runs on the thread pool with its own copies of the (shared) frames.
    auto encoding = [frames = std::move(frames), delays = std::move(delays), file = std::move(file), width, height,
                     seconds] { encodeMP4(frames, delays, file, width, height, seconds); };
    Support::Task<void> job = Support::inPool(std::move(encoding));
    co_await std::move(job);
}

} // namespace Rendering
