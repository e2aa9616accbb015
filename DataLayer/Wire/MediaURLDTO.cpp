/*
 * Reads an upload answer as an object whose "media_url" text is required.
 */
#include "DataLayer/Wire/MediaURLDTO.h"

#include "DataLayer/Api/WireReading.h"

namespace DataLayer {

MediaURLDTO MediaURLDTO::fromJson(const QJsonValue& json)
{
    const QJsonObject object = Wire::object(json, QStringLiteral("MediaURLDTO"));
    return MediaURLDTO{Wire::required<QString>(object, QStringLiteral("media_url"))};
}

} // namespace DataLayer
