/*
 * Converts caption styles to and from JSON and hashes them, and supplies two fixed styles and the
 * size clamp. Alignments are turned into names and back by their enumerator's index into one
 * shared name list. rawValue, captionAlignmentFromRawValue and fromJson all use that list.
 */
#include "Domain/Memes/TextStyle.h"

#include "Support/Json/CaseReading.h"
#include "Support/Json/JsonWriting.h"

#include <QHashFunctions>

namespace Domain {

using namespace Support::Json;

namespace {
// The order must match the CaptionAlignment enumerators, because both directions convert by index:
// leading is 0, center is 1 and trailing is 2.
const QStringList& alignmentNames()
{
    static const QStringList names{"leading", "center", "trailing"};
    return names;
}
} // namespace

QString rawValue(CaptionAlignment alignment)
{
    // Indexes the list with the enumerator's value, so center gives 1, which gives "center".
    return alignmentNames().at(int(alignment));
}

std::optional<CaptionAlignment> captionAlignmentFromRawValue(QStringView text)
{
    // indexOf returns -1 for any text not in the list, for example "Center" with a capital, and
    // that gives none.
    const qsizetype index = alignmentNames().indexOf(text);
    if (index < 0)
        return std::nullopt;
    return CaptionAlignment(index);
}

// Examples: 0.01 becomes 0.0125, 0.5 becomes 0.3, and 0.1 stays. A NaN passes through unchanged,
// because both comparisons are false for it.
double TextStyle::clampedSize(double size)
{
    if (size <= smallestSize)
        return smallestSize;
    if (size > largestSize)
        return largestSize;
    return size;
}

// Built once on first use; every caller gets a reference to that same object.
const TextStyle& TextStyle::classic()
{
    static const TextStyle style{MemeFont::impact(), 0.1125, RGBAColor::white(), RGBAColor::black(),
                                 CaptionAlignment::center, true};
    return style;
}

const TextStyle& TextStyle::band()
{
    static const TextStyle style{MemeFont::arial(), 0.055, RGBAColor::black(), std::nullopt,
                                 CaptionAlignment::leading, false};
    return style;
}

QJsonObject TextStyle::toJson() const
{
    QJsonObject o{{"font", font.toJson()},
                  {"size", number(size, "size")},
                  {"fill", fill.toJson()},
                  {"alignment", rawValue(alignment)},
                  {"allCaps", allCaps}};
    // The outline is kept out of the literal because it may be none, and it is passed to
    // putOptional with its own encoder.
    putOptional(o, "outline", outline, [](const RGBAColor& c) { return c.toJson(); });
    return o;
}

TextStyle TextStyle::fromJson(const QJsonValue& value)
{
    // The members are read in the struct's declaration order, because TextStyle is
    // aggregate-initialized. The alignment name is matched against the same list that rawValue
    // writes from.
    const QJsonObject o = decode<QJsonObject>(value, {});
    return TextStyle{requiredWith(o, "font", MemeFont::fromJson),
                     required<double>(o, "size"),
                     requiredWith(o, "fill", RGBAColor::fromJson),
                     optionalWith(o, "outline", RGBAColor::fromJson),
                     CaptionAlignment(caseNamed(requiredValue(o, "alignment"), alignmentNames(), "alignment")),
                     required<bool>(o, "allCaps")};
}

size_t qHash(const TextStyle& style, size_t seed)
{
    // Hashing the presence flag as well keeps an absent outline apart from an outline of the
    // default RGBAColor, just as operator== tells them apart.
    return qHashMulti(seed, style.font, style.size, style.fill, style.outline.has_value(),
                      style.outline.value_or(RGBAColor{}), int(style.alignment), style.allCaps);
}

} // namespace Domain
