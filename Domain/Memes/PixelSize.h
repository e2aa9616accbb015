#pragma once

#include <QJsonObject>
#include <QtGlobal>
#include <optional>

namespace Domain {

// A width and height in pixels.
struct PixelSize {
    qint64 width = 0;
    qint64 height = 0;

    // width / height, when both are positive.
    std::optional<double> aspectRatio() const
    {
        if (width <= 0 || height <= 0)
            return std::nullopt;
        return double(width) / double(height);
    }

    QJsonObject toJson() const;
    static PixelSize fromJson(const QJsonValue& value);

    bool operator==(const PixelSize&) const = default;
};

} // namespace Domain
