#pragma once

#include "DataLayer/Api/Flexible.h"
#include "Domain/Memes/MemeTag.h"

#include <QJsonValue>
#include <QList>
#include <optional>

namespace DataLayer {

// One hashtag row of the server. Only "text" is required (a JSON string).
struct TagDTO {
    std::optional<FlexibleInt> id;
    std::optional<FlexibleInt> tagId; // "tagId"
    QString text;

    static TagDTO fromJson(const QJsonValue& json);
    bool operator==(const TagDTO&) const = default;
};

// The tags of a list of rows: a row's id is its "tagId", else its "id"; rows that did not read, rows without an
// id of 1 or more and rows repeating an earlier id are dropped; the rest keep their order and text.
QList<Domain::MemeTag> mapTagRows(const QList<Lossy<TagDTO>>& rows);

} // namespace DataLayer
