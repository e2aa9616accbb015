/*
 * Checks how account JSON is decoded into AccountDTO and mapped to Domain::Account, how user rows
 * are filtered, and how the server's escaped emoji text is decoded and encoded. The helpers run
 * the same two steps the repositories use, decodeJSON then mapAccount, so each case covers both
 * the loose decoding of ids, flags and times and the mapping rules that reject an unusable id. The
 * tests share no state and may run in any order.
 */
#include "DataLayer/Accounts/AccountDTO.h"
#include "DataLayer/Accounts/ServerEmoji.h"
#include "DataLayer/Api/APIError.h"
#include "DataLayer/Api/Envelope.h"

#include <functional>
#include <gtest/gtest.h>

using namespace DataLayer;
using Domain::Account;
using Support::Date;

namespace {

// Decodes and maps in one call, so failures from either step reach the caller as a thrown
// APIError.
Account mapped(const char* json)
{
    return mapAccount(decodeJSON<AccountDTO>(json));
}

// Returns true only for the exact decoding error about a missing id. Any other APIError gives
// false, and an exception of another type escapes and fails the test.
bool refusedForId(const char* json)
{
    try {
        mapped(json);
    } catch (const APIError& error) {
        return error == APIError::decoding("Account without an id");
    }
    // Reached only when mapping succeeded, meaning the id was kept.
    return false;
}

} // namespace

TEST(MapAccount, IdsThatAreRefused)
{
    // Zero as a number or as the string "0", the empty string, null, an object and an array all
    // count as no id. Only these exact forms are refused, so " 0" and "00" pass as ordinary text.
    const std::pair<const char*, bool> cases[] = {
        {R"({"id": 0})", true},       {R"({"id": "0"})", true},   {R"({"id": ""})", true},
        {R"({"id": null})", true},    {R"({"id": {}})", true},    {R"({"id": []})", true},
        {R"({"id": 17})", false},     {R"({"id": " 0"})", false}, {R"({"id": "00"})", false},
        {R"({"id": 17.9})", false},
    };
    for (const auto& [json, refused] : cases)
        EXPECT_EQ(refusedForId(json), refused) << json;
    // A numeric id becomes its decimal text, and 17.9 maps to "17", so the fraction is dropped
    // rather than rounded up.
    EXPECT_EQ(mapped(R"({"id": 17})").id, "17");
    EXPECT_EQ(mapped(R"({"id": 17.9})").id, "17");
    // A string id is kept verbatim, leading space included.
    EXPECT_EQ(mapped(R"({"id": " 0"})").id, " 0");

    // A missing id key already fails in decodeJSON. A present but zero or empty id decodes and is
    // then refused by mapAccount.
    try {
        decodeJSON<AccountDTO>(R"({"username": "x"})");
        ADD_FAILURE() << "an account without an id key does not decode";
    } catch (const APIError& error) {
        EXPECT_EQ(error.kind(), APIError::Kind::decoding);
    }
    // Text fields are strict while ids and flags are loose: a number for username or a boolean for
    // frame throws at decoding.
    EXPECT_THROW(decodeJSON<AccountDTO>(R"({"id": 1, "username": 5})"), APIError) << "a text must be a string";
    EXPECT_THROW(decodeJSON<AccountDTO>(R"({"id": 1, "frame": true})"), APIError);
}

TEST(MapAccount, FieldsFlagsAndTimes)
{
    // Flags arrive as "yes", 1 and "true" and read as true, while false and "0" read as false.
    // Score and createdAt arrive as strings and are parsed, and the unknown key is ignored.
    const Account full = mapped(R"({"id": "9", "username": "ann", "email": "", "avatarUrl": "https://i.example/a.png",
        "bio": "b", "website": "w", "coverPhotoPath": "c/p.jpg", "accessToken": "tok", "createdAt": "1700000000",
        "isTemporary": "yes", "isBot": 1, "isModerator": "true", "isCurator": false, "isBanned": "0",
        "disableFollow": true, "score": "42", "daroduv_id": "d-1", "unknown": [1]})");
    EXPECT_EQ(full.username, QString("ann"));
    EXPECT_EQ(full.email, QString("")) << "an empty text stays";
    EXPECT_EQ(full.avatarURL, QUrl("https://i.example/a.png"));
    EXPECT_EQ(full.accessToken, QString("tok"));
    EXPECT_EQ(full.createdAt, Date::fromUnixSeconds(1700000000));
    EXPECT_TRUE(full.isTemporary && full.isBot && full.isModerator && full.disableFollow);
    EXPECT_FALSE(full.isCurator || full.isBanned);
    EXPECT_EQ(full.score, 42);
    EXPECT_EQ(full.daroduvId, QString("d-1"));

    // Null flags read as false and the score defaults to 0. Missing or null texts and times become
    // nullopt, and so do an empty avatarUrl and daroduv_id, whereas the empty email above is kept.
    const Account bare = mapped(R"({"id": "9", "isBot": null, "avatarUrl": "", "daroduv_id": "", "createdAt": null})");
    EXPECT_FALSE(bare.isBot);
    EXPECT_EQ(bare.score, 0);
    EXPECT_EQ(bare.avatarURL, std::nullopt);
    EXPECT_EQ(bare.daroduvId, std::nullopt);
    EXPECT_EQ(bare.createdAt, std::nullopt);
    EXPECT_EQ(bare.username, std::nullopt);
    // A string that does not parse as a usable URL also gives no avatar.
    EXPECT_EQ(mapped(R"({"id": "9", "avatarUrl": "not a url"})").avatarURL, std::nullopt);

    // The god flag keeps its unknown state.
    EXPECT_EQ(bare.god, std::nullopt);
    // Unlike the other flags, isGod maps to an optional: absent or null stay unknown, while false
    // and "1" set it.
    EXPECT_EQ(mapped(R"({"id": "9", "isGod": false})").god, false);
    EXPECT_EQ(mapped(R"({"id": "9", "isGod": "1"})").god, true);
    EXPECT_EQ(mapped(R"({"id": "9", "isGod": null})").god, std::nullopt);
}

TEST(MapAccount, CosmeticsAndPranks)
{
    struct CosmeticsCase {
        const char* json;
        std::optional<Domain::Cosmetics> cosmetics;
    };
    // Cosmetics exist only when a snake_case key carries a value. An empty frame still counts, but
    // an empty flair or an expiry alone does not, and camelCase keys are not read. The flair's
    // escaped emoji passes through server emoji decoding.
    const CosmeticsCase cosmetics[] = {
        {R"({"id": "1", "flair_until": 100})", std::nullopt},
        {R"({"id": "1", "frame": ""})", Domain::Cosmetics{QString(""), std::nullopt, std::nullopt, std::nullopt}},
        {R"({"id": "1", "flair": ""})", std::nullopt},
        {R"({"id": "1", "name_color": "gold", "flair": "\\ud83d\\udd25", "flair_until": 100})",
         Domain::Cosmetics{std::nullopt, QString("gold"), QString("🔥"), Date::fromUnixSeconds(100)}},
        {R"({"id": "1", "nameColor": "gold", "flairUntil": 5})", std::nullopt},
    };
    for (const auto& c : cosmetics)
        EXPECT_EQ(mapped(c.json).cosmetics, c.cosmetics) << c.json;

    struct PrankCase {
        const char* json;
        std::optional<Domain::Prank> prank;
    };
    // A prank needs a nonempty kind and an expiry above zero, so 0, -5 or a missing until drops
    // it. The expiry may be a string, and an empty prank_by_name maps to no name.
    const PrankCase pranks[] = {
        {R"({"id": "1", "prank_kind": "jail", "prank_until": 0})", std::nullopt},
        {R"({"id": "1", "prank_kind": "jail", "prank_until": -5})", std::nullopt},
        {R"({"id": "1", "prank_kind": "jail"})", std::nullopt},
        {R"({"id": "1", "prank_kind": "", "prank_until": 100})", std::nullopt},
        {R"({"id": "1", "prank_until": 100})", std::nullopt},
        {R"({"id": "1", "prank_kind": "jail", "prank_until": "100", "prank_by_name": ""})",
         Domain::Prank{"jail", Date::fromUnixSeconds(100), std::nullopt}},
        {R"({"id": "1", "prank_kind": "jail", "prank_until": 100, "prank_by_name": "bo"})",
         Domain::Prank{"jail", Date::fromUnixSeconds(100), QString("bo")}},
    };
    for (const auto& c : pranks)
        EXPECT_EQ(mapped(c.json).prank, c.prank) << c.json;
}

TEST(MapAccount, RowsKeepOnlyAccountsThatMap)
{
    // Lossy elements let the list decode even though one element is a bare number and one row has
    // no account.
    const auto rows = decodeEnvelopeIfPresent<QList<Lossy<UserRowDTO>>>(R"({"status": {"code": 200}, "data": [
        {"account": {"id": 1}}, {"other": 1}, {"account": {"id": "0"}}, 7, {"account": {"id": 3, "bio": 4}},
        {"account": {"id": "4"}}]})");
    // mapAccountRows drops rows without an account, with id "0", or whose account fails to decode
    // (bio 4 is not a string). That leaves ids 1 and 4, in order.
    const QList<Account> accounts = mapAccountRows(rows);
    ASSERT_EQ(accounts.size(), 2);
    EXPECT_EQ(accounts[0].id, "1");
    EXPECT_EQ(accounts[1].id, "4");
    // An envelope without data, or nullopt passed directly, gives an empty list rather than an
    // error.
    EXPECT_TRUE(mapAccountRows(std::nullopt).isEmpty());
    EXPECT_TRUE(mapAccountRows(decodeEnvelopeIfPresent<QList<Lossy<UserRowDTO>>>(R"({"status": {"code": 200}})")).isEmpty());
}

TEST(ServerEmoji, EscapedFormsRoundTrip)
{
    const std::pair<const char*, const char*> decoded[] = {
        {R"(\ud83d\ude02)", "😂"},
        {"😂", "😂"},
        {"abc", "abc"},
        {R"(a\\b)", R"(a\b)"},
        {R"(\351t\351)", "été"},
        {R"(\uD83D\uDE02!)", "😂!"},
        {R"(\u12)", R"(\u12)"},
        {R"(\ud83d)", R"(\ud83d)"},
        {R"(\ude02\ud83d)", R"(\ude02\ud83d)"},
        {R"(x\q)", R"(x\q)"},
        {R"(é\u0041)", R"(é\u0041)"},
        {R"(trailing\)", R"(trailing\)"},
    };
    for (const auto& [server, text] : decoded)
        EXPECT_EQ(decodeServerEmoji(QString(server)), QString(text)) << server;
    // Empty text decodes to nullopt, the same as a missing value.
    EXPECT_EQ(decodeServerEmoji(QString("")), std::nullopt);
    EXPECT_EQ(decodeServerEmoji(std::nullopt), std::nullopt);

    EXPECT_EQ(encodeServerEmoji("😂"), R"(\ud83d\ude02)");
    EXPECT_EQ(encodeServerEmoji("é"), R"(\351)");
    EXPECT_EQ(encodeServerEmoji("plain"), "plain");
    const QString lone = QString(QChar(0xD83D)) + "x";
    EXPECT_EQ(encodeServerEmoji(lone), lone);
    for (const QString& text : {QString("👍🏽 family 👨‍👩‍👧 ok"), QString(R"(back\slash \u0041)"), QString("ümlaut 中文")})
        EXPECT_EQ(decodeServerEmoji(encodeServerEmoji(text)), text) << text.toStdString();
    // mapAccount runs preferredEmoji through the server emoji decoding.
    EXPECT_EQ(mapped(R"({"id": "1", "preferredEmoji": "\\ud83d\\ude02"})").preferredEmoji, QString("😂"));
}
