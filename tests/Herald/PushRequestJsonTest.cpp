/*
 * Tests the JSON side of the host: readPushRequest turns request text into a NotificationRequest
 * and throws JsonError on bad input, while deliveredContentJson writes the delivered content back
 * out under a given identifier.
 */
#include "Herald/Host/PushRequestJson.h"

#include "Support/Json/JsonError.h"

#include <QJsonArray>
#include <gtest/gtest.h>

using namespace Herald;

TEST(PushRequestJson, ReadsTheRequestWithItsDefaults)
{
    const NotificationRequest full = readPushRequest(R"({"identifier": "N1", "title": "T", "subtitle": "S",
        "body": "B", "userInfo": {"att": {"1": "https://m.example/a.gif"}}})");
    EXPECT_EQ(full.identifier, QStringLiteral("N1"));
    EXPECT_EQ(full.content.title, QStringLiteral("T"));
    EXPECT_EQ(full.content.subtitle, QStringLiteral("S"));
    EXPECT_EQ(full.content.body, QStringLiteral("B"));
    EXPECT_EQ(full.content.userInfo.value(QStringLiteral("att")).toObject().value(QStringLiteral("1")).toString(),
              QStringLiteral("https://m.example/a.gif"));

    // Only the identifier is required. Every content field then takes its default, so the whole
    // content equals a default-built one.
    const NotificationRequest bare = readPushRequest(R"({"identifier": "N2"})");
    EXPECT_EQ(bare.content, NotificationContent{});
}

TEST(PushRequestJson, RefusesMalformedRequests)
{
    // Covers empty text, a non-object, truncated JSON, a missing identifier, and an identifier,
    // userInfo or body of the wrong JSON type.
    for (const char* json : {"", "[]", "{", R"({"title": "T"})", R"({"identifier": 7})",
                             R"({"identifier": "N", "userInfo": "x"})", R"({"identifier": "N", "body": 1})"})
        EXPECT_THROW(readPushRequest(json), Support::Json::JsonError) << json;
}

TEST(PushRequestJson, WritesTheDeliveredContent)
{
    NotificationContent content{QStringLiteral("T"), QStringLiteral("S"), QStringLiteral("B"), {}, {}};
    content.attachments = {
        NotificationAttachment{QStringLiteral("meme"), QUrl::fromLocalFile(QStringLiteral("/d/X.gif")),
                               AttachmentMediaType::gif}};
    // userInfo is not written out. Each attachment's file is a local path, not a file URL, and its
    // type is written as "gif".
    const QJsonObject expected{
        {QStringLiteral("identifier"), QStringLiteral("N1")},
        {QStringLiteral("title"), QStringLiteral("T")},
        {QStringLiteral("subtitle"), QStringLiteral("S")},
        {QStringLiteral("body"), QStringLiteral("B")},
        {QStringLiteral("attachments"),
         QJsonArray{QJsonObject{{QStringLiteral("identifier"), QStringLiteral("meme")},
                                {QStringLiteral("file"), QStringLiteral("/d/X.gif")},
                                {QStringLiteral("type"), QStringLiteral("gif")}}}},
    };
    EXPECT_EQ(deliveredContentJson(QStringLiteral("N1"), content), expected);
}
