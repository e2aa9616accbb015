/*
 * Reads the featured endpoints' JSON answers: the digest with its optional, lenient meme list, and
 * four small records whose members are all required. Numbers and booleans go through the flexible
 * readers, and each record starts by taking the value as an object.
 */
#include "DataLayer/Feed/FeaturedDTO.h"

#include "DataLayer/Api/WireReading.h"

namespace DataLayer {

DigestDTO DigestDTO::fromJson(const QJsonValue& json)
{
    const QJsonObject o = Wire::object(json, QStringLiteral("DigestDTO"));
    // A missing memes key leaves memes as none; it does not fail the digest.
    return DigestDTO{Wire::required<FlexibleString>(o, QStringLiteral("id")),
                     Wire::optional<QList<Lossy<FeedMemeDTO>>>(o, QStringLiteral("memes"))};
}

namespace FeaturedDTO {

UnseenCount UnseenCount::fromJson(const QJsonValue& json)
{
    const QJsonObject o = Wire::object(json, QStringLiteral("UnseenCount"));
    return UnseenCount{Wire::required<FlexibleInt>(o, QStringLiteral("unseen_count"))};
}

NextSlotTime NextSlotTime::fromJson(const QJsonValue& json)
{
    const QJsonObject o = Wire::object(json, QStringLiteral("NextSlotTime"));
    return NextSlotTime{Wire::required<FlexibleInt>(o, QStringLiteral("time_until_next_slot"))};
}

NotificationStatus NotificationStatus::fromJson(const QJsonValue& json)
{
    const QJsonObject o = Wire::object(json, QStringLiteral("NotificationStatus"));
    return NotificationStatus{Wire::required<FlexibleBool>(o, QStringLiteral("enabled"))};
}

Slot Slot::fromJson(const QJsonValue& json)
{
    const QJsonObject o = Wire::object(json, QStringLiteral("Slot"));
    // Aggregate order is id, count, isFull, matching the Slot declaration.
    return Slot{Wire::required<FlexibleInt>(o, QStringLiteral("id")), Wire::required<FlexibleInt>(o, QStringLiteral("count")),
                Wire::required<FlexibleBool>(o, QStringLiteral("isFull"))};
}

} // namespace FeaturedDTO
} // namespace DataLayer
