#include "Rendering/Video/MediaInput.h"

#include "Rendering/RenderingError.h"

#include <QFileInfo>
#include <QUrl>
#include <cmath>
#include <mutex>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/log.h>
}

namespace Rendering {

void quietMediaLibrary()
{
    // The library would print its progress and warnings on the console; the app prints nothing of the kind.
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

MediaInput::MediaInput(const QString& path) : m_path(path)
{
    quietMediaLibrary();
    // The "file:" prefix keeps a name holding a colon from being taken for another protocol.
    const QByteArray url = "file:" + QFileInfo(path).absoluteFilePath().toUtf8();
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", demuxers, 0);
    const int opened = avformat_open_input(&m_context, url.constData(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) {
        m_context = nullptr;
        throw RenderingError::cannotRead(QUrl::fromLocalFile(path));
    }
    if (avformat_find_stream_info(m_context, nullptr) < 0) {
        avformat_close_input(&m_context);
        throw RenderingError::cannotRead(QUrl::fromLocalFile(path));
    }
}

MediaInput::~MediaInput()
{
    avformat_close_input(&m_context);
}

AVStream* MediaInput::stream(int index) const
{
    if (index < 0 || unsigned(index) >= m_context->nb_streams)
        return nullptr;
    return m_context->streams[index];
}

int MediaInput::firstVideoStream() const
{
    for (unsigned i = 0; i < m_context->nb_streams; ++i) {
        const AVStream* stream = m_context->streams[i];
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            return int(i);
    }
    return -1;
}

QList<int> MediaInput::audioStreams() const
{
    QList<int> found;
    for (unsigned i = 0; i < m_context->nb_streams; ++i)
        if (m_context->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            found.append(int(i));
    return found;
}

bool MediaInput::isEnabled(int index) const
{
    // The movie demuxer marks tracks whose header says "enabled" as default tracks.
    const AVStream* track = stream(index);
    return track && (track->disposition & AV_DISPOSITION_DEFAULT);
}

double MediaInput::duration() const
{
    if (m_context->duration != AV_NOPTS_VALUE && m_context->duration > 0)
        return double(m_context->duration) / AV_TIME_BASE;
    double longest = 0;
    for (unsigned i = 0; i < m_context->nb_streams; ++i) {
        const AVStream* stream = m_context->streams[i];
        if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
            longest = std::max(longest, double(stream->duration) * av_q2d(stream->time_base));
    }
    return longest;
}

void MediaInput::keepOnly(QList<int> indexes)
{
    for (unsigned i = 0; i < m_context->nb_streams; ++i)
        m_context->streams[i]->discard = indexes.contains(int(i)) ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
}

AVRational trackTimeBase(const AVStream* stream)
{
    return stream->time_base.num > 0 && stream->time_base.den > 0 ? stream->time_base : AVRational{1, 600};
}

int64_t trackStartTime(const AVStream* stream)
{
    return stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
}

QString mediaErrorText(int code, const char* fallback)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    if (av_strerror(code, text, sizeof text) == 0 && text[0])
        return QString::fromUtf8(text);
    return QString::fromLatin1(fallback);
}

QTransform displayTransform(const AVStream* stream)
{
    if (!stream)
        return {};
    size_t size = 0;
    const uint8_t* data = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (!data || size < 9 * sizeof(int32_t))
        return {};
    const auto* matrix = reinterpret_cast<const int32_t*>(data);
    // 16.16 fixed point; a point (x, y) goes to (a x + c y, b x + d y), which is QTransform's convention.
    const double a = matrix[0] / 65536.0;
    const double b = matrix[1] / 65536.0;
    const double c = matrix[3] / 65536.0;
    const double d = matrix[4] / 65536.0;
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c) || !std::isfinite(d) || a * d - b * c == 0)
        return {};
    // Only the turn and the mirroring: a file's scaling or shearing would ask for pictures of any size. The
    // turn is the first column's direction; the second column is at a right angle to it, on the side the
    // determinant's sign gives.
    const double length = std::hypot(a, b);
    if (!(length > 0))
        return {};
    const double cosine = a / length;
    const double sine = b / length;
    const bool mirrored = a * d - b * c < 0;
    return mirrored ? QTransform(cosine, sine, sine, -cosine, 0, 0) : QTransform(cosine, sine, -sine, cosine, 0, 0);
}

} // namespace Rendering
