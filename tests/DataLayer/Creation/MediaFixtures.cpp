/*
 * Builds small media files for tests: JPEG with an optional Exif orientation, GIF with a chosen
 * frame count, PNG, an MPEG-4 video in a MOV container with optional rotation, and a MOV holding
 * only AAC sound. Image data is built in memory, while the two container writers go through a
 * Muxer that owns the FFmpeg format context, encoder context and output file. The writers call
 * open, set up the encoder, call start, send frames through drain, flush with a null frame, and
 * finally write the trailer. Each step returns false on failure, and the Muxer destructor frees
 * whatever was allocated.
 */
#include "DataLayer/Creation/MediaFixtures.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
}

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

namespace MediaFixtures {

QByteArray jpeg(int width, int height, int exifOrientation)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    // Low quality keeps the fixture small; the content is one flat colour.
    writer.setQuality(10);
    writer.write(image);
    // Orientation 0 means no Exif segment is added.
    if (exifOrientation == 0)
        return bytes;
    // APP1 "Exif": a big-endian TIFF header and one IFD entry, Orientation (0x0112), SHORT, count 1.
    QByteArray exif("\xFF\xE1\x00\x22"
                    "Exif\x00\x00"
                    "MM\x00\x2A\x00\x00\x00\x08"
                    "\x00\x01"
                    "\x01\x12\x00\x03\x00\x00\x00\x01\x00\x00\x00\x00"
                    "\x00\x00\x00\x00",
                    36);
    // Sets the orientation value inside the one IFD entry, at the offset made by summing the
    // lengths of the fields before it.
    exif[4 + 6 + 8 + 2 + 9] = char(exifOrientation);
    // Inserts the segment right after the two-byte JPEG start-of-image marker, where the APP1
    // segment belongs.
    return bytes.left(2) + exif + bytes.mid(2);
}

QByteArray gif(int frames)
{
    QByteArray bytes("GIF89a\x01\x00\x01\x00\x80\x00\x00"
                     "\x00\x00\x00\xFF\xFF\xFF",
                     19);
    // With zero frames the result is just the header and the ';' trailer.
    for (int i = 0; i < frames; ++i) {
        bytes += QByteArray("\x21\xF9\x04\x00\x0A\x00\x00\x00", 8);                 // 0.1 s per frame
        bytes += QByteArray("\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10);         // 1×1 at 0,0
        bytes += QByteArray("\x02\x02\x44\x01\x00", 5);                             // one pixel, colour 0
    }
    bytes += ';';
    return bytes;
}

QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

namespace {

// Holds the FFmpeg objects for one output file. Fields start null, so the destructor can run after
// any failed step.
struct Muxer {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;

    ~Muxer()
    {
        avcodec_free_context(&codec);
        if (format) {
            // The output file is open only if start got as far as avio_open.
            if (format->pb)
                avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    // Sends a frame, or a null frame to flush the encoder, then writes every packet ready so far.
    // The loop keeps emptying the encoder after a failed write, but the failure is still reported.
    bool drain(AVFrame* frame)
    {
        if (avcodec_send_frame(codec, frame) < 0)
            return false;
        AVPacket* packet = av_packet_alloc();
        bool ok = true;
        while (avcodec_receive_packet(codec, packet) == 0) {
            // Packets carry encoder time-base stamps. The muxer may change the stream time base
            // when the header is written, so each packet is rescaled.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame(format, packet) < 0)
                ok = false;
        }
        av_packet_free(&packet);
        return ok;
    }

    bool open(const QString& path, const AVCodec* encoder)
    {
        // The context is allocated before the encoder is checked, so a missing encoder still
        // leaves something for the destructor to free.
        if (avformat_alloc_output_context2(&format, nullptr, "mov", path.toUtf8().constData()) < 0 || !encoder)
            return false;
        stream = avformat_new_stream(format, nullptr);
        codec = avcodec_alloc_context3(encoder);
        return stream && codec;
    }

    bool start()
    {
        // Containers that want codec headers up front need the encoder to emit them globally
        // rather than in-band.
        if (format->oformat->flags & AVFMT_GLOBALHEADER)
            codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(codec, nullptr, nullptr) < 0)
            return false;
        if (avcodec_parameters_from_context(stream->codecpar, codec) < 0)
            return false;
        // Set before the header is written, as the muxer's starting value.
        stream->time_base = codec->time_base;
        // The URL is the path given to avformat_alloc_output_context2 in open.
        if (avio_open(&format->pb, format->url, AVIO_FLAG_WRITE) < 0)
            return false;
        return avformat_write_header(format, nullptr) >= 0;
    }
};

} // namespace

bool writeVideo(const QString& path, int width, int height, int rotationDegrees)
{
    Muxer muxer;
    if (!muxer.open(path, avcodec_find_encoder(AV_CODEC_ID_MPEG4)))
        return false;
    muxer.codec->width = width;
    muxer.codec->height = height;
    muxer.codec->pix_fmt = AV_PIX_FMT_YUV420P;
    // Ten frames per second, so pts i means i tenths of a second.
    muxer.codec->time_base = AVRational{1, 10};
    if (rotationDegrees != 0) {
        auto* matrix = reinterpret_cast<int32_t*>(
            av_stream_new_side_data(muxer.stream, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t)));
        if (!matrix)
            return false;
        av_display_rotation_set(matrix, double(rotationDegrees));
    }
    if (!muxer.start())
        return false;

    AVFrame* frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = width;
    frame->height = height;
    bool ok = av_frame_get_buffer(frame, 0) >= 0;
    // Two frames with luma 40 and 80 and neutral chroma 128. Chroma planes have half the rows, so
    // height/2 lines are filled for them.
    for (int i = 0; ok && i < 2; ++i) {
        ok = av_frame_make_writable(frame) >= 0;
        for (int plane = 0; ok && plane < 3; ++plane)
            memset(frame->data[plane], plane == 0 ? 40 * (i + 1) : 128, size_t(frame->linesize[plane]) * (plane == 0 ? height : height / 2));
        frame->pts = i;
        ok = ok && muxer.drain(frame);
    }
    av_frame_free(&frame);
    // The null frame flushes the frames the encoder still holds before the trailer is written.
    ok = ok && muxer.drain(nullptr);
    return ok && av_write_trailer(muxer.format) >= 0;
}

bool writeSoundOnly(const QString& path)
{
    Muxer muxer;
    if (!muxer.open(path, avcodec_find_encoder(AV_CODEC_ID_AAC)))
        return false;
    muxer.codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
    muxer.codec->sample_rate = 44100;
    // Mono, so the planar float frame has a single plane, the one cleared below.
    av_channel_layout_default(&muxer.codec->ch_layout, 1);
    muxer.codec->bit_rate = 64000;
    muxer.codec->time_base = AVRational{1, 44100};
    if (!muxer.start())
        return false;

    AVFrame* frame = av_frame_alloc();
    frame->format = AV_SAMPLE_FMT_FLTP;
    // frame_size is set only once start has opened the encoder, which is why it is read after
    // start.
    frame->nb_samples = muxer.codec->frame_size;
    frame->sample_rate = 44100;
    av_channel_layout_copy(&frame->ch_layout, &muxer.codec->ch_layout);
    bool ok = av_frame_get_buffer(frame, 0) >= 0;
    for (int i = 0; ok && i < 4; ++i) {
        ok = av_frame_make_writable(frame) >= 0;
        if (ok)
            memset(frame->data[0], 0, sizeof(float) * size_t(frame->nb_samples));
        // pts counts samples: with frames of n samples the stamps run 0, n, 2n, 3n.
        frame->pts = qint64(i) * frame->nb_samples;
        ok = ok && muxer.drain(frame);
    }
    av_frame_free(&frame);
    ok = ok && muxer.drain(nullptr);
    return ok && av_write_trailer(muxer.format) >= 0;
}

} // namespace MediaFixtures
