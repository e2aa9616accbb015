/*
 * Runs the award and achievement repositories against a loopback API and checks what goes out and
 * what comes back. Each wire case gives a name, a sign-in flag (the signed-in cases send
 * account_id 42), the HTTP method and path, a canned answer, a call rendered to text, the expected
 * query and body, and the expected text; checkWireCases runs them all. The text helpers flatten
 * domain values into one compact string, so a single comparison checks every field and shows which
 * entries the decoder dropped. Further tests map refusals to CoinError, pass other failures
 * through as APIError, cover the signed-out viewer and build icon URLs.
 */
#include "DataLayer/Economy/AchievementRepositoryImpl.h"
#include "DataLayer/Economy/AwardRepositoryImpl.h"

#include "DataLayer/Api/APIError.h"
#include "DataLayer/Kit/ApiErrorOf.h"
#include "DataLayer/Kit/LoopbackAPI.h"
#include "Domain/Economy/CoinError.h"
#include "Support/Kit/RunSync.h"

#include <gtest/gtest.h>

using namespace DataLayer;
using Domain::CoinError;
using TestKit::LoopbackAPI;
using TestKit::runSync;

namespace {

// Wraps data in the success envelope under "data". The bytes are pasted in unchanged, so data must
// already be valid JSON.
QByteArray okAnswer(const QByteArray& data)
{
    return R"({"status":{"code":200},"data":)" + data + "}";
}

// Each award becomes id:title:emoji:price and awards are joined by spaces. The first arg fills %1
// to %3 and the second fills %4, so a missing title shows as an empty field.
QString awardsText(const QList<Domain::MemeAward>& awards)
{
    QStringList parts;
    for (const auto& award : awards)
        parts.append(QStringLiteral("%1:%2:%3:%4").arg(award.id, award.title, award.emoji).arg(award.price));
    return parts.join(u' ');
}

// QMap iterates in key order, so the text is sorted by award id whatever order the JSON used.
QString countsText(const QMap<QString, qint64>& counts)
{
    QStringList parts;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        parts.append(QStringLiteral("%1=%2").arg(it.key()).arg(it.value()));
    return parts.join(u',');
}

// Each giver becomes awardId/giverId@seconds, with "-" when the answer had no date.
QString giversText(const QList<Domain::MemeAward::Given>& givers)
{
    QStringList parts;
    for (const auto& given : givers)
        parts.append(QStringLiteral("%1/%2@%3").arg(given.awardId, given.giver.id,
                                                   given.date ? QString::number(given.date->unixSeconds()) : "-"));
    return parts.join(u' ');
}

// Icons are printed fully encoded, so a space in a file name shows as %20. A category is added in
// brackets only when the achievement has one.
QString achievementsText(const QList<Domain::Achievement>& achievements)
{
    QStringList parts;
    for (const auto& a : achievements) {
        QString text = QStringLiteral("%1:%2:%3:%4:%5").arg(a.id).arg(a.name, a.summary,
                                                             a.iconURL ? a.iconURL->toString(QUrl::FullyEncoded) : "-",
                                                             a.isEarned ? "earned" : "open");
        if (a.category)
            text += QStringLiteral("[%1:%2:%3]").arg(a.category->id).arg(a.category->name,
                                                                    a.category->iconURL ? a.category->iconURL->toString(QUrl::FullyEncoded) : "-");
        parts.append(text);
    }
    return parts.join(u' ');
}

// A missing rank prints "-", so a rank the decoder rejected can be told apart from a real one.
QString leaderboardText(const QList<Domain::LeaderboardEntry>& entries)
{
    QStringList parts;
    for (const auto& entry : entries)
        parts.append(QStringLiteral("%1#%2=%3").arg(entry.account.id, entry.rank ? QString::number(*entry.rank) : "-")
                         .arg(entry.score));
    return parts.join(u' ');
}

class AwardRepositoryTest : public ::testing::Test {
protected:
    LoopbackAPI loop;
    AwardRepositoryImpl repository{loop.api};
};

// Unlike the award repository, this one also reads the loop's credentials and takes a static base
// URL, which icon file names are joined onto.
class AchievementRepositoryTest : public ::testing::Test {
protected:
    LoopbackAPI loop;
    AchievementRepositoryImpl repository{loop.api, loop.credentials, QUrl("https://cdn.example.com/static")};
};

} // namespace

TEST_F(AwardRepositoryTest, OperationsOnTheWire)
{
    using Case = TestKit::WireCase<AwardRepositoryImpl>;
    // The catalogue keeps only kind "award" with a non-empty value. a0 (empty value) and the frame
    // are dropped, and the negative price -5 is kept. A missing title falls back to the id, the
    // string price "9" reads as 9 and the numeric value 3 prints as "3". Givers need both a user
    // with a non-zero id and an award_id, and the numeric id 6 is accepted.
    const QList<Case> cases = {
        {"catalogue", false, "GET", "coins/shop.php",
         okAnswer(R"([{"id":"a0","kind":"award","price":1,"value":""},{"id":"a1","kind":"award","price":-5,"value":"🔥"},
                {"id":"f","kind":"frame","price":1,"value":"x"},{"id":"a2","kind":"award","title":"Gem","price":"9","value":3}])"),
         [](auto& r) { return awardsText(runSync(r.awards())); }, {}, nullptr, "a1:a1:🔥:-5 a2:Gem:3:9"},
        {"give, counts as text", true, "POST", "awards/give.php",
         okAnswer(R"({"wallet":{"balance":4},"awards":"{\"a1\":3,\"a2\":\"2\"}"})"),
         [](auto& r) {
             // The counts can come as a JSON string holding an object or as an object, with values
             // as numbers or numeric strings. The next cases show that a number or a missing field
             // gives an empty map, not an error.
             const auto outcome = runSync(r.give("a1", "m1"));
             return QString::number(outcome.wallet.balance) + " " + countsText(outcome.awards);
         },
         {}, R"({"meme_id":"m1","award_id":"a1"})", "4 a1=3,a2=2"},
        {"give, counts as object", true, "POST", "awards/give.php",
         okAnswer(R"({"wallet":{"balance":4},"awards":{"a1":"3"}})"),
         [](auto& r) { return countsText(runSync(r.give("a1", "m1")).awards); }, {}, R"({"meme_id":"m1","award_id":"a1"})",
         "a1=3"},
        {"give, counts malformed", true, "POST", "awards/give.php", okAnswer(R"({"wallet":{"balance":4},"awards":12})"),
         [](auto& r) { return countsText(runSync(r.give("a1", "m1")).awards); }, {}, R"({"meme_id":"m1","award_id":"a1"})", ""},
        {"give, no counts", true, "POST", "awards/give.php", okAnswer(R"({"wallet":{"balance":4}})"),
         [](auto& r) { return countsText(runSync(r.give("a1", "m1")).awards); }, {}, R"({"meme_id":"m1","award_id":"a1"})", ""},
        {"givers", false, "GET", "awards/for_meme.php",
         okAnswer(R"([{"user":{"id":"5"},"award_id":"a1","created_at":60},{"award_id":"a2"},
                {"user":{"id":"0"},"award_id":"a1"},{"user":{"id":6},"award_id":"a2"},{"user":{"id":"7"}}])"),
         [](auto& r) { return giversText(runSync(r.given("m1"))); }, {{"meme_id", "m1"}}, nullptr, "a1/5@60 a2/6@-"},
    };
    TestKit::checkWireCases(loop, repository, cases);
}

// Refusals are told apart by status code: 402 is notEnoughCoins, and 409 is refused with the
// server's result text, or with none when the status has no result.
TEST_F(AwardRepositoryTest, GivingRefusalsAreCoinErrors)
{
    const QList<std::pair<QByteArray, CoinError>> cases = {
        {R"({"status":{"code":402,"result":"Not enough coins"}})", CoinError::notEnoughCoins()},
        {R"({"status":{"code":409,"result":"Already yours"}})", CoinError::refused(QString("Already yours"))},
        {R"({"status":{"code":409}})", CoinError::refused()},
    };
    // The loop is given a new answer before each call. ADD_FAILURE records a case in which give
    // returns instead of throwing.
    for (const auto& [answer, expected] : cases) {
        loop.answer("POST", "awards/give.php", answer);
        try {
            runSync(repository.give("a1", "m1"));
            ADD_FAILURE() << "given";
        } catch (const CoinError& error) {
            EXPECT_EQ(error, expected) << answer.constData();
        }
    }
    // An HTTP 503 is not a refusal, so it comes out as an APIError, not a CoinError.
    loop.answer("POST", "awards/give.php", "{}", 503);
    EXPECT_EQ(TestKit::apiErrorOf([&] { runSync(repository.give("a1", "m1")); }), APIError::http(503));
}

TEST_F(AchievementRepositoryTest, OperationsOnTheWire)
{
    using Case = TestKit::WireCase<AchievementRepositoryImpl>;
    // Traced in the expected text: ids 0 and missing are dropped and "5" reads as 5. Earned 1
    // counts as earned and "no" does not. An empty icon gives no URL. A category with id 0 is
    // dropped, so 6 has no brackets. This answer is a bare list with no envelope.
    const QByteArray achievements = R"([{"id":0,"name":"zero"},{"id":"5","name":"Five","description":"d","icon":"five star.png",
        "earned":1,"category":{"id":2,"icon":"c.png"}},{"id":6,"icon":"","category":{"id":0,"name":"none"}},{"name":"no id"},
        {"id":7,"earned":"no"}])";
    // Missing scores read as 0, the string "40" as 40, and ranks 0 and -2 print "-". Rows without
    // an account id or with id "0" are dropped, leaving 5, 6 and 8.
    const QByteArray rows = R"([{"user":{"account":{"id":"5"}},"score":"40","rank":1},{"user":{"account":{"id":"6"}},"rank":0},
        {"user":{"account":{"id":"8"}},"rank":-2,"score":3},{"user":{}},{"score":9},{"user":{"account":{"id":"0"}}}])";
    const QString five = "5:Five:d:https://cdn.example.com/static/achievement/icons/five%20star.png:earned"
                         "[2::https://cdn.example.com/static/achievement/icons/c.png]";
    // An empty id list adds no achievement_ids parameters, while a list is sent as indexed
    // parameters in the order given. The trigger's answer "whatever" is never decoded. An envelope
    // without data gives an empty leaderboard. Signed out, the score update still goes out, with
    // user_id "0", and ignores the 500 inside its body.
    const QList<Case> cases = {
        {"all achievements", false, "GET", "achievement/get.php", achievements,
         [](auto& r) { return achievementsText(runSync(r.achievements("9", std::nullopt))); }, {{"account_id", "9"}}, nullptr,
         five + " 6:::-:open 7:::-:open"},
        {"no ids", true, "GET", "achievement/get.php", "[]",
         [](auto& r) { return achievementsText(runSync(r.achievements("9", QList<qint64>{}))); }, {{"account_id", "9"}},
         nullptr, ""},
        {"some ids", true, "GET", "achievement/get.php", "[]",
         [](auto& r) { return achievementsText(runSync(r.achievements("9", QList<qint64>{12, 7, 3}))); },
         {{"account_id", "9"}, {"achievement_ids[0]", "12"}, {"achievement_ids[1]", "7"}, {"achievement_ids[2]", "3"}},
         nullptr, ""},
        {"trigger", true, "GET", "achievement/trigger.php", "whatever",
         [](auto& r) { runSync(r.trigger(Domain::AchievementTrigger::sharedMeme)); return QString("sent"); },
         {{"account_id", "42"}, {"trigger", "8"}}, nullptr, "sent"},
        {"leaderboard signed out", false, "GET", "leaderboard/get.php", okAnswer(rows),
         [](auto& r) { return leaderboardText(runSync(r.leaderboard(7, false))); }, {{"days", "7"}}, nullptr,
         "5#1=40 6#-=0 8#-=3"},
        {"leaderboard by points", true, "GET", "leaderboard/get.php", R"({"status":{"code":200}})",
         [](auto& r) { return leaderboardText(runSync(r.leaderboard(0, true))); },
         {{"days", "0"}, {"by", "points"}, {"account_id", "42"}}, nullptr, ""},
        {"score signed in", true, "GET", "users/update_score.php", "",
         [](auto& r) { runSync(r.updateScore()); return QString("sent"); }, {{"user_id", "7"}, {"account_id", "42"}},
         nullptr, "sent"},
        {"score signed out", false, "GET", "users/update_score.php", R"({"status":{"code":500}})",
         [](auto& r) { runSync(r.updateScore()); return QString("sent"); }, {{"user_id", "0"}}, nullptr, "sent"},
    };
    TestKit::checkWireCases(loop, repository, cases);
}

TEST_F(AchievementRepositoryTest, SignedOutAndFailures)
{
    // While signed out, the trigger returns normally and sends no request, and the viewer id is
    // empty.
    runSync(repository.trigger(Domain::AchievementTrigger::likeGiven));
    EXPECT_EQ(runSync(repository.viewerAccountId()), std::nullopt);
    EXPECT_TRUE(loop.requests().isEmpty()) << "a trigger while signed out sends nothing";
    loop.signIn("42");
    EXPECT_EQ(runSync(repository.viewerAccountId()), QString("42"));

    // A non-200 status inside the body becomes a server error carrying its result text.
    loop.answer("GET", "leaderboard/get.php", R"({"status":{"code":403,"result":"No"}})");
    EXPECT_EQ(TestKit::apiErrorOf([&] { runSync(repository.leaderboard(7, false)); }), APIError::server(403, QString("No")));
    // Achievements are expected as a bare list, so the usual envelope fails to decode.
    loop.answer("GET", "achievement/get.php", R"({"status":{"code":200},"data":[]})");
    EXPECT_EQ(TestKit::apiErrorOf([&] { runSync(repository.achievements("9", std::nullopt)); }).kind(),
              APIError::Kind::decoding)
        << "achievements come as a bare list";
    loop.answer("GET", "achievement/trigger.php", "", 500);
    EXPECT_EQ(TestKit::apiErrorOf([&] { runSync(repository.trigger(Domain::AchievementTrigger::likeGiven)); }),
              APIError::http(500));
}

// The name is joined as achievement/icons/<name> under the base path, with or without a trailing
// slash. '?' is percent-encoded as part of the path, not read as the start of a query.
TEST(AchievementIcons, NamesLandInTheIconFolderOfAnyBase)
{
    EXPECT_EQ(AchievementRepositoryImpl::iconURL(QUrl("https://x.example"), "a.png"),
              QUrl("https://x.example/achievement/icons/a.png"));
    EXPECT_EQ(AchievementRepositoryImpl::iconURL(QUrl("https://x.example/s/"), "a b?.png").toString(QUrl::FullyEncoded),
              QString("https://x.example/s/achievement/icons/a%20b%3F.png"));
}
