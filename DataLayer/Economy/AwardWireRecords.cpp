/*
 * Reads the award outcome and given-award records from JSON. The wallet and "award_id" are read as
 * required; the user, the counts and the time go through Wire::optional.
 */
#include "DataLayer/Economy/AwardWireRecords.h"

#include "DataLayer/Api/WireReading.h"

namespace DataLayer {

AwardOutcomeDTO AwardOutcomeDTO::fromJson(const QJsonValue& json)
{
    const QJsonObject o = Wire::object(json, QStringLiteral("AwardOutcomeDTO"));
    return AwardOutcomeDTO{Wire::required<CoinWalletDTO>(o, QStringLiteral("wallet")),
                           Wire::optional<AwardSummaryDTO>(o, QStringLiteral("awards"))};
}

GivenAwardDTO GivenAwardDTO::fromJson(const QJsonValue& json)
{
    const QJsonObject o = Wire::object(json, QStringLiteral("GivenAwardDTO"));
    return GivenAwardDTO{Wire::optional<AccountDTO>(o, QStringLiteral("user")),
                         Wire::required<QString>(o, QStringLiteral("award_id")),
                         Wire::optional<FlexibleInt>(o, QStringLiteral("created_at"))};
}

} // namespace DataLayer
