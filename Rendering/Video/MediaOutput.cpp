/*
 * Writes an MPEG-4 file through libavformat. The constructor makes the muxer context, callers add
 * their streams, begin opens the file and writes the header, write passes packets on for
 * interleaving, and finish writes the trailer. Every failure goes through fail, which throws
 * cannotEncode. The destructor closes the file if it was opened and frees the context, whether or
 * not finish ran.
 */
#include "Rendering/Video/MediaOutput.h"

#include "Rendering/RenderingError.h"
#include "Rendering/Video/MediaInput.h"

#include <QFile>

extern "C" {
#include <libavformat/avformat.h>
}

namespace Rendering {

MediaOutput::MediaOutput(const QString& path, QString fallback) : m_path(path), m_fallback(std::move(fallback))
{
    quietMediaLibrary();
    QFile::remove(path);
    // The muxer re-opens the file by this name to move the index to the front.
    const QByteArray file = "file:" + QFile::encodeName(path);
    // The "mp4" muxer is named outright, so the format does not depend on the path's extension.
    const int error = avformat_alloc_output_context2(&m_context, nullptr, "mp4", file.constData());
    // With a non-negative code but no context, fail throws the fallback text alone.
    if (error < 0 || !m_context)
        fail(error);
}

MediaOutput::~MediaOutput()
{
    if (!m_context)
        return;
    // pb is opened only in begin; before that it is null and there is nothing to close.
    if (m_context->pb)
        avio_closep(&m_context->pb);
    avformat_free_context(m_context);
}

bool MediaOutput::needsGlobalHeader() const
{
    return m_context->oformat->flags & AVFMT_GLOBALHEADER;
}

AVStream* MediaOutput::addStream()
{
    AVStream* stream = avformat_new_stream(m_context, nullptr);
    if (!stream)
        fail(AVERROR(ENOMEM));
    return stream;
}

void MediaOutput::begin()
{
    // Only the path the caller chose is opened, through the file protocol.
    int error = avio_open(&m_context->pb, m_context->url, AVIO_FLAG_WRITE);
    if (error < 0)
        fail(error);
    AVDictionary* options = nullptr;
    av_dict_set(&options, "movflags", "+faststart", 0);
    error = avformat_write_header(m_context, &options);
    av_dict_free(&options);
    if (error < 0)
        fail(error);
    m_begun = true;
}

void MediaOutput::write(AVPacket* packet)
{
    const int error = av_interleaved_write_frame(m_context, packet);
    if (error < 0)
        fail(error);
}

void MediaOutput::finish()
{
    const int error = av_write_trailer(m_context);
    if (error < 0)
        fail(error);
}

void MediaOutput::fail(int code) const
{
    // A negative code is looked up among FFmpeg's texts, with the fallback as default. A zero or
    // positive code, as from a missing context, gives the fallback itself.
    throw RenderingError::cannotEncode(code < 0 ? mediaErrorText(code, m_fallback.toUtf8().constData()) : m_fallback);
}

} // namespace Rendering
