#pragma once

#include <QByteArray>
#include <QtGlobal>

// Bodies in the HTTP content codings, made for tests.
namespace ContentCodings {

// A body in the "deflate" content coding (a zlib stream).
inline QByteArray deflated(const QByteArray& bytes)
{
    return qCompress(bytes).mid(4);
}

inline quint32 crc32Of(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFF;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

inline QByteArray littleEndian32(quint32 value)
{
    QByteArray bytes(4, 0);
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((value >> (8 * i)) & 0xFF);
    return bytes;
}

// A body in the "gzip" content coding: header, the bare deflate data, CRC-32 and length.
inline QByteArray gzipped(const QByteArray& bytes)
{
    const QByteArray zlib = deflated(bytes);
    return QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10) + zlib.mid(2, zlib.size() - 6)
        + littleEndian32(crc32Of(bytes)) + littleEndian32(quint32(bytes.size()));
}

} // namespace ContentCodings
