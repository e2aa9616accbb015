#pragma once

#include <QList>
#include <QString>
#include <QTransform>

struct AVFormatContext;
struct AVStream;

extern "C" {
#include <libavutil/rational.h>
}

namespace Rendering {

// A local media file opened for reading with FFmpeg. Only the file protocol and the movie and sound containers
// the app makes and imports are accepted (no playlists, no network, nothing named by the file itself).
class MediaInput {
public:
    // The containers read: QuickTime/MPEG-4 (also .m4a), MP3, WAV, ADTS AAC, AIFF and Core Audio files.
    static constexpr const char* demuxers = "mov,mp3,wav,aac,aiff,caf";

    // Throws RenderingError::cannotRead with the file's URL when it cannot be opened as media.
    explicit MediaInput(const QString& path);
    ~MediaInput();
    MediaInput(const MediaInput&) = delete;
    MediaInput& operator=(const MediaInput&) = delete;

    AVFormatContext* context() const { return m_context; }
    AVStream* stream(int index) const;
    const QString& path() const { return m_path; }

    // The first video track (cover art of a sound file is no video track); -1 when there is none.
    int firstVideoStream() const;
    // The audio tracks in file order.
    QList<int> audioStreams() const;
    // Whether a track is enabled, that is marked to be played.
    bool isEnabled(int index) const;
    // The length of the whole file in seconds (the longest track); 0 when unknown.
    double duration() const;
    // Reads packets of the given track only; the others are skipped without being read further.
    void keepOnly(QList<int> indexes);

private:
    QString m_path;
    AVFormatContext* m_context = nullptr;
};

// Keeps FFmpeg from printing on the console, once per process.
void quietMediaLibrary();

// The unit of a track's times, or 1/600 s when the file gives none.
AVRational trackTimeBase(const AVStream* stream);
// When a track's first frame is shown, in its time base; 0 when unknown.
int64_t trackStartTime(const AVStream* stream);

// FFmpeg's text for an error code, or `fallback` when it has none.
QString mediaErrorText(int code, const char* fallback);

// The turn (and mirroring) a video track's display matrix asks for, as a transform of pixel coordinates with y
// pointing down, without translation, scaling or shearing; identity without a matrix.
QTransform displayTransform(const AVStream* stream);

} // namespace Rendering
