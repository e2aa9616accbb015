#pragma once

#include <QString>

struct AVFormatContext;
struct AVPacket;
struct AVStream;

namespace Rendering {

// An MPEG-4 file being written with FFmpeg, laid out for network playback (index first). Any file at the path
// is deleted first (a failure to delete is ignored). Failures throw RenderingError::cannotEncode with FFmpeg's
// text, or `fallback` when it has none.
class MediaOutput {
public:
    MediaOutput(const QString& path, QString fallback);
    ~MediaOutput();
    MediaOutput(const MediaOutput&) = delete;
    MediaOutput& operator=(const MediaOutput&) = delete;

    AVFormatContext* context() const { return m_context; }
    // Whether encoders must put their parameter sets in the stream header.
    bool needsGlobalHeader() const;

    AVStream* addStream();
    // Opens the file and writes the header; every stream must be added by then.
    void begin();
    // Writes one packet (its stream index and times in that stream's time base), interleaving the streams.
    void write(AVPacket* packet);
    void finish();

    [[noreturn]] void fail(int code) const;

private:
    QString m_path;
    QString m_fallback;
    AVFormatContext* m_context = nullptr;
    bool m_begun = false;
};

} // namespace Rendering
