#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace Domain {

// One item of the coin shop.
struct ShopItem {
    enum class Kind {
        frame,
        nameColor,
        // Can be bought again while owned; shows until its end time.
        flair,
        // A boost of one meme: never listed in the shop, its price is the boost price.
        boost,
    };

    QString id;
    Kind kind = Kind::frame;
    QString title;
    qint64 price = 0;
    // The payload; for a flair, the flair's text as `Cosmetics::flair` holds it while worn.
    std::optional<QString> value;

    bool operator==(const ShopItem&) const = default;
};

// "frame", "name_color", "flair", "boost".
QString rawValue(ShopItem::Kind kind);
// Exact and case-sensitive; none for any other text.
std::optional<ShopItem::Kind> shopItemKind(const QString& rawValue);
const QList<ShopItem::Kind>& allShopItemKinds();

} // namespace Domain
