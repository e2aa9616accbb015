#pragma once

#include "Support/Date.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace Domain {

// A timed prank another account put on an account; it is live until `until`.
struct Prank {
    // A prank on sale.
    struct Offer {
        // The kind of prank; a played prank's `kind` holds it.
        QString id;
        QString title;
        qint64 price = 0;
        double duration = 0; // seconds
        // Absent when the prank cannot be undone.
        std::optional<qint64> undoPrice;

        bool operator==(const Offer&) const = default;
    };

    // The offers used when the server has none to give.
    static const QList<Offer>& defaultOffers();

    // The id of the offer that was played, such as "jail".
    QString kind;
    Support::Date until;
    std::optional<QString> byName;

    // Strictly before the end: at `until` itself the prank is over.
    bool isLive(Support::Date time) const { return until > time; }
    // When the prank began: `until` less the duration of the first offer of its kind; none when no offer
    // has its kind.
    std::optional<Support::Date> start(const QList<Offer>& offers) const;
    // Whether a meme the target posted at `postedAt` is in meme jail at `now`: a live "jail" prank holds every
    // meme posted from its start on.
    bool jails(std::optional<Support::Date> postedAt, const QList<Offer>& offers, Support::Date now) const;

    QJsonObject toJson() const;
    static Prank fromJson(const QJsonValue& value);

    bool operator==(const Prank&) const = default;
};

} // namespace Domain
