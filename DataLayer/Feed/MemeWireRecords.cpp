/*
 * Reads the two single-meme answer records from JSON objects through the Wire helpers.
 */
#include "DataLayer/Feed/MemeWireRecords.h"

#include "DataLayer/Api/WireReading.h"

namespace DataLayer {

FeedbackDTO FeedbackDTO::fromJson(const QJsonValue& json)
{
    const QJsonObject o = Wire::object(json, QStringLiteral("FeedbackDTO"));
    // Each list is read as Lossy rows, so one unreadable row does not fail the record.
    return FeedbackDTO{Wire::optional<QList<Lossy<UserRowDTO>>>(o, QStringLiteral("like_users")),
                       Wire::optional<QList<Lossy<UserRowDTO>>>(o, QStringLiteral("dislike_users")),
                       Wire::optional<FlexibleInt>(o, QStringLiteral("other_count"))};
}

MemeResultDTO MemeResultDTO::fromJson(const QJsonValue& json)
{
    const QJsonObject o = Wire::object(json, QStringLiteral("MemeResultDTO"));
    // Only "result" is read as required; "content" may be absent.
    return MemeResultDTO{Wire::required<FlexibleInt>(o, QStringLiteral("result")),
                         Wire::optional<FeedMemeDTO>(o, QStringLiteral("content"))};
}

} // namespace DataLayer
