/*
 * Decodes a video's first video stream just until one frame comes out, turns that frame upright by
 * the stream's display matrix at its turned size, and returns it or writes it as a JPEG.
 */
#include "Rendering/Video/VideoPreview.h"

#include "Rendering/Export/JpegWriter.h"
#include "Rendering/RenderingError.h"
#include "Rendering/Video/MediaInput.h"
#include "Rendering/Video/VideoTracks.h"

#include <QUrl>
#include <memory>

extern "C" {
#include <libavformat/avformat.h>
}

namespace Rendering {

QImage firstVideoFrame(const QString& video)
{
    MediaInput input(video);
    const int index = input.firstVideoStream();
    if (index < 0)
        throw RenderingError::noVideoTrack();
    input.keepOnly({index});
    const AVStream* stream = input.stream(index);
    const QTransform turn = displayTransform(stream);
    VideoDecoder decoder(stream);
    QImage first;
    // Only the first frame is kept; later frames from the same packet are ignored. The size is the
    // stored size after the turn, so a 1920x1080 frame with a quarter turn becomes 1080x1920 and
    // is not otherwise scaled.
    const auto take = [&](const AVFrame& frame) {
        if (first.isNull())
            first = decoder.picture(frame, turn, turnedSize(QSize(frame.width, frame.height), turn));
    };
    AVPacket* packet = av_packet_alloc();
    if (!packet)
        throw RenderingError::cannotEncode(QStringLiteral("video preview"));
    const std::unique_ptr<AVPacket, void (*)(AVPacket*)> owned(packet, [](AVPacket* p) { av_packet_free(&p); });
    // Reading stops as soon as a picture exists; packets of other streams are passed over.
    while (first.isNull() && av_read_frame(input.context(), packet) >= 0) {
        if (packet->stream_index == index)
            decoder.decode(packet, take);
        av_packet_unref(packet);
    }
    // A decoder that holds frames back gives them up only when drained, so a very short file still
    // yields its picture.
    if (first.isNull())
        decoder.decode(nullptr, take);
    if (first.isNull())
        throw RenderingError::cannotEncode(QStringLiteral("video preview"));
    return first;
}

void writeVideoPreview(const QString& video, const QString& output)
{
    writeJPEG(firstVideoFrame(video), QUrl::fromLocalFile(output), 0.9);
}

} // namespace Rendering
