#pragma once

#include "DataLayer/Accounts/AccountDTO.h"
#include "DataLayer/Api/Flexible.h"
#include "DataLayer/Economy/CoinWireRecords.h"
#include "DataLayer/Wire/AwardSummaryDTO.h"

#include <QJsonValue>
#include <QString>
#include <optional>

namespace DataLayer {

// The answer to giving an award: the giver's wallet and the meme's new counts.
struct AwardOutcomeDTO {
    CoinWalletDTO wallet;
    std::optional<AwardSummaryDTO> awards;

    static AwardOutcomeDTO fromJson(const QJsonValue& json);
};

// One award given to a meme.
struct GivenAwardDTO {
    std::optional<AccountDTO> user;
    QString awardId;                      // "award_id"
    std::optional<FlexibleInt> createdAt; // "created_at", seconds since 1970

    static GivenAwardDTO fromJson(const QJsonValue& json);
};

} // namespace DataLayer
