/*
 * Works out when a prank began and whether it puts a meme in jail, and converts a prank to and
 * from JSON. The offers carry the durations, and `start` looks up the prank's kind among them.
 * `jails` builds on `start` and `isLive`, so its answer depends on the offer list passed in.
 */
#include "Domain/Economy/Prank.h"

#include "Support/Json/JsonReading.h"
#include "Support/Json/JsonWriting.h"

#include <algorithm>

namespace Domain {

const QList<Prank::Offer>& Prank::defaultOffers()
{
    // Durations are in seconds, so 21600 is six hours and 86400 is one day. Glitter has no undo
    // price, so it cannot be undone.
    static const QList<Offer> offers{
        {QStringLiteral("jail"), QStringLiteral("Meme jail"), 50, 21600, 30},
        {QStringLiteral("tomato"), QStringLiteral("Tomato splat"), 30, 86400, 20},
        {QStringLiteral("clown"), QStringLiteral("Clown nose"), 40, 86400, 20},
        {QStringLiteral("ghost"), QStringLiteral("Ghost"), 60, 21600, 30},
        {QStringLiteral("glitter"), QStringLiteral("Glitter bomb"), 25, 21600, std::nullopt},
    };
    return offers;
}

std::optional<Support::Date> Prank::start(const QList<Offer>& offers) const
{
    const auto offer = std::find_if(offers.begin(), offers.end(), [this](const Offer& o) { return o.id == kind; });
    if (offer == offers.end())
        return std::nullopt;
    // Subtracting the duration steps back from the end. For example, a jail ending at 18:00 with
    // 21600 seconds began at 12:00.
    return until.addingSeconds(-offer->duration);
}

bool Prank::jails(std::optional<Support::Date> postedAt, const QList<Offer>& offers, Support::Date now) const
{
    // A missing post date, any other kind or an ended prank never jails.
    if (kind != u"jail" || !isLive(now) || !postedAt)
        return false;
    const std::optional<Support::Date> began = start(offers);
    // A meme posted at or after the start is held, so one posted exactly at 12:00 in the example
    // above is held. With no offer of kind jail, no meme is held.
    return began && *postedAt >= *began;
}

QJsonObject Prank::toJson() const
{
    using namespace Support::Json;
    // kind and until are always written; byName goes through putOptional.
    QJsonObject o{{"kind", kind}, {"until", date(until, "until")}};
    putOptional(o, "byName", byName, [](const QString& s) { return QJsonValue(s); });
    return o;
}

Prank Prank::fromJson(const QJsonValue& value)
{
    using namespace Support::Json;
    const QJsonObject o = decode<QJsonObject>(value, {});
    // kind and until are read as required, while byName is read as optional.
    return Prank{required<QString>(o, "kind"), required<Support::Date>(o, "until"), optional<QString>(o, "byName")};
}

} // namespace Domain
