/*
 * Checks how wire records decode and map into domain templates and topic packs. Each helper first
 * decodes JSON into a wire record, which can throw on malformed input. It then maps that record
 * into an optional domain value, which is empty when the record cannot be used. The tests feed
 * loose JSON to pin down three groups of members: those read leniently, those that fall back to
 * defaults, and those whose absence drops the record.
 */
#include "DataLayer/Creation/TemplateWireRecords.h"

#include "DataLayer/Api/Envelope.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using DataLayer::TemplateDTO;
using DataLayer::TopicPackDTO;
using Domain::Template;

namespace {

std::optional<Template> mapped(const QByteArray& json)
{
    return DataLayer::mapTemplate(DataLayer::decodeJSON<TemplateDTO>(json));
}

std::optional<Domain::TopicPack> pack(const QByteArray& json)
{
    return DataLayer::mapTopicPack(DataLayer::decodeJSON<TopicPackDTO>(json));
}

TEST(TemplateWireRecordsTest, TemplatesNeedAnIdAndAPicture)
{
    struct Case {
        const char* json;
        std::optional<qint64> id;
    };
    // Ids may be numbers or numeric strings but must be positive; the picture address must be a
    // non-blank string.
    const QList<Case> cases{
        {R"({"id": "17", "image_url": "https://m.example/a.jpg"})", 17},
        {R"({"id": 18.0, "image_url": "https://m.example/a.jpg"})", 18},
        {R"({"id": 0, "image_url": "https://m.example/a.jpg"})", std::nullopt},
        {R"({"id": -3, "image_url": "https://m.example/a.jpg"})", std::nullopt},
        {R"({"id": null, "image_url": "https://m.example/a.jpg"})", std::nullopt},
        {R"({"id": "abc", "image_url": "https://m.example/a.jpg"})", std::nullopt},
        {R"({"id": 5})", std::nullopt},
        {R"({"id": 5, "image_url": ""})", std::nullopt},
        {R"({"id": 5, "image_url": "   "})", std::nullopt},
        {R"({"id": 5, "image_url": 12})", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto result = mapped(c.json);
        EXPECT_EQ(result ? std::optional<qint64>(result->source.asLibrary()->id) : std::nullopt, c.id) << c.json;
    }
    // A missing id fails decoding itself, while a null or unusable id decodes and is rejected only
    // by mapping.
    EXPECT_THROW(DataLayer::decodeJSON<TemplateDTO>(R"({"image_url": "https://m.example/a.jpg"})"), DataLayer::APIError);
}

TEST(TemplateWireRecordsTest, ForgivingMembersTurnIntoDefaults)
{
    // Strings stand in for numbers and booleans here, and the surrounding spaces are expected to
    // be trimmed.
    const auto full = mapped(R"({
        "id": 9, "title": "  Distracted  ", "image_url": " http://m.example/a.GIF ", "thumb_url": "http://127.0.0.1/t.jpg",
        "width": "500", "height": "300", "use_count": "42", "isFavorited": "yes", "pinned": 1, "topic": "  cats ",
        "needs_approval": true, "account": {"id": "77", "username": "ann"},
        "textboxes": [{"x": "0.1", "y": 0.2, "width": 0.5, "height": 0.3, "pointSize": 40, "text": "top", "fontName": "Impact", "textColor": "#FFFFFF"},
                      {"x": 0.1, "width": 0.5, "height": 0.3},
                      {"x": 0.3, "y": 0.7, "width": 0.4, "height": 0.2}],
        "reviews": [{"accept": "true"}, {"no": 1}, {"accept": 0}]
    })");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->title, QStringLiteral("Distracted"));
    // The image address is trimmed and its http scheme becomes https, while the loopback thumbnail
    // keeps http.
    EXPECT_EQ(full->imageURL, QUrl(QStringLiteral("https://m.example/a.GIF")));
    EXPECT_EQ(full->thumbnailURL, QUrl(QStringLiteral("http://127.0.0.1/t.jpg")));
    EXPECT_EQ(full->pixelSize, (Domain::PixelSize{500, 300}));
    // The .GIF extension marks the template animated regardless of case.
    EXPECT_TRUE(full->isAnimated);
    EXPECT_EQ(full->useCount, 42);
    EXPECT_TRUE(full->isFavorite);
    // Because pinned is 1, the trimmed topic becomes the trending topic.
    EXPECT_EQ(full->trendingTopic, QStringLiteral("cats"));
    EXPECT_TRUE(full->isAwaitingReview);
    // The second box lacks y and is dropped; the third has no point size or texts, so it gets 0
    // and empty optionals.
    EXPECT_EQ(full->textBoxes,
              (QList<Domain::TemplateTextBox>{
                  {0.1, 0.2, 0.5, 0.3, 40, QStringLiteral("top"), QStringLiteral("Impact"), QStringLiteral("#FFFFFF")},
                  {0.3, 0.7, 0.4, 0.2, 0, std::nullopt, std::nullopt, std::nullopt}}));
    // accept given as "true" and as 0 are both read, while the review without accept is dropped.
    EXPECT_EQ(full->reviews, (QList<Domain::TemplateReview>{{true}, {false}}));
    ASSERT_TRUE(full->submitter);
    EXPECT_EQ(full->submitter->id, QStringLiteral("77"));
    EXPECT_EQ(full->submitter->username, QStringLiteral("ann"));

    // Every optional member here has the wrong type or an empty value, yet the template still maps
    // because its id and picture are valid.
    const auto sparse = mapped(R"({
        "id": 10, "title": 7, "image_url": "https://m.example/b.mp4", "thumb_url": "  ", "width": 500, "height": 0,
        "use_count": {"n": 1}, "textboxes": "none", "reviews": 3, "pinned": false, "topic": "dogs", "account": {"username": "x"}
    })");
    ASSERT_TRUE(sparse);
    EXPECT_EQ(sparse->title, QString());
    // A blank thumbnail falls back to the image address.
    EXPECT_EQ(sparse->thumbnailURL, sparse->imageURL);
    // A zero height discards the whole pixel size, not just the height.
    EXPECT_EQ(sparse->pixelSize, std::nullopt);
    EXPECT_FALSE(sparse->isAnimated);
    EXPECT_EQ(sparse->useCount, 0);
    EXPECT_TRUE(sparse->textBoxes.isEmpty());
    EXPECT_TRUE(sparse->reviews.isEmpty());
    // Because pinned is false, the topic is ignored; an account without an id, or with id "0",
    // gives no submitter.
    EXPECT_EQ(sparse->trendingTopic, std::nullopt);
    EXPECT_EQ(sparse->submitter, std::nullopt);
    EXPECT_EQ(mapped(R"({"id": 11, "image_url": "https://m.example/b.jpg", "account": {"id": "0"}})")->submitter, std::nullopt);

    // Neither .gifv nor a path merely ending in gif is animated; only d.gif is. A pinned template
    // with a blank topic still has no trending topic.
    for (const char* json : {R"({"id": 1, "image_url": "https://m.example/c.gifv"})", R"({"id": 1, "image_url": "https://m.example/gif"})",
                             R"({"id": 1, "image_url": "https://m.example/d.gif", "pinned": true, "topic": "   "})"}) {
        const auto result = mapped(json);
        ASSERT_TRUE(result) << json;
        EXPECT_EQ(result->isAnimated, QByteArray(json).contains("d.gif")) << json;
        EXPECT_EQ(result->trendingTopic, std::nullopt) << json;
    }
}

TEST(TemplateWireRecordsTest, TopicPacksAndTheirReadyMemes)
{
    // Of seven memes only three are kept. A template with id 0 drops its meme even though a GIF
    // entry is present. A GIF whose id is a number is dropped. Memes with neither a usable
    // template nor a GIF are dropped.
    const auto topic = pack(R"({
        "id": 31, "label": "  Mondays ",
        "memes": [
            {"id": 1, "template": {"id": 4, "image_url": "https://m.example/4.jpg"}, "captions": [" top ", "bottom"]},
            {"id": "2", "template": {"id": 0, "image_url": "https://m.example/x.jpg"}, "giphy": {"id": "g", "url": "https://media1.giphy.com/media/x/giphy.mp4"}},
            {"id": "3", "giphy": {"id": "g3", "url": "http://media1.giphy.com/media/y/giphy.mp4", "still": "https://media1.giphy.com/media/y/still.jpg"}},
            {"id": "4", "giphy": {"id": "g4", "url": "https://cdn.example/giphy.mp4", "title": ""}},
            {"id": "5", "giphy": {"id": 5, "url": "https://media1.giphy.com/a.gif"}},
            {"id": "6", "captions": [1]},
            {"id": "7"}
        ]
    })");
    ASSERT_TRUE(topic);
    EXPECT_EQ(topic->id, QStringLiteral("31"));
    EXPECT_EQ(topic->label, QStringLiteral("Mondays"));
    // With no emoji given, the pack gets a default one.
    EXPECT_EQ(topic->emoji, QString::fromUcs4(U"\U0001F525", 1));
    ASSERT_EQ(topic->memes.size(), 3);

    EXPECT_EQ(topic->memes[0].id, QStringLiteral("1"));
    EXPECT_EQ(topic->memes[0].template_.source, Template::Source::library(4));
    // Captions are kept exactly as sent, spaces included.
    EXPECT_EQ(topic->memes[0].captions, (QList<QString>{QStringLiteral(" top "), QStringLiteral("bottom")}));

    const Template& moving = topic->memes[1].template_;
    EXPECT_EQ(moving.source, Template::Source::giphy(QStringLiteral("g3")));
    // The http MP4 on the service's media host becomes the https GIF beside it, the still becomes
    // the thumbnail, and the pack label stands in for the missing title.
    EXPECT_EQ(moving.imageURL, QUrl(QStringLiteral("https://media1.giphy.com/media/y/giphy.gif")));
    EXPECT_EQ(moving.thumbnailURL, QUrl(QStringLiteral("https://media1.giphy.com/media/y/still.jpg")));
    EXPECT_EQ(moving.title, QStringLiteral("Mondays"));
    EXPECT_TRUE(moving.isAnimated);
    EXPECT_TRUE(topic->memes[1].captions.isEmpty());

    // An MP4 on another host is kept as is, and an explicit empty title is not replaced by the
    // label.
    EXPECT_EQ(topic->memes[2].template_.imageURL, QUrl(QStringLiteral("https://cdn.example/giphy.mp4")));
    EXPECT_EQ(topic->memes[2].template_.title, QString());

    struct Case {
        const char* json;
        bool made;
    };
    // A blank label, only unusable memes, or no memes at all each give no pack, and an explicit
    // empty emoji is kept instead of the default.
    for (const Case& c : {Case{R"({"id": 1, "label": "   ", "memes": [{"id": 1, "template": {"id": 4, "image_url": "https://m.example/4.jpg"}}]})", false},
                          Case{R"({"id": 1, "label": "Empty", "memes": [{"id": 1, "template": {"id": 0}}]})", false},
                          Case{R"({"id": 1, "label": "Bare"})", false},
                          Case{R"({"id": 1, "label": "Own emoji", "emoji": "", "memes": [{"id": 1, "template": {"id": 4, "image_url": "https://m.example/4.jpg"}}]})", true}}) {
        const auto result = pack(c.json);
        EXPECT_EQ(result.has_value(), c.made) << c.json;
        if (result) {
            EXPECT_EQ(result->emoji, QString());
        }
    }
}

TEST(TemplateWireRecordsTest, GIFBesideTheServicesMP4)
{
    struct Case {
        const char* url;
        const char* expected;
    };
    // Only giphy.mp4 on the service's media host is swapped for giphy.gif, keeping any query,
    // while other hosts and file names come back unchanged.
    for (const Case& c : {Case{"https://media2.giphy.com/media/abc/giphy.mp4", "https://media2.giphy.com/media/abc/giphy.gif"},
                          Case{"https://media2.giphy.com/media/abc/giphy.mp4?cid=1", "https://media2.giphy.com/media/abc/giphy.gif?cid=1"},
                          Case{"https://cdn.example/media/abc/giphy.mp4", "https://cdn.example/media/abc/giphy.mp4"},
                          Case{"https://media2.giphy.com/media/abc/other.mp4", "https://media2.giphy.com/media/abc/other.mp4"}}) {
        EXPECT_EQ(DataLayer::gifURL(QUrl(QString::fromLatin1(c.url))), QUrl(QString::fromLatin1(c.expected))) << c.url;
    }
}

} // namespace
