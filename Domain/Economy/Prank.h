#pragma once

#include "Support/Date.h"

#include <QJsonObject>
#include <QString>
#include <optional>

namespace Domain {

// A timed prank another account put on an account; it is live until `until`.
struct Prank {
    // The id of the offer that was played, such as "jail".
    QString kind;
    Support::Date until;
    std::optional<QString> byName;

    // Strictly before the end: at `until` itself the prank is over.
    bool isLive(Support::Date time) const { return until > time; }

    QJsonObject toJson() const;
    static Prank fromJson(const QJsonValue& value);

    bool operator==(const Prank&) const = default;
};

} // namespace Domain
