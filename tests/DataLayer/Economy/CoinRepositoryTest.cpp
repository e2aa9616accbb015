/*
 * Runs the coin repository against a loopback API through wire cases that check the method, path,
 * body and decoded result of the wallet, shop, prank offer, buy, wear, boost and prank calls.
 * Status-400 refusals are matched by their exact message to CoinError values. Every message is
 * tried on the three paying calls (wallet, buy and prank), while other failures stay APIError
 * values. The shared fixtures hold many malformed entries, and the expected strings record how the
 * decoder treats each one.
 */
#include "DataLayer/Economy/CoinRepositoryImpl.h"

#include "DataLayer/Accounts/AccountDTO.h"
#include "DataLayer/Api/APIError.h"
#include "DataLayer/Kit/ApiErrorOf.h"
#include "DataLayer/Kit/LoopbackAPI.h"
#include "Domain/Economy/CoinError.h"
#include "Support/Kit/RunSync.h"

#include <functional>
#include <gtest/gtest.h>

using namespace DataLayer;
using Domain::CoinError;
using Domain::ShopItem;
using TestKit::LoopbackAPI;
using TestKit::runSync;

namespace {

QByteArray ok(const QByteArray& data)
{
    return R"({"status":{"code":200},"data":)" + data + "}";
}

// A null message gives a status with no result field. isNull, not isEmpty, is what picks that
// branch, which is why the refusal test passes QByteArray().
QByteArray refusal(const QByteArray& message)
{
    return message.isNull() ? QByteArray(R"({"status":{"code":400}})")
                            : R"({"status":{"code":400,"result":")" + message + R"("}})";
}

// balance "9000000000" is a string larger than 32 bits, and owned repeats f1.
const QByteArray wallet = R"({"balance":"9000000000","owned":["f1","f1","c2"],"frame":"","name_color":"c2",
    "flair":"hi","flair_until":-5,"recent":[{"amount":-50,"reason":"buy","created_at":100},
    {"amount":5,"reason":"Buy"},{"reason":"laughs"},{"amount":"7","reason":"daily_post","created_at":"0"}]})";

QString walletText(const Domain::CoinWallet& w)
{
    // owned is copied and sorted so the text does not depend on the container's order; with the
    // repeat above, f1 appears once.
    QStringList owned(w.owned.cbegin(), w.owned.cend());
    owned.sort();
    QStringList parts{QString::number(w.balance), owned.join(u'+'), w.wearing.frame.value_or("-"),
                      w.wearing.nameColor.value_or("-"), w.wearing.flair.value_or("-"),
                      w.wearing.flairUntil ? QString::number(w.wearing.flairUntil->unixSeconds()) : "-"};
    for (const auto& entry : w.recent)
        parts.append(QStringLiteral("%1/%2@%3").arg(entry.amount).arg(Domain::rawValue(entry.reason)).arg(entry.date.unixSeconds()));
    return parts.join(u' ');
}

// Traced: the empty frame prints "-" and the negative flair_until -5 is kept. The entry without an
// amount ("laughs") is dropped. "Buy" does not match "buy" and becomes other. Missing and "0"
// dates give 0, and the string amount "7" reads as 7.
const QString walletExpected = "9000000000 c2+f1 - c2 hi -5 -50/buy@100 5/other@0 7/daily_post@0";

// shop() keeps frame, boost and name_color items with an id and a price of 0 or more, so fneg,
// "Frame", "sticker", the id-less frame, the award and the pranks drop out. Titles default to the
// id. The object value and 7.5 give no value.
const QByteArray shop = R"([{"id":"f1","kind":"frame","title":"Gold","price":10,"value":7},
    {"id":"f0","kind":"frame","price":0,"value":"x"},{"id":"fneg","kind":"frame","price":-1},
    {"id":"a1","kind":"award","price":5,"value":"*"},{"id":"jail","kind":"prank","title":"Jail","price":"30","value":"600"},
    {"id":"jail_undo","kind":"prank_undo","price":50},{"id":"jail_undo","kind":"prank_undo","price":60},
    {"id":"slime","kind":"prank","price":-3,"value":"soon"},{"id":"mute","kind":"prank","price":1,"value":"+30"},
    {"id":"hush","kind":"prank","price":1,"value":""},{"id":"huge","kind":"prank","price":1,"value":"99999999999999999999"},
    {"id":"b","kind":"boost","price":"25","value":{"x":1}},{"id":"odd","kind":"sticker","price":1},
    {"id":"c","kind":"Frame","price":1},{"kind":"frame","price":1},{"id":"n","kind":"name_color","price":2,"value":7.5}])";

// A missing value prints "-".
QString shopText(const QList<ShopItem>& items)
{
    QStringList parts;
    for (const ShopItem& item : items)
        parts.append(QStringLiteral("%1:%2:%3:%4:%5")
                         .arg(item.id, Domain::rawValue(item.kind), item.title)
                         .arg(item.price)
                         .arg(item.value.value_or("-")));
    return parts.join(u' ');
}

QString offersText(const QList<Domain::Prank::Offer>& offers)
{
    QStringList parts;
    for (const auto& offer : offers)
        parts.append(QStringLiteral("%1:%2:%3:%4:%5")
                         .arg(offer.id, offer.title)
                         .arg(offer.price)
                         .arg(offer.duration)
                         .arg(offer.undoPrice ? QString::number(*offer.undoPrice) : "-"));
    return parts.join(u' ');
}

// Pending is true here, while the undo answer below omits it and has a numeric target id, which
// prints as "live" and "7".
const QByteArray outcome = R"({"wallet":{"balance":3},"target":{"id":"7","username":"bo"},"pending":true})";

QString outcomeText(const Domain::PrankOutcome& o)
{
    return QStringLiteral("%1 %2 %3").arg(o.wallet.balance).arg(o.target.id).arg(o.pending ? "pending" : "live");
}

class CoinRepositoryTest : public ::testing::Test {
protected:
    LoopbackAPI loop;
    CoinRepositoryImpl repository{loop.api};
};

} // namespace

TEST_F(CoinRepositoryTest, OperationsOnTheWire)
{
    using Case = TestKit::WireCase<CoinRepositoryImpl>;
    // Prank offers use the same shop answer. Durations come from value: "600" and "+30" parse,
    // while "soon", empty and the overflowing number fall back to 3600. jail_undo gives jail an
    // undo price of 50, its first entry; slime's price of -3 is kept. In the wallet-returning
    // cases owned is empty, hence the double space in "1  - - - -".
    const QList<Case> cases = {
        {"wallet", true, "GET", "coins/wallet.php", ok(wallet), [](auto& r) { return walletText(runSync(r.wallet())); },
         {}, nullptr, walletExpected},
        {"shop", false, "GET", "coins/shop.php", ok(shop), [](auto& r) { return shopText(runSync(r.shop())); }, {}, nullptr,
         "f1:frame:Gold:10:7 f0:frame:f0:0:x b:boost:b:25:- n:name_color:n:2:-"},
        {"prank offers", false, "GET", "coins/shop.php", ok(shop),
         [](auto& r) { return offersText(runSync(r.prankOffers())); }, {}, nullptr,
         "jail:Jail:30:600:50 slime:slime:-3:3600:- mute:mute:1:30:- hush:hush:1:3600:- huge:huge:1:3600:-"},
        {"buy", true, "POST", "coins/buy.php", ok(R"({"balance":1})"),
         [](auto& r) { return walletText(runSync(r.buy("f1"))); }, {}, R"({"item_id":"f1"})", "1  - - - -"},
        {"wear", true, "POST", "coins/wear.php", ok(R"({"balance":1})"),
         [](auto& r) { return walletText(runSync(r.wear(ShopItem::Kind::frame, QString("f1")))); }, {},
         R"({"kind":"frame","item_id":"f1"})", "1  - - - -"},
        {"take off a name colour", true, "POST", "coins/wear.php", ok(R"({"balance":1})"),
         [](auto& r) { return walletText(runSync(r.wear(ShopItem::Kind::nameColor, std::nullopt))); }, {},
         R"({"kind":"name_color","item_id":null})", "1  - - - -"},
        {"boost", true, "POST", "coins/boost.php", ok(R"({"balance":1})"),
         [](auto& r) { return walletText(runSync(r.boost("m9"))); }, {}, R"({"meme_id":"m9"})", "1  - - - -"},
        {"prank", true, "POST", "pranks/do.php", ok(outcome),
         [](auto& r) { return outcomeText(runSync(r.prank("jail", "7"))); }, {}, R"({"target_id":"7","kind":"jail"})",
         "3 7 pending"},
        {"undo", true, "POST", "pranks/undo.php", ok(R"({"wallet":{"balance":3},"target":{"id":7}})"),
         [](auto& r) { return outcomeText(runSync(r.undoPrank("7"))); }, {}, R"({"target_id":"7"})", "3 7 live"},
        {"end", true, "POST", "pranks/free.php", ok(outcome), [](auto& r) { return outcomeText(runSync(r.endPrank("7"))); },
         {}, R"({"target_id":"7"})", "3 7 pending"},
        {"land", true, "POST", "pranks/land.php", ok(R"({"landed":true})"),
         [](auto& r) { return QString(runSync(r.landPrank()) ? "landed" : "no"); }, {}, "{}", "landed"},
    };
    TestKit::checkWireCases(loop, repository, cases);
}

// Messages are matched exactly, so the lowercase "already yours" only becomes refused with that
// text, and a missing message becomes refused with none.
TEST_F(CoinRepositoryTest, RefusalsOfPayingOperationsByTheirWords)
{
    struct Case {
        QByteArray message;
        CoinError error;
    };
    const QList<Case> cases = {
        {"Not enough coins", CoinError::notEnoughCoins()},
        {"Already yours", CoinError::alreadyOwned()},
        {"Already pranked", CoinError::alreadyPranked()},
        {"Not pranked", CoinError::notPranked()},
        {"Once a day", CoinError::onceADay()},
        {"Can't be undone", CoinError::cantUndo()},
        {"already yours", CoinError::refused(QString("already yours"))},
        {QByteArray(), CoinError::refused()},
    };
    const QList<std::tuple<QByteArray, QByteArray, std::function<void()>>> operations = {
        {"GET", "coins/wallet.php", [&] { runSync(repository.wallet()); }},
        {"POST", "coins/buy.php", [&] { runSync(repository.buy("f1")); }},
        {"POST", "pranks/do.php", [&] { runSync(repository.prank("jail", "7")); }},
    };
    // Each message is tried against each operation, so all three must map refusals the same way.
    for (const Case& c : cases) {
        for (const auto& [method, path, run] : operations) {
            loop.answer(method, path, refusal(c.message));
            try {
                run();
                ADD_FAILURE() << path.constData() << " succeeded";
            } catch (const CoinError& error) {
                EXPECT_EQ(error, c.error) << c.message.constData() << " " << path.constData();
            }
        }
    }
}

TEST_F(CoinRepositoryTest, OtherFailuresPassThrough)
{
    // Landing and the shop do not map refusal messages, so the same 400 stays a server APIError.
    loop.answer("POST", "pranks/land.php", refusal("Not enough coins"));
    EXPECT_EQ(TestKit::apiErrorOf([&] { runSync(repository.landPrank()); }), APIError::server(400, QString("Not enough coins")));
    loop.answer("GET", "coins/shop.php", refusal("Not enough coins"));
    EXPECT_EQ(TestKit::apiErrorOf([&] { runSync(repository.shop()); }), APIError::server(400, QString("Not enough coins")));
    loop.answer("POST", "coins/buy.php", "{}", 500);
    EXPECT_EQ(TestKit::apiErrorOf([&] { runSync(repository.buy("f1")); }), APIError::http(500));
    // A target with id "0" is rejected as an account without an id, even inside a successful
    // answer.
    loop.answer("POST", "pranks/do.php", ok(R"({"wallet":{"balance":3},"target":{"id":"0"}})"));
    EXPECT_EQ(TestKit::apiErrorOf([&] { runSync(repository.prank("jail", "0")); }), APIError::decoding(accountWithoutId));
    // A missing balance, a non-string owned entry, a numeric frame, an envelope without data and
    // text that is not JSON all fail to decode the wallet.
    for (const QByteArray& broken : {ok(R"({"owned":[]})"), ok(R"({"balance":1,"owned":[1]})"), ok(R"({"balance":1,"frame":3})"),
                                     QByteArray(R"({"status":{"code":200}})"), QByteArray("not json")}) {
        loop.answer("GET", "coins/wallet.php", broken);
        EXPECT_EQ(TestKit::apiErrorOf([&] { runSync(repository.wallet()); }).kind(), APIError::Kind::decoding)
            << broken.constData();
    }
    loop.answer("POST", "pranks/land.php", ok(R"({"landed":1})"));
    EXPECT_EQ(TestKit::apiErrorOf([&] { runSync(repository.landPrank()); }).kind(), APIError::Kind::decoding)
        << "the landing flag is a JSON Boolean";
}
