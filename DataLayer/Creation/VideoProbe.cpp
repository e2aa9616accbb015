#include "DataLayer/Creation/MediaProbe.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/error.h>
}

#include <QFileInfo>
#include <cmath>
#include <limits>

namespace DataLayer::MediaProbe {

namespace {

// The movie and sound containers the platform's media loader reads; no playlists, no network.
constexpr const char* demuxerWhitelist = "mov,mp3,wav,aac";

QString ffmpegError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

struct InputCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};

} // namespace

Video measureVideo(const QString& path)
{
    Video result;
    // The "file:" prefix keeps a name holding a colon from being read as another protocol.
    const QByteArray url = "file:" + QFileInfo(path).absoluteFilePath().toUtf8();
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", demuxerWhitelist, 0);
    AVFormatContext* raw = nullptr;
    const int opened = avformat_open_input(&raw, url.constData(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) {
        result.failure = ffmpegError(opened);
        return result;
    }
    std::unique_ptr<AVFormatContext, InputCloser> input(raw);

    const auto firstVideoTrack = [&]() -> const AVStream* {
        for (unsigned i = 0; i < input->nb_streams; ++i) {
            const AVStream* stream = input->streams[i];
            // Cover art of a sound file is a picture, not a video track.
            if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
                return stream;
        }
        return nullptr;
    };
    const AVStream* track = firstVideoTrack();
    // Some containers leave the frame size to the stream itself; only then is the stream looked into.
    if (!track || track->codecpar->width <= 0 || track->codecpar->height <= 0) {
        if (const int found = avformat_find_stream_info(input.get(), nullptr); found < 0) {
            result.failure = ffmpegError(found);
            return result;
        }
        track = firstVideoTrack();
    }
    if (!track) {
        result.outcome = Video::Outcome::noVideoTrack;
        return result;
    }

    double width = track->codecpar->width;
    double height = track->codecpar->height;
    size_t matrixSize = 0;
    const uint8_t* matrixData = av_stream_get_side_data(track, AV_PKT_DATA_DISPLAYMATRIX, &matrixSize);
    if (matrixData && matrixSize >= 9 * sizeof(int32_t)) {
        const auto* matrix = reinterpret_cast<const int32_t*>(matrixData);
        // 16.16 fixed point; a point (x, y) maps to (a x + c y, b x + d y). The bounding box of the
        // transformed frame is what the frame occupies once turned.
        const double a = matrix[0] / 65536.0;
        const double b = matrix[1] / 65536.0;
        const double c = matrix[3] / 65536.0;
        const double d = matrix[4] / 65536.0;
        const double turnedWidth = std::abs(a) * width + std::abs(c) * height;
        const double turnedHeight = std::abs(b) * width + std::abs(d) * height;
        width = turnedWidth;
        height = turnedHeight;
    }
    constexpr double largest = double(std::numeric_limits<int>::max());
    if (!std::isfinite(width) || !std::isfinite(height) || width > largest || height > largest) {
        result.failure = QStringLiteral("The video's size cannot be measured");
        return result;
    }
    result.outcome = Video::Outcome::measured;
    result.pixelSize = Domain::PixelSize{qint64(std::trunc(width)), qint64(std::trunc(height))};
    return result;
}

} // namespace DataLayer::MediaProbe
