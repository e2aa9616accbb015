/*
 * Tests how push payloads are read. DeepLink::kindOfPush and DeepLink::push turn the JSON object
 * into a notification kind and a link. PushAttachment picks an attachment URL and a file
 * extension. OpenContent names the meme or chat a push concerns and which one it refreshes.
 * payload() parses the JSON text of each case.
 */
#include "Domain/App/DeepLink.h"
#include "Domain/App/OpenContent.h"
#include "Domain/App/PushAttachment.h"

#include "Domain/App/TestPrinters.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace Domain;

namespace {

PushPayload payload(const char* json)
{
    // A parse failure is reported with EXPECT, so the case continues with the empty object of a
    // null document.
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(json), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json;
    return document.object();
}

DeepLink meme(const QString& id, std::optional<QString> comment, bool showsComments)
{
    return DeepLink::meme(CommentLink{id, std::move(comment), showsComments});
}

} // namespace

TEST(PushPayload, ReadsTheKind)
{
    const struct {
        const char* json;
        std::optional<NotificationKind> kind;
    } cases[] = {
        {R"({"custom": {"a": {"type": 8}}})", NotificationKind::newMessage},
        {R"({"custom": {"a": {"type": "8"}}})", NotificationKind::newMessage},
        {R"({"type": "+8"})", NotificationKind::newMessage},
        {R"({"type": 8.0})", NotificationKind::newMessage},
        {R"({"type": "8a"})", std::nullopt},
        {R"({"type": ""})", std::nullopt},
        {R"({"type": 99})", std::nullopt},
        {R"({"type": -1})", std::nullopt},
        {R"({"type": true})", std::nullopt},
        {R"({})", std::nullopt},
        // With "custom" > "a" the data is read only there.
        {R"({"type": 8, "custom": {"a": {"content_id": "1"}}})", std::nullopt},
        // "custom" without an "a" object: the top level is the data.
        {R"({"type": 5, "custom": {"a": "x"}})", NotificationKind::newFollower},
    };
    // type may be an integer, a whole double, or a decimal string with a sign; empty or partly
    // numeric text, unknown numbers, negatives and booleans give nothing. When custom.a is an
    // object, only it is read, so the top-level type is ignored; otherwise the top level is the
    // data.
    for (const auto& c : cases)
        EXPECT_EQ(DeepLink::kindOfPush(payload(c.json)), c.kind) << c.json;
}

TEST(PushPayload, OpensItsLink)
{
    const struct {
        const char* json;
        std::optional<DeepLink> link;
    } cases[] = {
        {R"({"custom": {"a": {"type": 8, "content_id": 123}}})", DeepLink::chat("123")},
        {R"({"custom": {"a": {"type": "8", "content_ids": [456, 789]}}})", DeepLink::chat("456")},
        {R"({"type": 8, "content_id": "", "content_ids": ["", "789"]})", std::nullopt},
        {R"({"type": "8a", "content_id": 123})", std::nullopt},
        {R"({"type": 4, "content_id": "12"})", DeepLink::profile("12")},
        {R"({"type": 4, "content_id": "0"})", DeepLink::profile("0")},
        {R"({"type": 4})", std::nullopt},
        {R"({"type": 15, "meme_id": "5", "parent_comment_id": "9"})", meme("5", "9", true)},
        {R"({"type": 15, "content_id": 7})", meme("7", std::nullopt, true)},
        {R"({"type": 15})", std::nullopt},
        {R"({"type": 12, "content_ids": ["3", "x", 7]})", DeepLink::achievementsEarned({3, 7})},
        {R"({"type": 12, "content_ids": ["x", "y"]})", DeepLink::myProfile()},
        {R"({"type": 12, "content_id": "4"})", DeepLink::achievementsEarned({4})},
        {R"({"type": 7, "content_id": 31, "aps": {"alert": "new in #cats"}})", DeepLink::tag(31, QStringLiteral("cats"))},
        {R"({"type": 7, "content_id": 31, "aps": {"alert": {"body": "new in #dogs"}}})",
         DeepLink::tag(31, QStringLiteral("dogs"))},
        {R"({"type": 7, "content_id": 31, "alert": "from data #birds"})", DeepLink::tag(31, QStringLiteral("birds"))},
        {R"({"type": 18, "aps": {"alert": "@bob set you free"}})", DeepLink::profileNamed("bob")},
        {R"({"type": 0, "content_id": "0"})", std::nullopt},
        {R"({"type": 11, "content_id": "4", "meme_id": "3"})", meme("3", "4", false)},
    };
    // Ids may be numbers or strings. The chat kind takes content_id, or else the first content_ids
    // entry, and an empty first entry does not move on to the next. The meme-with-comment rows
    // prefer meme_id and parent_comment_id over content_id. Achievement ids keep only the decimal
    // entries, and with none left the user's own profile opens. Tag names come from aps.alert, its
    // body, or a top-level alert.
    for (const auto& c : cases)
        EXPECT_EQ(DeepLink::push(payload(c.json)), c.link) << c.json;
}

TEST(PushAttachment, TakesTheFirstTextEntryByKey)
{
    const struct {
        const char* json;
        std::optional<QUrl> url;
    } cases[] = {
        {R"({"att": {"b": "https://cdn.example.com/m.jpg", "a": 5}})", QUrl("https://cdn.example.com/m.jpg")},
        {R"({"att": {"a": "ftp://cdn.example.com/m.jpg", "b": "https://cdn.example.com/m.jpg"}})", std::nullopt},
        {R"({"att": {"2": "https://x.example.com/2.gif", "10": "https://x.example.com/10.gif"}})",
         QUrl("https://x.example.com/10.gif")},
        {R"({"att": {"a": "", "b": "https://x.example.com/b.gif"}})", std::nullopt},
        {R"({"att": {"a": "HTTP://x.example.com/a.png"}})", QUrl("http://x.example.com/a.png")},
        {R"({"att": "https://x.example.com/a.png", "custom": {"att": {"k": "https://x.example.com/c.png"}}})",
         QUrl("https://x.example.com/c.png")},
        {R"({"att": {}})", std::nullopt},
        {R"({"custom": {"att": [1]}})", std::nullopt},
        {R"({"att": {"a": "not a url"}})", std::nullopt},
        // Keys compare by code point after composition: "é" (U+00E9) sorts after "f", as does "e" + U+0301.
        {"{\"att\": {\"e\\u0301\": \"https://x.example.com/e.png\", \"f\": \"https://x.example.com/f.png\"}}",
         QUrl("https://x.example.com/f.png")},
        // Code points, not UTF-16 units: U+FF41 sorts before U+1F600.
        {"{\"att\": {\"\\ud83d\\ude00\": \"https://x.example.com/smile.png\", \"\\uff41\": \"https://x.example.com/a.png\"}}",
         QUrl("https://x.example.com/a.png")},
    };
    // Entries are sorted by key in code-point order after composition, so "10" comes before "2".
    // Only the first entry with a text value counts: if it is empty or not an http(s) URL, the
    // result is nothing, with no fallback to later entries. The scheme comes back lower-cased. An
    // att object under custom is used over a top-level att that is not an object.
    for (const auto& c : cases)
        EXPECT_EQ(PushAttachment::url(payload(c.json)), c.url) << c.json;
}

TEST(PushAttachment, NamesTheFileExtension)
{
    const struct {
        std::optional<QString> mimeType;
        const char* url;
        const char* extension;
    } cases[] = {
        {QStringLiteral("IMAGE/PNG"), "https://x/a", "png"},
        {QStringLiteral("image/gif"), "https://x/a.jpg", "gif"},
        {QStringLiteral("image/jpeg"), "https://x/a", "jpg"},
        {QStringLiteral("image/jpg"), "https://x/a", "jpg"},
        {QStringLiteral("image/webp"), "https://x/a", "webp"},
        {QStringLiteral("video/mp4"), "https://x/a", "mp4"},
        {QStringLiteral("image/png; charset=binary"), "https://x/a.gif", "gif"},
        {QStringLiteral("video/quicktime"), "https://x/a.mov", "jpg"},
        {std::nullopt, "https://x/a.JPEG", "jpeg"},
        {std::nullopt, "https://x/a.mp4?x=1", "mp4"},
        {std::nullopt, "https://x/a.webp", "jpg"},
        {std::nullopt, "https://x/", "jpg"},
    };
    for (const auto& c : cases) {
        // A recognised mime type wins in any case, even over the URL's extension, but one with
        // parameters is not recognised. Otherwise the URL's jpeg, gif or mp4 ending is used,
        // lower-cased and without the query. webp and mov endings are not taken from the URL, and
        // anything else falls back to jpg.
        EXPECT_EQ(PushAttachment::fileExtension(c.mimeType, QUrl(c.url)), QString::fromUtf8(c.extension))
            << c.mimeType.value_or("-").toStdString() << " " << c.url;
    }
}

TEST(OpenContent, KnowsWhatAPushIsAbout)
{
    const struct {
        const char* json;
        std::optional<OpenContent> about;
        std::optional<OpenContent> refreshed;
    } cases[] = {
        {R"({"type": 1, "content_id": "5"})", OpenContent::meme("5"), std::nullopt},
        {R"({"type": 6, "content_id": "5"})", OpenContent::meme("5"), OpenContent::meme("5")},
        {R"({"type": 8, "content_id": "t"})", OpenContent::chat("t"), OpenContent::chat("t")},
        {R"({"type": 15, "meme_id": "3"})", OpenContent::meme("3"), OpenContent::meme("3")},
        {R"({"type": 5, "content_id": "5"})", std::nullopt, std::nullopt},
        {R"({"content_id": "5"})", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // Type 1 concerns meme 5 but refreshes nothing. Type 6, the chat type and type 15 (read
        // through meme_id) concern and refresh the same item. Type 5, or a payload with no type,
        // gives nothing for either.
        EXPECT_EQ(OpenContent::about(payload(c.json)), c.about) << c.json;
        EXPECT_EQ(OpenContent::refreshed(payload(c.json)), c.refreshed) << c.json;
    }
}
