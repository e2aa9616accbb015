/*
 * Maps each media type to its lower-case name, checks file name extensions against that name, and
 * decides a type from a file's first bytes alone. The sniffer tests the fixed signatures in turn
 * and returns the first match. WebP and MP4 need all twelve bytes that mediaSniffLength asks for;
 * the other types need fewer.
 */
#include "Herald/Notifications/AttachmentMediaType.h"

#include <array>

namespace Herald {

QString text(AttachmentMediaType type)
{
    switch (type) {
    case AttachmentMediaType::gif:
        return QStringLiteral("gif");
    case AttachmentMediaType::png:
        return QStringLiteral("png");
    case AttachmentMediaType::jpeg:
        return QStringLiteral("jpeg");
    case AttachmentMediaType::webp:
        return QStringLiteral("webp");
    case AttachmentMediaType::mp4:
        return QStringLiteral("mp4");
    }
    // Reached only for a value outside the listed ones, and gives an empty string.
    return {};
}

bool hasExtensionOf(AttachmentMediaType type, const QString& extension)
{
    const QString lower = extension.toLower();
    if (type == AttachmentMediaType::jpeg)
        return lower == QLatin1String("jpg") || lower == QLatin1String("jpeg");
    // Every other type has one extension, its name: "PNG" lowers to "png" and matches png, while
    // "jpg" never matches png.
    return lower == text(type);
}

std::optional<AttachmentMediaType> sniffMediaType(QByteArrayView head)
{
    if (head.startsWith("GIF87a") || head.startsWith("GIF89a"))
        return AttachmentMediaType::gif;
    if (head.startsWith("\x89PNG\r\n\x1a\n"))
        return AttachmentMediaType::png;
    if (head.startsWith("\xff\xd8\xff"))
        return AttachmentMediaType::jpeg;
    if (head.size() >= 12 && head.startsWith("RIFF") && head.sliced(8, 4) == "WEBP")
        return AttachmentMediaType::webp;
    // Bytes 4 to 7 must read ftyp, and the major brand in bytes 8 to 11 must be one of those
    // listed. The size test keeps a shorter head from being sliced out of range.
    if (head.size() >= 12 && head.sliced(4, 4) == "ftyp") {
        // Other ISO media (QuickTime, HEIF, AVIF, 3GPP) share the box layout but are not MP4.
        static constexpr std::array<const char*, 10> brands = {"isom", "iso2", "iso4", "iso5", "iso6",
                                                               "mp41", "mp42", "avc1", "M4V ", "dash"};
        const QByteArrayView brand = head.sliced(8, 4);
        for (const char* known : brands) {
            if (brand == QByteArrayView(known, 4))
                return AttachmentMediaType::mp4;
        }
    }
    return std::nullopt;
}

} // namespace Herald
