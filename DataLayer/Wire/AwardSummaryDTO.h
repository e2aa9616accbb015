#pragma once

#include <QJsonValue>
#include <QMap>
#include <QString>

namespace DataLayer {

// A meme's award counts by award id. Read from one value that is either an object of lenient integers or a
// text holding such an object as JSON; anything else gives no counts. Reading never fails.
struct AwardSummaryDTO {
    QMap<QString, qint64> counts;

    static AwardSummaryDTO fromJson(const QJsonValue& json);
    bool operator==(const AwardSummaryDTO&) const = default;
};

} // namespace DataLayer
