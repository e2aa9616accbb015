/*
 * Connects FFmpeg frames and Qt pictures for the video renderer. VideoDecoder feeds one stream's
 * packets through libavcodec and hands frames to a callback, then converts a frame into an upright
 * RGB32 QImage with swscale, using the coefficients and range the frame's tags imply. H264Track
 * encodes with libx264 either QImages, converted into limited-range BT.709 yuv420p, or decoded
 * frames that are already in that form, and writes packets to a MediaOutput with each frame's
 * caller-given duration restored. isH264Picture decides which of the two write paths a frame may
 * take, by the same colour rules the decoder reads with.
 */
#include "Rendering/Video/VideoTracks.h"

#include "Rendering/RenderingError.h"
#include "Rendering/Video/MediaInput.h"
#include "Rendering/Video/MediaOutput.h"

#include <cmath>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace Rendering {

namespace {

// Bytes swscale may write past the end of a line of its output.
constexpr int swscaleOverrun = 256;

// Both BT.470BG and SMPTE 170M use the BT.601 matrix, and both BT.2020 variants share one table.
const int* sourceCoefficients(const AVFrame& frame)
{
    switch (frame.colorspace) {
    case AVCOL_SPC_BT709:
        return sws_getCoefficients(SWS_CS_ITU709);
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M:
        return sws_getCoefficients(SWS_CS_ITU601);
    case AVCOL_SPC_SMPTE240M:
        return sws_getCoefficients(SWS_CS_SMPTE240M);
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
        return sws_getCoefficients(SWS_CS_BT2020);
    default:
        // Untagged video: high definition is taken for BT.709, the rest for BT.601, as players do.
        return sws_getCoefficients(frame.height >= 720 ? SWS_CS_ITU709 : SWS_CS_ITU601);
    }
}

// The "J" pixel formats imply full range even when the range tag is missing; any other untagged
// frame counts as limited.
bool isFullRange(const AVFrame& frame)
{
    if (frame.color_range == AVCOL_RANGE_JPEG)
        return true;
    switch (frame.format) {
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVJ444P:
        return true;
    default:
        return false;
    }
}

// A display transform that only turns by quarter turns and mirrors, with its entries made exact.
std::optional<QTransform> quarterTurn(const QTransform& turn)
{
    // Each entry is snapped to -1, 0 or 1 within 1e-3, so 0.99999 becomes 1, while a 45 degree
    // turn's 0.7071 makes the turn inexact.
    const auto exact = [](double value) -> std::optional<double> {
        for (double whole : {-1.0, 0.0, 1.0})
            if (std::abs(value - whole) < 1e-3)
                return whole;
        return std::nullopt;
    };
    const auto a = exact(turn.m11()), b = exact(turn.m12()), c = exact(turn.m21()), d = exact(turn.m22());
    // With entries in {-1, 0, 1}, a determinant of ±1 leaves only quarter turns and mirrors; a
    // matrix such as [1 1; 0 0] or all zeros is refused.
    if (!a || !b || !c || !d || std::abs(*a * *d - *b * *c) != 1)
        return std::nullopt;
    // Translation is dropped because QImage::transformed places its result at the origin anyway.
    return QTransform(*a, *b, *c, *d, 0, 0);
}

} // namespace

// The coefficients are compared as the tables swscale returns, so any tag that sourceCoefficients
// maps to BT.709 qualifies, including an untagged frame 720 or more rows tall.
bool isH264Picture(const AVFrame& frame, QSize size)
{
    return frame.format == AV_PIX_FMT_YUV420P && frame.width == size.width() && frame.height == size.height() &&
           !isFullRange(frame) && sourceCoefficients(frame) == sws_getCoefficients(SWS_CS_ITU709);
}

// The turned rectangle's bounds give the size, e.g. 1920x1080 under a quarter turn gives
// 1080x1920; rounding and the minimum of 1 keep a degenerate transform from yielding an empty
// size.
QSize turnedSize(QSize stored, const QTransform& turn)
{
    const QRectF box = turn.mapRect(QRectF(QPointF(0, 0), QSizeF(stored)));
    return QSize(std::max(1, int(std::lround(box.width()))), std::max(1, int(std::lround(box.height()))));
}

VideoDecoder::VideoDecoder(const AVStream* stream)
{
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    m_codec = decoder ? avcodec_alloc_context3(decoder) : nullptr;
    m_frame = av_frame_alloc();
    // The destructor does not run when the constructor throws, so partial allocations are freed
    // here; the free calls accept null pointers.
    if (!m_codec || !m_frame || avcodec_parameters_to_context(m_codec, stream->codecpar) < 0) {
        avcodec_free_context(&m_codec);
        av_frame_free(&m_frame);
        throw RenderingError::cannotEncode(QStringLiteral("video decoder"));
    }
    // The decoder reads packet times in the stream's own time base; a thread count of 0 lets
    // libavcodec choose.
    m_codec->pkt_timebase = stream->time_base;
    m_codec->thread_count = 0;
    const int opened = avcodec_open2(m_codec, decoder, nullptr);
    if (opened < 0) {
        avcodec_free_context(&m_codec);
        av_frame_free(&m_frame);
        throw RenderingError::cannotEncode(mediaErrorText(opened, "video decoder"));
    }
}

VideoDecoder::~VideoDecoder()
{
    sws_freeContext(m_scaler);
    av_frame_free(&m_frame);
    avcodec_free_context(&m_codec);
}

void VideoDecoder::decode(const AVPacket* packet, const std::function<void(const AVFrame&)>& take)
{
    for (;;) {
        const int sent = avcodec_send_packet(m_codec, packet);
        // A send error other than EAGAIN drops the packet: the frames already waiting are still
        // taken before returning.
        bool again = sent == AVERROR(EAGAIN);
        for (;;) {
            const int received = avcodec_receive_frame(m_codec, m_frame);
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
                break;
            if (received < 0)
                throw RenderingError::cannotEncode(mediaErrorText(received, "video decoder"));
            // The frame is unreferenced right after `take` returns, so a callback must copy
            // whatever it keeps.
            take(*m_frame);
            av_frame_unref(m_frame);
        }
        // The decoder wanted its output taken before this packet; it has been, so the packet goes in now.
        if (!again)
            return;
    }
}

int64_t VideoDecoder::presentationTime(const AVFrame& frame, std::optional<int64_t> previous, int64_t start)
{
    if (frame.best_effort_timestamp != AV_NOPTS_VALUE)
        return frame.best_effort_timestamp;
    // Without a timestamp, stepping one tick keeps times rising: after 3000 comes 3001.
    return previous ? *previous + 1 : start;
}

QImage VideoDecoder::picture(const AVFrame& frame, const QTransform& turn, QSize upright)
{
    const auto scaled = [&](QSize size) {
        m_scaler = sws_getCachedContext(m_scaler, frame.width, frame.height, AVPixelFormat(frame.format),
                                        size.width(), size.height(), AV_PIX_FMT_RGB32, SWS_BICUBIC, nullptr, nullptr,
                                        nullptr);
        // swscale's vector code may write a little past the end of a line; spare rows below the picture take
        // what passes the last one, and the picture is copied out of them. The buffer is reused frame to frame.
        const int spareRows = swscaleOverrun / (size.width() * 4) + 1;
        // A 1080-wide picture has 4320 bytes per row, so 256 / 4320 = 0 and one spare row is
        // added; a 32-wide picture (128 bytes per row) gets 256 / 128 + 1 = 3.
        const QSize padded(size.width(), size.height() + spareRows);
        if (m_scaled.size() != padded)
            m_scaled = QImage(padded, QImage::Format_RGB32);
        QImage& image = m_scaled;
        if (!m_scaler || image.isNull())
            throw RenderingError::cannotDraw();
        const int* table = sws_getCoefficients(SWS_CS_DEFAULT);
        // The output is full-range RGB; brightness 0 and contrast and saturation of 1 << 16 (1.0
        // in 16.16 fixed point) leave the colours as they are.
        sws_setColorspaceDetails(m_scaler, sourceCoefficients(frame), isFullRange(frame) ? 1 : 0, table, 1, 0,
                                 1 << 16, 1 << 16);
        uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
        const int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
        sws_scale(m_scaler, frame.data, frame.linesize, 0, frame.height, planes, strides);
        // The copy owns its pixels, since the next frame overwrites the reused buffer.
        return image.copy(0, 0, size.width(), size.height());
    };
    if (const std::optional<QTransform> exact = quarterTurn(turn)) {
        // Scaled first, at the size it has before the turn, which is then exact and cheap.
        const bool swaps = exact->m12() != 0;
        QImage image = scaled(swaps ? upright.transposed() : upright);
        return exact->isIdentity() ? image : image.transformed(*exact);
    }
    // Any other turn is applied at full size and then stretched to `upright`, with the result
    // converted back to the same format the quarter-turn path returns.
    return scaled(QSize(frame.width, frame.height))
        .transformed(turn, Qt::SmoothTransformation)
        .scaled(upright, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB32);
}

H264Track::H264Track(MediaOutput& output, QSize size, AVRational timeBase, AVRational frameRate,
                     const H264Settings& settings)
    : m_output(output)
{
    const AVCodec* encoder = avcodec_find_encoder_by_name("libx264");
    if (!encoder)
        throw RenderingError::cannotEncode(QStringLiteral("video encoder"));
    m_stream = output.addStream();
    m_codec = avcodec_alloc_context3(encoder);
    m_frame = av_frame_alloc();
    m_lent = av_frame_alloc();
    m_packet = av_packet_alloc();
    if (!m_codec || !m_frame || !m_lent || !m_packet) {
        release();
        throw RenderingError::cannotEncode(QStringLiteral("video encoder"));
    }
    m_codec->width = size.width();
    m_codec->height = size.height();
    m_codec->pix_fmt = AV_PIX_FMT_YUV420P;
    m_codec->time_base = timeBase;
    if (frameRate.num > 0 && frameRate.den > 0)
        m_codec->framerate = frameRate;
    m_codec->color_primaries = AVCOL_PRI_BT709;
    m_codec->color_trc = AVCOL_TRC_BT709;
    m_codec->colorspace = AVCOL_SPC_BT709;
    m_codec->color_range = AVCOL_RANGE_MPEG;
    m_codec->profile = FF_PROFILE_H264_HIGH;
    // Containers that want the codec headers up front need them in extradata, which this flag asks
    // for, and it must be set before the encoder opens.
    if (output.needsGlobalHeader())
        m_codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(m_codec->priv_data, "profile", "high", 0);
    // With a bit rate the encoder aims at an average; otherwise constant quality at `crf` is used.
    av_opt_set(m_codec->priv_data, "preset", settings.preset, 0);
    if (settings.bitRate)
        m_codec->bit_rate = *settings.bitRate;
    else
        av_opt_set_int(m_codec->priv_data, "crf", settings.crf, 0);
    if (settings.keyFrameInterval)
        m_codec->gop_size = *settings.keyFrameInterval;
    int error = avcodec_open2(m_codec, encoder, nullptr);
    // Parameters are copied after opening so the stream gets the encoder's extradata.
    if (error >= 0)
        error = avcodec_parameters_from_context(m_stream->codecpar, m_codec);
    // The reusable frame carries the encoder's format, size and colour tags, so every QImage
    // converted into it is tagged the same way.
    if (error >= 0) {
        m_frame->format = m_codec->pix_fmt;
        m_frame->width = m_codec->width;
        m_frame->height = m_codec->height;
        m_frame->color_primaries = m_codec->color_primaries;
        m_frame->color_trc = m_codec->color_trc;
        m_frame->colorspace = m_codec->colorspace;
        m_frame->color_range = m_codec->color_range;
        error = av_frame_get_buffer(m_frame, 0);
    }
    if (error < 0) {
        const QString text = mediaErrorText(error, "video encoder");
        release();
        throw RenderingError::cannotEncode(text);
    }
    // The muxer may change the stream's time base when the output begins; send rescales each
    // packet into whatever it ends up being.
    m_stream->time_base = timeBase;
    if (frameRate.num > 0 && frameRate.den > 0)
        m_stream->avg_frame_rate = frameRate;
}

H264Track::~H264Track()
{
    release();
}

void H264Track::release()
{
    // Pointers are left null, so release may run again without harm.
    sws_freeContext(std::exchange(m_scaler, nullptr));
    av_packet_free(&m_packet);
    av_frame_free(&m_frame);
    av_frame_free(&m_lent);
    avcodec_free_context(&m_codec);
}

void H264Track::write(const QImage& picture, int64_t pts, int64_t duration)
{
    const QImage rgb = picture.format() == QImage::Format_RGB32 ? picture
                                                                : picture.convertToFormat(QImage::Format_RGB32);
    m_scaler = sws_getCachedContext(m_scaler, rgb.width(), rgb.height(), AV_PIX_FMT_RGB32, m_codec->width,
                                    m_codec->height, AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr);
    // The encoder may still hold a reference to the frame's buffer, so the buffer is made writable
    // (copied if it is shared) before being overwritten.
    if (rgb.isNull() || !m_scaler || av_frame_make_writable(m_frame) < 0)
        throw RenderingError::cannotEncode(QStringLiteral("pixel buffer"));
    // The input RGB is read as full range and written as limited-range BT.709, matching the tags
    // on m_frame.
    sws_setColorspaceDetails(m_scaler, sws_getCoefficients(SWS_CS_DEFAULT), 1, sws_getCoefficients(SWS_CS_ITU709), 0,
                             0, 1 << 16, 1 << 16);
    const uint8_t* source[4] = {rgb.constBits(), nullptr, nullptr, nullptr};
    const int strides[4] = {int(rgb.bytesPerLine()), 0, 0, 0};
    sws_scale(m_scaler, source, strides, 0, rgb.height(), m_frame->data, m_frame->linesize);
    m_frame->pts = pts;
    // The encoder reorders and delays frames, so the duration is kept by pts and found again when
    // the matching packet comes out.
    m_durations[pts] = duration;
    send(m_frame);
}

void H264Track::write(const AVFrame& picture, int64_t pts, int64_t duration)
{
    // The frame is referenced, not copied; the deleter unreferences m_lent even if sending throws.
    if (!isH264Picture(picture, QSize(m_codec->width, m_codec->height)) || av_frame_ref(m_lent, &picture) < 0)
        throw RenderingError::cannotEncode(QStringLiteral("pixel buffer"));
    m_lent->pts = pts;
    m_durations[pts] = duration;
    // The encoder holds its own reference to what it still needs.
    const std::unique_ptr<AVFrame, void (*)(AVFrame*)> lent(m_lent, av_frame_unref);
    send(m_lent);
}

void H264Track::send(AVFrame* frame)
{
    // A null frame starts draining; sending a frame after that fails and throws.
    int error = avcodec_send_frame(m_codec, frame);
    if (error < 0)
        throw RenderingError::cannotEncode(mediaErrorText(error, "video encoder"));
    for (;;) {
        error = avcodec_receive_packet(m_codec, m_packet);
        // EAGAIN means more input is needed, EOF that draining is complete.
        if (error == AVERROR(EAGAIN) || error == AVERROR_EOF)
            return;
        if (error < 0)
            throw RenderingError::cannotEncode(mediaErrorText(error, "video encoder"));
        // A frame written at pts 3003 with duration 1001 gives its packet that duration whenever
        // the packet emerges; erasing the entry keeps the map down to frames still inside the
        // encoder.
        if (const auto known = m_durations.find(m_packet->pts); known != m_durations.end()) {
            m_packet->duration = known->second;
            m_durations.erase(known);
        }
        // Packets are made in the codec's time base and written in the stream's, which the muxer
        // may have changed.
        av_packet_rescale_ts(m_packet, m_codec->time_base, m_stream->time_base);
        m_packet->stream_index = m_stream->index;
        m_output.write(m_packet);
    }
}

void H264Track::finish()
{
    // Drains every packet still inside the encoder; no frame can be written after this.
    send(nullptr);
}

} // namespace Rendering
