#pragma once

#include <QByteArray>

namespace HeraldTesting {

// Files that begin like the real formats; the service judges media by these leading bytes only.
inline QByteArray padded(QByteArray head, int size = 64)
{
    head.append(QByteArray(qMax(0, size - int(head.size())), '\x01'));
    return head;
}

inline QByteArray gifBytes() { return padded("GIF89a\x01\x00\x01\x00"); }
inline QByteArray pngBytes() { return padded("\x89PNG\r\n\x1a\n"); }
inline QByteArray jpegBytes() { return padded("\xff\xd8\xff\xe0"); }
inline QByteArray webpBytes() { return padded(QByteArray("RIFF\x30\x00\x00\x00WEBPVP8 ", 16)); }
inline QByteArray mp4Bytes() { return padded(QByteArray("\x00\x00\x00\x18" "ftypisom", 12)); }

} // namespace HeraldTesting
