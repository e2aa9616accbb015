#pragma once

#include "Domain/Accounts/Account.h"
#include "Domain/Economy/CoinWallet.h"
#include "Support/Date.h"

#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace Domain {

// An award people give to other people's memes, paid in coins.
struct MemeAward {
    // One award given to a meme.
    struct Given {
        QString awardId;
        Account giver;
        std::optional<Support::Date> date;

        // The award id, ":" and the giver's id: one account giving one award twice gives one id.
        QString id() const { return awardId + u':' + giver.id; }

        bool operator==(const Given&) const = default;
    };

    // The result of giving an award.
    struct Outcome {
        // The giver's wallet after paying.
        CoinWallet wallet;
        // The meme's award counts after the giving, in place of the meme's own.
        QMap<QString, qint64> awards;
    };

    // The awards offered when the server offers none.
    static const QList<MemeAward>& defaults();

    // The key of the award in a meme's award counts.
    QString id;
    QString title;
    QString emoji;
    qint64 price = 0;

    // What the meme's creator receives: half the price, rounded down.
    qint64 creatorShare() const { return price / 2; }

    bool operator==(const MemeAward&) const = default;
};

} // namespace Domain
