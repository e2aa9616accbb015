#pragma once

#include <QByteArray>

namespace Domain {

struct PictureFormat {
    // Begins with "GIF87a" or "GIF89a".
    static bool isGIF(const QByteArray& bytes)
    {
        return bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a");
    }
};

} // namespace Domain
