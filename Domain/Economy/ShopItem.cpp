/*
 * Converts shop item kinds to and from the server's text. `shopItemKind` tries every kind of
 * `allShopItemKinds` through `rawValue`, so a new kind needs both the switch and that list.
 */
#include "Domain/Economy/ShopItem.h"

namespace Domain {

QString rawValue(ShopItem::Kind kind)
{
    switch (kind) {
    case ShopItem::Kind::frame:
        return QStringLiteral("frame");
    case ShopItem::Kind::nameColor:
        return QStringLiteral("name_color");
    case ShopItem::Kind::flair:
        return QStringLiteral("flair");
    case ShopItem::Kind::boost:
        return QStringLiteral("boost");
    }
    // Reached only for a value outside the four enumerators.
    return QString();
}

std::optional<ShopItem::Kind> shopItemKind(const QString& rawValue)
{
    for (const ShopItem::Kind kind : allShopItemKinds()) {
        // Matching is exact: "name_color" gives nameColor, while "nameColor" gives none.
        if (Domain::rawValue(kind) == rawValue)
            return kind;
    }
    return std::nullopt;
}

const QList<ShopItem::Kind>& allShopItemKinds()
{
    using K = ShopItem::Kind;
    static const QList<ShopItem::Kind> kinds{K::frame, K::nameColor, K::flair, K::boost};
    return kinds;
}

} // namespace Domain
