#pragma once

#include "Support/Date.h"

#include <QJsonObject>
#include <QString>
#include <optional>

namespace Domain {

// What an account wears from the coin shop: a frame and a name colour by shop item id, a flair by its text.
struct Cosmetics {
    std::optional<QString> frame;
    std::optional<QString> nameColor;
    std::optional<QString> flair;
    std::optional<Support::Date> flairUntil;

    // True when nothing is worn; `flairUntil` plays no part and an empty text counts as worn.
    bool isEmpty() const { return !frame && !nameColor && !flair; }
    // The flair that shows at `time`: a non-empty flair whose end lies strictly after it. A flair without an end
    // never shows.
    std::optional<QString> flairAt(Support::Date time) const;

    QJsonObject toJson() const;
    static Cosmetics fromJson(const QJsonValue& value);

    bool operator==(const Cosmetics&) const = default;
};

} // namespace Domain
