/*
 * Keeps what an account wears and turns it to and from a JSON object with the keys frame,
 * nameColor, flair and flairUntil. `flairAt` decides whether the flair shows at a given moment.
 */
#include "Domain/Economy/Cosmetics.h"

#include "Support/Json/JsonReading.h"
#include "Support/Json/JsonWriting.h"

namespace Domain {

std::optional<QString> Cosmetics::flairAt(Support::Date time) const
{
    if (!flair || flair->isEmpty() || !flairUntil)
        return std::nullopt;
    // The comparison is strict: with flairUntil at 12:00, asking at 12:00 gives none and asking at
    // 11:59 gives the flair.
    if (*flairUntil > time)
        return flair;
    return std::nullopt;
}

QJsonObject Cosmetics::toJson() const
{
    using namespace Support::Json;
    QJsonObject o;
    const auto text = [](const QString& s) { return QJsonValue(s); };
    putOptional(o, "frame", frame, text);
    putOptional(o, "nameColor", nameColor, text);
    putOptional(o, "flair", flair, text);
    putOptional(o, "flairUntil", flairUntil, [](const Support::Date& d) { return date(d, "flairUntil"); });
    return o;
}

Cosmetics Cosmetics::fromJson(const QJsonValue& value)
{
    using namespace Support::Json;
    const QJsonObject o = decode<QJsonObject>(value, {});
    // The arguments follow the struct's field order: frame, nameColor, flair, flairUntil.
    return Cosmetics{optional<QString>(o, "frame"), optional<QString>(o, "nameColor"), optional<QString>(o, "flair"),
                     optional<Support::Date>(o, "flairUntil")};
}

} // namespace Domain
