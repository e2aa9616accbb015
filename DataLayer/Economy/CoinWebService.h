#pragma once

#include "DataLayer/Api/APIRequest.h"
#include "DataLayer/Api/MemeAPI.h"
#include "DataLayer/Economy/CoinWireRecords.h"
#include "Domain/Economy/ShopItem.h"

#include <QList>
#include <QString>
#include <optional>

namespace DataLayer {

// The coin and prank endpoints of the app's server: how each request is built.
namespace CoinWebService {

enum class PrankAction { play, undo, end };

APIRequest wallet();
// Read through the response cache when the server cannot be reached.
APIRequest shop();
APIRequest buy(const QString& itemId);
// Without an item the kind is taken off ("item_id" null).
APIRequest wear(Domain::ShopItem::Kind kind, const std::optional<QString>& itemId);
APIRequest boost(const QString& memeId);
// Only playing names the prank kind.
APIRequest prank(PrankAction action, const std::optional<QString>& kind, const QString& targetId);
APIRequest landPrank();

// Every item of the shop answer, of any kind, in the server's order; items that do not read are dropped.
Support::Task<QList<ShopItemDTO>> shopItems(std::shared_ptr<MemeAPI> api);

} // namespace CoinWebService
} // namespace DataLayer
