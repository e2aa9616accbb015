/*
 * Builds the coin and prank requests: reads are GETs, and changes are POSTs with JSON bodies.
 * shopItems sends the shop request and returns the items that `kept` keeps from the enveloped
 * list.
 */
#include "DataLayer/Economy/CoinWebService.h"

#include "DataLayer/Api/Envelope.h"

namespace DataLayer::CoinWebService {

APIRequest wallet()
{
    return APIRequest::get(QStringLiteral("coins/wallet.php"));
}

APIRequest shop()
{
    // Only the shop read may fall back to the cache.
    return APIRequest::get(QStringLiteral("coins/shop.php"), {}, APIRequest::CachePolicy::fallBackToCache);
}

APIRequest buy(const QString& itemId)
{
    return APIRequest::post(QStringLiteral("coins/buy.php"), {{QStringLiteral("item_id"), JSONValue(itemId)}});
}

APIRequest wear(Domain::ShopItem::Kind kind, const std::optional<QString>& itemId)
{
    // An absent item is sent as an explicit JSON null rather than being left out.
    return APIRequest::post(QStringLiteral("coins/wear.php"),
                            {{QStringLiteral("kind"), JSONValue(Domain::rawValue(kind))},
                             {QStringLiteral("item_id"), itemId ? JSONValue(*itemId) : JSONValue::null()}});
}

APIRequest boost(const QString& memeId)
{
    return APIRequest::post(QStringLiteral("coins/boost.php"), {{QStringLiteral("meme_id"), JSONValue(memeId)}});
}

APIRequest prank(PrankAction action, const std::optional<QString>& kind, const QString& targetId)
{
    // Play goes to "pranks/do.php", undo to "pranks/undo.php", and any other action, that is end,
    // to "pranks/free.php".
    const char* name = action == PrankAction::play ? "do" : action == PrankAction::undo ? "undo" : "free";
    APIRequest::Body body{{QStringLiteral("target_id"), JSONValue(targetId)}};
    // The prank kind is sent only when given.
    if (kind)
        body.insert(QStringLiteral("kind"), JSONValue(*kind));
    return APIRequest::post(QStringLiteral("pranks/%1.php").arg(QLatin1String(name)), body);
}

APIRequest landPrank()
{
    // Landing sends an empty body.
    return APIRequest::post(QStringLiteral("pranks/land.php"), {});
}

Support::Task<QList<ShopItemDTO>> shopItems(std::shared_ptr<MemeAPI> api)
{
    const QByteArray answer = co_await api->send(shop());
    co_return kept(decodeEnvelope<QList<Lossy<ShopItemDTO>>>(answer));
}

} // namespace DataLayer::CoinWebService
