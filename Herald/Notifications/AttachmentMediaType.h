#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>

namespace Herald {

// The media a notification can show, told apart by the file's leading bytes, never by its name.
enum class AttachmentMediaType { gif, png, jpeg, webp, mp4 };

QString text(AttachmentMediaType type);

// Whether a file name extension (without the dot, any letter case) names this type: "jpg" and "jpeg" both
// name JPEG.
bool hasExtensionOf(AttachmentMediaType type, const QString& extension);

// How many leading bytes `sniffMediaType` needs to decide.
inline constexpr qsizetype mediaSniffLength = 12;

// Reads the signature at the start of a file: GIF87a/GIF89a, the PNG signature, a JPEG start-of-image
// marker, a RIFF container of WebP, or an ISO media file whose major brand is an MP4 one.
std::optional<AttachmentMediaType> sniffMediaType(QByteArrayView head);

} // namespace Herald
