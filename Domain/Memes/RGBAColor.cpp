/*
 * Defines the fixed caption swatches and converts colours to and from hex text and JSON objects.
 * The swatch list is built once, on first use, from a table of fractions with alpha 1. Hex parsing
 * accepts exactly six hex digits after an optional single "#", and JSON uses one number field per
 * channel. The hash covers all four channels, matching the defaulted equality.
 */
#include "Domain/Memes/RGBAColor.h"

#include "Support/Json/JsonReading.h"
#include "Support/Json/JsonWriting.h"
#include "Support/Text/Trimming.h"

#include <QHashFunctions>

namespace Domain {

using namespace Support::Json;

// Built once inside a function-local static, so every call returns the same list in table order.
const QList<RGBAColor>& RGBAColor::swatches()
{
    // Decimal fractions as designed, not multiples of 1/255.
    static const QList<RGBAColor> all = [] {
        const double rgb[][3] = {
            {1, 1, 1}, {0, 0, 0}, {0.129, 0.129, 0.129}, {0.38, 0.38, 0.38}, {0.741, 0.741, 0.741},
            {0, 0.722, 0.831}, {0, 0.898, 1}, {0.518, 1, 1}, {0.306, 0.204, 0.18}, {0.475, 0.333, 0.282},
            {0.737, 0.667, 0.643}, {0, 0.569, 0.918}, {0, 0.69, 1}, {0.502, 0.847, 1}, {0.867, 0.173, 0},
            {1, 0.239, 0}, {1, 0.62, 0.502}, {0.549, 0.62, 1}, {1, 0.427, 0}, {1, 0.569, 0},
            {1, 0.82, 0.502}, {0.384, 0, 0.918}, {0.396, 0.122, 1}, {0.702, 0.533, 1}, {1, 0.839, 0},
            {1, 0.918, 0}, {1, 1, 0.553}, {0.667, 0, 1}, {0.835, 0, 0.976}, {0.918, 0.502, 0.988},
            {0, 0.784, 0.325}, {0, 0.902, 0.463}, {0.725, 0.965, 0.792}, {0.835, 0, 0}, {1, 0.09, 0.267},
            {1, 0.541, 0.502},
        };
        QList<RGBAColor> colors;
        // Each row is red, green, blue; alpha is always 1.
        for (const auto& c : rgb)
            colors.append(RGBAColor{c[0], c[1], c[2], 1});
        return colors;
    }();
    return all;
}

std::optional<RGBAColor> RGBAColor::fromHex(QStringView text)
{
    QString digits = Support::Text::trimmedWhitespaceAndNewlines(text);
    // Only one leading "#" is dropped, so "##FF0000" keeps a "#" and fails the digit check.
    if (digits.startsWith(u'#'))
        digits.remove(0, 1);
    if (digits.size() != 6)
        return std::nullopt;
    // Every character is checked by hand, so only 0-9, a-f and A-F pass, whatever else the number
    // parsing would accept.
    for (const QChar c : digits) {
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!hex)
            return std::nullopt;
    }
    const uint v = digits.toUInt(nullptr, 16);
    // For example "#FF8000" gives v = 0xFF8000, so red 255/255 = 1, green 128/255 ≈ 0.502 and blue
    // 0.
    return RGBAColor{((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0, 1};
}

QJsonObject RGBAColor::toJson() const
{
    // Field names match what fromJson reads, so a colour written here reads back equal.
    return QJsonObject{{"red", number(red, "red")},
                       {"green", number(green, "green")},
                       {"blue", number(blue, "blue")},
                       {"alpha", number(alpha, "alpha")}};
}

RGBAColor RGBAColor::fromJson(const QJsonValue& value)
{
    const QJsonObject o = decode<QJsonObject>(value, {});
    // All four channels are required, alpha included; none has a default.
    return RGBAColor{required<double>(o, "red"), required<double>(o, "green"), required<double>(o, "blue"),
                     required<double>(o, "alpha")};
}

size_t qHash(const RGBAColor& color, size_t seed)
{
    // Combines all four channels, so colours that compare equal hash alike.
    return qHashMulti(seed, color.red, color.green, color.blue, color.alpha);
}

} // namespace Domain
