/*
 * Reads the GIF service's JSON answer into records, from the outside in: the answer holds a data
 * list and pagination, each GIF holds its id and images, and the images hold two renditions. Every
 * level reads its object with Wire::object and then takes its keys as required or optional.
 */
#include "DataLayer/Creation/GiphyListDTO.h"

namespace DataLayer {

GiphyGIFDTO::Rendition GiphyGIFDTO::Rendition::fromJson(const QJsonValue& json)
{
    const QJsonObject object = Wire::object(json, QStringLiteral("rendition"));
    // The url is required; width and height are optional and may arrive as text or numbers.
    return Rendition{Wire::required<QString>(object, QStringLiteral("url")),
                     Wire::optional<FlexibleInt>(object, QStringLiteral("width")),
                     Wire::optional<FlexibleInt>(object, QStringLiteral("height"))};
}

GiphyGIFDTO::Images GiphyGIFDTO::Images::fromJson(const QJsonValue& json)
{
    const QJsonObject object = Wire::object(json, QStringLiteral("images"));
    // "original" is required, so a GIF without it does not read; "fixed_width" may be absent.
    return Images{Wire::optional<Rendition>(object, QStringLiteral("fixed_width")),
                  Wire::required<Rendition>(object, QStringLiteral("original"))};
}

GiphyGIFDTO GiphyGIFDTO::fromJson(const QJsonValue& json)
{
    const QJsonObject object = Wire::object(json, QStringLiteral("GIF"));
    // The id and images are required; title and slug are optional.
    return GiphyGIFDTO{Wire::required<QString>(object, QStringLiteral("id")),
                       Wire::optional<QString>(object, QStringLiteral("title")),
                       Wire::optional<QString>(object, QStringLiteral("slug")),
                       Wire::required<Images>(object, QStringLiteral("images"))};
}

GiphyListDTO::Pagination GiphyListDTO::Pagination::fromJson(const QJsonValue& json)
{
    const QJsonObject object = Wire::object(json, QStringLiteral("pagination"));
    // All three pagination numbers are optional.
    return Pagination{Wire::optional<FlexibleInt>(object, QStringLiteral("total_count")),
                      Wire::optional<FlexibleInt>(object, QStringLiteral("count")),
                      Wire::optional<FlexibleInt>(object, QStringLiteral("offset"))};
}

GiphyListDTO GiphyListDTO::fromJson(const QJsonValue& json)
{
    const QJsonObject object = Wire::object(json, QStringLiteral("answer"));
    // "data" is required, so an answer without it fails as a whole; single rows that fail are
    // dropped through Lossy.
    return GiphyListDTO{Wire::required<QList<Lossy<GiphyGIFDTO>>>(object, QStringLiteral("data")),
                        Wire::optional<Pagination>(object, QStringLiteral("pagination"))};
}

} // namespace DataLayer
