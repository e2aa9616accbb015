#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>

// Small media made and read back by the rendering tests with FFmpeg and giflib.
namespace MediaFixtures {

// A picture of one colour.
QImage solid(QSize size, QColor color);

// A GIF of solid frames, one colour per frame, each shown for its delay in hundredths of a second.
QByteArray gifBytes(QSize size, const QList<QColor>& colors, const QList<int>& centiseconds);

// One audio track of a fixture: a sine tone.
struct Tone {
    double hertz = 440;
    double amplitude = 0.5;
    double seconds = 1;
    // Silence before the tone starts, within `seconds`.
    double silentFor = 0;
    // Marked as a track to play.
    bool enabled = true;
};

struct VideoRecipe {
    // The size of the stored frames.
    QSize stored{320, 240};
    int framesPerSecond = 30;
    double seconds = 1;
    // Converted with and tagged as BT.709 in limited range, as phones write; else untagged BT.601.
    bool bt709 = false;
    // Turned 90 degrees clockwise for display (the matrix phones write for portrait videos).
    bool portrait = false;
    // Multiplies that matrix, as a damaged or hostile file may.
    int portraitScale = 1;
    QList<Tone> audio;
    // Draws stored frame `index` (default: left half red, right half green).
    std::function<QImage(int index, QSize size)> draw;
};

// Writes an H.264 MP4 with AAC tone tracks.
void writeVideo(const QString& path, const VideoRecipe& recipe);

// Writes a sound file (AAC in an MPEG-4 container) of one tone.
void writeSound(const QString& path, const Tone& tone);

// One stretch of a sound whose format changes midway.
struct SoundPart {
    int sampleRate = 48000;
    int channels = 2;
    Tone tone;
};

// Writes an MPEG audio file (layer II frames, one after another) whose parts may differ in channel layout and
// sample rate, as MP3 files cut together from several sources do.
void writeSwitchingSound(const QString& path, const QList<SoundPart>& parts);

struct Track {
    QString codec;
    bool isVideo = false;
    bool isAudio = false;
    bool enabled = false;
    // Video only.
    QSize size;
    bool hasDisplayMatrix = false;
    int packets = 0;
    // Seconds of the track's packets.
    double duration = 0;
};

struct Probe {
    double duration = 0;
    QList<Track> tracks;
    // "moov" before "mdat": playable while downloading.
    bool indexFirst = false;

    QList<Track> videoTracks() const;
    QList<Track> audioTracks() const;
};

Probe probe(const QString& path);

// The decoded frames of the first video track that start within [from, to) seconds, stored orientation.
QList<QImage> videoFrames(const QString& path, double from = 0, double to = 1e9);

// The root mean square of the first audio track's samples (channels averaged) within [from, to) seconds.
double audioLevel(const QString& path, double from, double to);

} // namespace MediaFixtures
