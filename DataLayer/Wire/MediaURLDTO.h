#pragma once

#include <QJsonValue>
#include <QString>

namespace DataLayer {

// The data of an upload answer: the address of the uploaded media.
struct MediaURLDTO {
    // "media_url", required.
    QString mediaURL;

    static MediaURLDTO fromJson(const QJsonValue& json);
    bool operator==(const MediaURLDTO&) const = default;
};

} // namespace DataLayer
