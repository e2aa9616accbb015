/*
 * Checks the stored JSON form of accounts, templates, sounds and meme documents. Values with every
 * optional field set, and with none, must come back equal from roundTrip, and unset optionals are
 * left out of the output. The submitter's access token is never written, reading tolerates unknown
 * keys, nulls and lower-case UUIDs, and malformed input raises Support::Json::JsonError. The
 * builders below fill every field, so a field dropped in either direction shows up as an
 * inequality. Enum-like values are stored as an object with one case key, which the
 * invalidKeyCount failures check.
 */
#include "Domain/Memes/MemeDocument.h"
#include "tests/Domain/Memes/JsonTesting.h"
#include "tests/Domain/Memes/Samples.h"

#include "Support/Ids.h"

#include <QJsonDocument>

using namespace Domain;
using namespace DomainTesting;

namespace {
// Sets every Account field, including nested Cosmetics and Prank, an access token and a fractional
// createdAt.
Account fullAccount()
{
    return Account{
        .id = "1",
        .username = "ann",
        .email = "ann@example.com",
        .avatarURL = QUrl("https://example.com/a.png"),
        .bio = "bio",
        .website = "https://ann.example.com",
        .preferredEmoji = "🦊",
        .coverPhotoPath = "covers/1.jpg",
        .accessToken = "token",
        .createdAt = Support::Date{718374823.125},
        .isTemporary = true,
        .isBot = true,
        .isModerator = true,
        .isCurator = true,
        .isBanned = true,
        .disableFollow = true,
        .score = 9007199254740991,
        .cosmetics = Cosmetics{"f1", "c1", "🔥", Support::Date{1.5}},
        .daroduvId = "dk-1",
        .prank = Prank{"jail", Support::Date{100.25}, "bob"},
        .god = false,
    };
}

// Adds to the sample library template a fully styled box and one with all optional text fields
// unset. It also sets a submitter, mixed reviews and the remaining optional fields.
Template fullTemplate()
{
    Template t = libraryTemplate(42, {TemplateTextBox{0.1, 0.2, 0.3, 0.4, 40, "Top", "Arial", "#FF0000"},
                                      TemplateTextBox{0, 0, 1, 0.25, 0, std::nullopt, std::nullopt, std::nullopt}});
    t.submitter = sampleAccount();
    t.reviews = {{true}, {false}};
    t.isFavorite = true;
    t.trendingTopic = "cats";
    t.isAwaitingReview = true;
    return t;
}

// Covers text, each sticker source, an image and a band text layer with a placeholder appended by
// hand, plus a soundtrack and an effect.
MemeDocument fullDocument()
{
    MemeDocument d{QUuid::createUuid(), MemeBackground::fromTemplate(fullTemplate()), MemeStyle::freeform, {},
                   Support::Date{718374823.123456789},
                   MemeSoundtrack(MemeSoundtrack::Source::file("sound.m4a", "Song"), 10, 2, 0.5), MemeEffect::noir};
    d.addText("Hello");
    d.addSticker(StickerSource::giphy({"g1", QUrl("https://g.example.com/p.gif"), QUrl("https://g.example.com/i.gif")}));
    d.addSticker(StickerSource::remote(QUrl("https://example.com/s.png")));
    d.addSticker(StickerSource::bundled(""));
    d.addImage("layer-1.png", 2.5);
    d.layers.append(MemeLayer{QUuid::createUuid(), MemeLayer::Content::text("", TextStyle::band()),
                              MemeLayer::Placement::band(), QString("hint")});
    return d;
}
} // namespace

TEST(StoredJson, EveryValueRoundTrips)
{
    // withoutOptionals, godAbsent and bare each clear what the full values set, checking that
    // absent values come back absent rather than defaulted.
    Account withoutOptionals = sampleAccount();
    Account godAbsent = fullAccount();
    godAbsent.god.reset();
    const MemeDocument document = fullDocument();
    MemeDocument bare = document;
    bare.soundtrack.reset();
    bare.effect.reset();
    // A video background with an upper-case extension must come back with its name unchanged.
    bare.background = MemeBackground::video("background.MP4");
    bare.layers.clear();

    EXPECT_EQ(roundTrip(fullAccount()), fullAccount());
    EXPECT_EQ(roundTrip(withoutOptionals), withoutOptionals);
    EXPECT_EQ(roundTrip(godAbsent), godAbsent);
    EXPECT_EQ(roundTrip(Cosmetics{}), Cosmetics{});
    EXPECT_EQ(roundTrip(Prank{"tomato", Support::Date{3}, std::nullopt}), (Prank{"tomato", Support::Date{3}, std::nullopt}));
    EXPECT_EQ(roundTrip(fullTemplate()), fullTemplate());
    EXPECT_EQ(roundTrip(gifTemplate("abc")), gifTemplate("abc"));
    EXPECT_EQ(roundTrip(PixelSize{300, 200}), (PixelSize{300, 200}));
    EXPECT_EQ(roundTrip(MemeBackground::photo("background.jpg")), MemeBackground::photo("background.jpg"));
    EXPECT_EQ(roundTrip(document), document);
    EXPECT_EQ(roundTrip(bare), bare);
    // Layers, soundtracks and templates are also round-tripped on their own, not only inside the
    // document.
    for (const MemeLayer& layer : document.layers)
        EXPECT_EQ(roundTrip(layer), layer);
    EXPECT_EQ(roundTrip(*document.soundtrack), *document.soundtrack);
    const MemeSoundtrack library(MemeSoundtrack::Source::library("boom"), 3, 1, 1);
    EXPECT_EQ(roundTrip(library), library);
}

TEST(StoredJson, OptionalKeysAreLeftOut)
{
    // sampleAccount sets none of these keys, so none may appear, not even as null.
    const QJsonObject account = sampleAccount().toJson();
    for (const char* key : {"username", "email", "avatarURL", "accessToken", "createdAt", "cosmetics", "prank", "god"})
        EXPECT_FALSE(account.contains(key)) << key;
    // A present false is still written; only absence is omitted.
    EXPECT_EQ(fullAccount().toJson().value("god"), QJsonValue(false));

    Template bare = gifTemplate("x");
    const QJsonObject t = bare.toJson();
    for (const char* key : {"pixelSize", "submitter", "trendingTopic"})
        EXPECT_FALSE(t.contains(key)) << key;
    // Source cases are written as an object keyed by the case name, with named inner fields.
    EXPECT_EQ(t.value("source"), json(R"({"giphy":{"id":"x"}})"));
    EXPECT_EQ(libraryTemplate(42).toJson().value("source"), json(R"({"library":{"id":42}})"));

    // Cosmetics with nothing set encodes as an empty object.
    EXPECT_EQ(Cosmetics{}.toJson(), QJsonObject());
    EXPECT_FALSE((Prank{"jail", Support::Date{1}, std::nullopt}.toJson().contains("byName")));

    MemeDocument d = fullDocument();
    d.soundtrack.reset();
    d.effect.reset();
    const QJsonObject o = d.toJson();
    EXPECT_FALSE(o.contains("soundtrack"));
    EXPECT_FALSE(o.contains("effect"));
    // The document id is written in upper case.
    EXPECT_EQ(o.value("id").toString(), o.value("id").toString().toUpper());
}

TEST(StoredJson, TemplateSubmitterNeverCarriesAToken)
{
    Template t = libraryTemplate(1);
    // fullAccount carries an access token, yet the encoded submitter omits it. Reading gives back
    // the account as withoutAccessToken() returns it.
    t.submitter = fullAccount();
    EXPECT_FALSE(t.toJson().value("submitter").toObject().contains("accessToken"));
    EXPECT_EQ(roundTrip(t).submitter, fullAccount().withoutAccessToken());
    const MemeDocument document{QUuid::createUuid(), MemeBackground::fromTemplate(t), MemeStyle::topAndBottom, {}, {}, {}, {}};
    // The whole encoded document is searched as text, and both the key accessToken and its value
    // contain "token", so neither may appear anywhere.
    EXPECT_FALSE(Support::Json::encode(document.toJson()).contains("token"));
}

TEST(StoredJson, ReadingIsTolerantWhereAllowed)
{
    // Unknown keys, null optionals, lower-case UUIDs and enum objects with inner keys of their own.
    const MemeDocument read = MemeDocument::fromJson(json(R"({
        "id": "e621e1f8-c36c-495a-93fc-0c247a3e6e5f", "extra": [1, 2],
        "background": {"photo": {"fileName": "background.jpg", "more": 1}, "note": "ignored"},
        "style": "topAndBottom", "createdAt": 1.5, "soundtrack": null, "effect": null,
        "layers": [{"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "placeholder": null,
                    "content": {"sticker": {"_0": {"remote": {"_0": "https://example.com/s.png"}, "other": {}}}},
                    "placement": {"bottom": {"ignored": true}}}]})"));
    // A lower-case id is accepted and reads as the same UUID, which Ids::text prints in upper
    // case.
    EXPECT_EQ(Support::Ids::text(read.id), QString("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"));
    EXPECT_EQ(read.background, MemeBackground::photo("background.jpg"));
    EXPECT_EQ(read.soundtrack, std::nullopt);
    EXPECT_EQ(read.effect, std::nullopt);
    ASSERT_EQ(read.layers.size(), 1);
    EXPECT_EQ(read.layers[0].content, MemeLayer::Content::sticker(StickerSource::remote(QUrl("https://example.com/s.png"))));
    EXPECT_EQ(read.layers[0].placement, MemeLayer::Placement::bottom());
    EXPECT_EQ(read.layers[0].placeholder, std::nullopt);

    // Unknown keys and a null username are accepted. Cosmetics whose only known key is null read
    // as the default, and a missing god stays unset.
    const Account account = Account::fromJson(json(
        R"({"id":"9","username":null,"isTemporary":false,"isBot":false,"isModerator":false,"isCurator":false,"isBanned":false,"disableFollow":false,"score":3,"unknown":"x","cosmetics":{"nameColor":null,"extra":1}})"));
    EXPECT_EQ(account.username, std::nullopt);
    EXPECT_EQ(account.cosmetics, Cosmetics{});
    EXPECT_EQ(account.god, std::nullopt);

    // A box needs only its geometry and pointSize; the three text fields default to unset.
    const TemplateTextBox box = TemplateTextBox::fromJson(json(R"({"x":0,"y":0,"width":1,"height":1,"pointSize":0})"));
    EXPECT_EQ(box.text, std::nullopt);
    EXPECT_EQ(box.fontName, std::nullopt);
    EXPECT_EQ(box.textColorHex, std::nullopt);

    // An unknown key beside exactly one known case is ignored.
    EXPECT_EQ(Template::Source::fromJson(json(R"({"library":{"id":5},"other":{}})")), Template::Source::library(5));
    EXPECT_EQ(StickerSource::fromJson(json(R"({"remote":{"_0":"https://e.com/a.gif"},"x":1})")).isAnimated(), false);
}

TEST(StoredJson, ReadingFailures)
{
    // Every Account flag. account() puts the id and these flags first and appends rest, which must
    // start with a comma when not empty.
    const char* accountBase = R"("isTemporary":false,"isBot":false,"isModerator":false,"isCurator":false,"isBanned":false,"disableFollow":false)";
    const auto account = [&](const char* rest) { return QString(R"({"id":"1",%1%2})").arg(accountBase, rest).toUtf8(); };
    // Each case must throw JsonError. A case naming a message also checks its text;
    // invalidKeyCount marks zero or several case keys where one is required.
    const struct {
        const char* name;
        std::function<void()> read;
        QString message; // empty: any JSON error
    } cases[] = {
        {"account without score", [&] { Account::fromJson(json(account(""))); }, {}},
        {"fractional score", [&] { Account::fromJson(json(account(R"(,"score":1.5)"))); }, {}},
        {"null flag", [&] { Account::fromJson(json(R"({"id":"1","isTemporary":false,"isBot":null,"isModerator":false,"isCurator":false,"isBanned":false,"disableFollow":false,"score":1})")); }, {}},
        {"string flag", [&] { Account::fromJson(json(account(R"(,"score":1,"god":"yes")"))); }, {}},
        {"cosmetics frame number", [&] { Account::fromJson(json(account(R"(,"score":1,"cosmetics":{"frame":3})"))); }, {}},
        {"prank without until", [&] { Account::fromJson(json(account(R"(,"score":1,"prank":{"kind":"jail"})"))); }, {}},
        {"source with both cases", [] { Template::Source::fromJson(json(R"({"library":{"id":1},"giphy":{"id":"a"}})")); }, invalidKeyCount},
        {"source without a case", [] { Template::Source::fromJson(json(R"({"other":{"id":1}})")); }, invalidKeyCount},
        {"library id as text", [] { Template::Source::fromJson(json(R"({"library":{"id":"1"}})")); }, {}},
        {"giphy id as number", [] { Template::Source::fromJson(json(R"({"giphy":{"id":1}})")); }, {}},
        {"template without isAwaitingReview", [] {
             // Starts from a valid template so that the one removed key is the only fault.
             QJsonObject o = libraryTemplate(1).toJson();
             o.remove("isAwaitingReview");
             Template::fromJson(o);
         }, {}},
        {"template with a bad URL", [] {
             QJsonObject o = libraryTemplate(1).toJson();
             o.insert("imageURL", "not a url");
             Template::fromJson(o);
         }, {}},
        {"box without pointSize", [] { TemplateTextBox::fromJson(json(R"({"x":0,"y":0,"width":1,"height":1})")); }, {}},
        {"size with fraction", [] { PixelSize::fromJson(json(R"({"width":1.5,"height":1})")); }, {}},
        {"sticker with two cases", [] { StickerSource::fromJson(json(R"({"bundled":{"_0":"a"},"remote":{"_0":"https://e.com"}})")); }, invalidKeyCount},
        {"sticker without a case", [] { StickerSource::fromJson(json(R"({})")); }, invalidKeyCount},
        {"giphy sticker without imageURL", [] { StickerSource::fromJson(json(R"({"giphy":{"_0":{"id":"a","previewURL":"https://e.com/p"}}})")); }, {}},
        {"background with two cases", [] { MemeBackground::fromJson(json(R"({"photo":{"fileName":"a"},"video":{"fileName":"b"}})")); }, invalidKeyCount},
        {"background without a case", [] { MemeBackground::fromJson(json(R"({"drawing":{}})")); }, invalidKeyCount},
        {"photo with _0", [] { MemeBackground::fromJson(json(R"({"photo":{"_0":"a"}})")); }, {}},
        {"unknown style", [] {
             // Style names are matched case-sensitively: "TopAndBottom" differs from the stored
             // "topAndBottom".
             QJsonObject o = fullDocument().toJson();
             o.insert("style", "TopAndBottom");
             MemeDocument::fromJson(o);
         }, {}},
        {"unknown effect", [] {
             QJsonObject o = fullDocument().toJson();
             o.insert("effect", "sepia");
             MemeDocument::fromJson(o);
         }, {}},
        {"bad document id", [] {
             QJsonObject o = fullDocument().toJson();
             // A document id must parse as a UUID.
             o.insert("id", "1234");
             MemeDocument::fromJson(o);
         }, {}},
        {"bad nested layer", [] {
             QJsonObject o = fullDocument().toJson();
             // A layer with only an id makes the whole document fail, so errors in nested values
             // are not skipped.
             o.insert("layers", QJsonArray{QJsonObject{{"id", "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"}}});
             MemeDocument::fromJson(o);
         }, {}},
    };
    for (const auto& c : cases) {
        try {
            // Reading without an error counts as a failure, and an exception other than JsonError
            // escapes the catch and fails the test.
            c.read();
            ADD_FAILURE() << c.name << ": read fine";
        } catch (const Support::Json::JsonError& error) {
            if (!c.message.isEmpty())
                EXPECT_EQ(error.message(), c.message) << c.name;
        }
    }
}
