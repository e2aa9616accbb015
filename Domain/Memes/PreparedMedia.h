#pragma once

#include "Domain/Memes/PixelSize.h"

#include <QUrl>

namespace Domain {

// A document's background media made ready for rendering: a local file with its kind and size.
struct PreparedMedia {
    enum class Kind { still, animated, video };

    Kind kind = Kind::still;
    QUrl fileURL;
    PixelSize pixelSize;

    bool isMoving() const { return kind != Kind::still; }

    bool operator==(const PreparedMedia&) const = default;
};

} // namespace Domain
