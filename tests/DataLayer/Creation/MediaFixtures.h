#pragma once

#include <QByteArray>
#include <QString>

// Small media files made by the tests themselves.
namespace MediaFixtures {

// A JPEG of the given size carrying an EXIF orientation tag (1 to 8), or none when 0.
QByteArray jpeg(int width, int height, int exifOrientation = 0);
// A 1×1 GIF with `frames` frames.
QByteArray gif(int frames);
QByteArray png(int width, int height);

// An MPEG-4 movie of two frames whose display matrix turns it by `rotationDegrees` (0, 90, 180, 270).
// Returns false when FFmpeg could not write it.
bool writeVideo(const QString& path, int width, int height, int rotationDegrees);
// A movie container holding one sound track and no video.
bool writeSoundOnly(const QString& path);

} // namespace MediaFixtures
