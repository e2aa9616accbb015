/*
 * Reads the server's hashtag rows from JSON and turns a list of them into domain tags, each keyed
 * by the row's "tagId" or, failing that, its "id".
 */
#include "DataLayer/Creation/TagDTO.h"

#include "DataLayer/Api/WireReading.h"

#include <QSet>

namespace DataLayer {

TagDTO TagDTO::fromJson(const QJsonValue& json)
{
    const QJsonObject o = Wire::object(json, QStringLiteral("TagDTO"));
    return TagDTO{Wire::optional<FlexibleInt>(o, QStringLiteral("id")), Wire::optional<FlexibleInt>(o, QStringLiteral("tagId")),
                  Wire::required<QString>(o, QStringLiteral("text"))};
}

QList<Domain::MemeTag> mapTagRows(const QList<Lossy<TagDTO>>& rows)
{
    QList<Domain::MemeTag> tags;
    QSet<qint64> taken;
    for (const TagDTO& row : kept(rows)) {
        // "tagId" wins whenever it is present: a row with id 3 and tagId 7 maps to tag 7, and its
        // id is never looked at.
        const std::optional<FlexibleInt> id = row.tagId ? row.tagId : row.id;
        // Rows with ids 7, 0, 7 and 5 give tags 7 and 5, in that order.
        if (!id || id->value < 1 || taken.contains(id->value))
            continue;
        taken.insert(id->value);
        tags.append(Domain::MemeTag{id->value, row.text});
    }
    return tags;
}

} // namespace DataLayer
