#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace Domain {

// A colour as fractions from 0 to 1. Nothing here clamps or checks the values.
struct RGBAColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    static RGBAColor white() { return {1, 1, 1, 1}; }
    static RGBAColor black() { return {0, 0, 0, 1}; }
    // The 36 caption colours offered to the user, white and black first; every alpha is 1.
    static const QList<RGBAColor>& swatches();

    // "#RRGGBB" or "RRGGBB", surrounding white space allowed; anything else (three or eight digits, a second
    // "#") gives none.
    static std::optional<RGBAColor> fromHex(QStringView text);

    QJsonObject toJson() const;
    static RGBAColor fromJson(const QJsonValue& value);

    bool operator==(const RGBAColor&) const = default;
};

size_t qHash(const RGBAColor& color, size_t seed = 0);

} // namespace Domain
