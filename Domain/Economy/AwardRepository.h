#pragma once

#include "Domain/Economy/MemeAward.h"
#include "Support/Async/Task.h"

#include <QList>
#include <QString>

namespace Domain {

// The server's awards. Refusals of a giving come as `CoinError`.
class AwardRepository {
public:
    virtual ~AwardRepository() = default;
    // The awards on offer, in the server's order.
    virtual Support::Task<QList<MemeAward>> awards() = 0;
    // Gives the award to the meme, paid from the signed-in account's wallet.
    virtual Support::Task<MemeAward::Outcome> give(QString awardId, QString memeId) = 0;
    // Who gave which award to the meme, in the server's order.
    virtual Support::Task<QList<MemeAward::Given>> given(QString memeId) = 0;
};

} // namespace Domain
