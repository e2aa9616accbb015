/*
 * Checks what a coin wallet counts as worn or owned for each shop-item kind, and the string
 * encodings of ledger entry reasons and shop-item kinds. Wearing is decided per kind against the
 * wallet's cosmetics at a given time, while ownership goes by exact item id alone.
 */
#include "Domain/Economy/CoinWallet.h"
#include "Domain/Economy/ShopItem.h"

#include <gtest/gtest.h>

using namespace Domain;

namespace {

// Every test item shares the same title and number; only id, kind and the optional value vary.
ShopItem item(QString id, ShopItem::Kind kind, std::optional<QString> value = std::nullopt)
{
    return ShopItem{std::move(id), kind, QStringLiteral("title"), 10, std::move(value)};
}

} // namespace

// Frames and name colours match by id within their own kind only; a flair matches by value while
// it still shows at the given time; a flair item with no value counts as worn exactly when no
// flair shows; boosts are never worn, even when owned.
TEST(CoinWallet, WearsByKind)
{
    using K = ShopItem::Kind;
    const Support::Date now{1000};
    const Cosmetics worn{QString("f1"), QString("c1"), QString("🔥"), Support::Date{1001}};
    CoinWallet wallet{0, {"f1", "b1"}, worn, {}};
    const struct {
        const char* name;
        ShopItem item;
        Support::Date at;
        bool worn;
    } cases[] = {
        {"frame by id", item("f1", K::frame), now, true},
        {"same id, other kind", item("f1", K::nameColor), now, false},
        {"name colour", item("c1", K::nameColor), now, true},
        {"other frame", item("f2", K::frame), now, false},
        {"active flair", item("x", K::flair, QString("🔥")), now, true},
        {"flair past its end", item("x", K::flair, QString("🔥")), Support::Date{1001}, false},
        {"other flair", item("x", K::flair, QString("⭐")), now, false},
        {"flair without value while one shows", item("x", K::flair), now, false},
        {"flair without value once none shows", item("x", K::flair), Support::Date{2000}, true},
        {"boost, even owned", item("b1", K::boost), now, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wallet.isWearing(c.item, c.at), c.worn) << c.name;
    EXPECT_TRUE(wallet.owns(item("b1", K::boost)));
    EXPECT_FALSE(wallet.owns(item("F1", K::frame)));

    // Nothing worn: only a flair item without a value counts as worn.
    wallet.wearing = Cosmetics{};
    EXPECT_FALSE(wallet.isWearing(item("f1", K::frame), now));
    EXPECT_TRUE(wallet.isWearing(item("x", K::flair), now));
}

// Reasons are encoded in snake case, and decoding is exact, so camel case, other capitalisation,
// empty text or a trailing space give none.
TEST(CoinWallet, ReasonRawValues)
{
    using R = CoinWallet::Entry::Reason;
    const std::pair<R, const char*> cases[] = {
        {R::achievement, "achievement"}, {R::dailyPost, "daily_post"}, {R::laughs, "laughs"}, {R::buy, "buy"},
        {R::flair, "flair"},             {R::boost, "boost"},          {R::other, "other"},
    };
    for (const auto& [reason, raw] : cases) {
        EXPECT_EQ(rawValue(reason), raw);
        EXPECT_EQ(entryReason(raw), reason);
    }
    for (const char* bad : {"dailyPost", "Buy", "", "boost "})
        EXPECT_EQ(entryReason(bad), std::nullopt) << bad;
}

// Kinds use the same snake-case encoding with exact decoding, and allShopItemKinds lists them in
// this table's order.
TEST(ShopItem, KindRawValues)
{
    using K = ShopItem::Kind;
    const std::pair<K, const char*> cases[] = {
        {K::frame, "frame"}, {K::nameColor, "name_color"}, {K::flair, "flair"}, {K::boost, "boost"}};
    QList<K> order;
    for (const auto& [kind, raw] : cases) {
        EXPECT_EQ(rawValue(kind), raw);
        EXPECT_EQ(shopItemKind(raw), kind);
        order.append(kind);
    }
    EXPECT_EQ(allShopItemKinds(), order);
    for (const char* bad : {"nameColor", "Frame", ""})
        EXPECT_EQ(shopItemKind(bad), std::nullopt) << bad;
}
