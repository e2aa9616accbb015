/*
 * Builds the award requests and maps their answers onto domain values. The catalogue is taken from
 * the coin shop's item list, filtered to award items. Giving posts to the server and turns its
 * refusals into CoinError. The list of given awards maps each giver's account and time.
 */
#include "DataLayer/Economy/AwardRepositoryImpl.h"

#include "DataLayer/Api/Envelope.h"
#include "DataLayer/Economy/AwardWireRecords.h"
#include "DataLayer/Economy/CoinWebService.h"
#include "DataLayer/Wire/UnixTime.h"
#include "Domain/Economy/CoinError.h"

namespace DataLayer {

namespace AwardWebService {

APIRequest give(const QString& awardId, const QString& memeId)
{
    // Giving is a POST with a JSON body, while listing given awards is a GET with the meme id in
    // the query.
    return APIRequest::post(QStringLiteral("awards/give.php"),
                            {{QStringLiteral("meme_id"), JSONValue(memeId)}, {QStringLiteral("award_id"), JSONValue(awardId)}});
}

APIRequest given(const QString& memeId)
{
    return APIRequest::get(QStringLiteral("awards/for_meme.php"), {{QStringLiteral("meme_id"), memeId}});
}

} // namespace AwardWebService

AwardRepositoryImpl::AwardRepositoryImpl(std::shared_ptr<MemeAPI> api) : m_api(std::move(api)) {}

Support::Task<QList<Domain::MemeAward>> AwardRepositoryImpl::awards()
{
    const auto api = m_api;
    const QList<ShopItemDTO> items = co_await CoinWebService::shopItems(api);
    QList<Domain::MemeAward> catalogue;
    for (const ShopItemDTO& item : items) {
        // Only "award" items with a non-empty value are offered; a missing title falls back to the
        // item id.
        if (item.kind != u"award" || !item.value || item.value->isEmpty())
            continue;
        catalogue.append(Domain::MemeAward{item.id, item.title.value_or(item.id), *item.value, item.price.value});
    }
    co_return catalogue;
}

Support::Task<Domain::MemeAward::Outcome> AwardRepositoryImpl::give(QString awardId, QString memeId)
{
    const auto api = m_api;
    const APIRequest request = AwardWebService::give(awardId, memeId);
    // Non-server errors are rethrown unchanged inside the handler; a server refusal is kept and
    // turned into a CoinError after the try block.
    std::optional<APIError> refusal;
    try {
        const QByteArray answer = co_await api->send(request);
        const AwardOutcomeDTO dto = decodeEnvelope<AwardOutcomeDTO>(answer);
        co_return Domain::MemeAward::Outcome{mapWallet(dto.wallet),
                                             dto.awards ? dto.awards->counts : QMap<QString, qint64>()};
    } catch (const APIError& error) {
        if (error.kind() != APIError::Kind::server)
            throw;
        refusal = error;
    }
    const std::optional<QString> message = refusal->serverMessage();
    // Only the exact text "Not enough coins" gets its own error; any other message, or none,
    // becomes a plain refusal carrying that message.
    if (message && *message == u"Not enough coins")
        throw Domain::CoinError::notEnoughCoins();
    throw Domain::CoinError::refused(message);
}

Support::Task<QList<Domain::MemeAward::Given>> AwardRepositoryImpl::given(QString memeId)
{
    const auto api = m_api;
    const QByteArray answer = co_await api->send(AwardWebService::given(memeId));
    QList<Domain::MemeAward::Given> givers;
    // Entries that `kept` keeps from the enveloped list are mapped, and those without a user are
    // skipped.
    for (const GivenAwardDTO& entry : kept(decodeEnvelope<QList<Lossy<GivenAwardDTO>>>(answer))) {
        if (!entry.user)
            continue;
        try {
            // An APIError from mapAccount is caught per entry, so one giver without a usable id
            // drops only that entry.
            givers.append(Domain::MemeAward::Given{entry.awardId, mapAccount(*entry.user), unixTime(entry.createdAt)});
        } catch (const APIError&) {
            // a giver without a usable id
        }
    }
    co_return givers;
}

} // namespace DataLayer
