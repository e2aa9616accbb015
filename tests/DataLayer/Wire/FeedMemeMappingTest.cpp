/*
 * Checks how wire records become Domain::FeedMeme values. It covers the choice of media, each
 * field and its default, kinds that fail a record, lists that keep the records that decode, and
 * hostile input. record() only decodes, so callers can expect APIError. mapped() also maps, so
 * callers can see rejection as nullopt.
 */
#include "DataLayer/Wire/FeedMemeDTO.h"

#include "DataLayer/Api/Envelope.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using DataLayer::FeedMemeDTO;
using DataLayer::Lossy;
using Domain::FeedMeme;

namespace {

// Decoding only, so a strict kind mismatch surfaces here as a thrown APIError.
FeedMemeDTO record(const QByteArray& json)
{
    return DataLayer::decodeJSON<FeedMemeDTO>(json);
}

std::optional<FeedMeme> mapped(const QByteArray& json)
{
    return DataLayer::mapFeedMeme(record(json));
}

// Builds a QUrl from UTF-8 text, which keeps the case tables short.
QUrl url(const char* text)
{
    return QUrl(QString::fromUtf8(text));
}

} // namespace

TEST(FeedMemeMapping, MediaComesFromTheTypeAndThePicture)
{
    struct Case {
        const char* json;
        std::optional<FeedMeme::Media> media; // none: rejected
    };
    // media_type is matched without regard to case ("ViDeO"), and an unknown type such as "meme"
    // falls back to Image. A video needs a non-blank video_url. An id that is empty, null or an
    // array rejects the record at mapping rather than at decoding.
    const QList<Case> cases{
        {R"({"id": 1, "image_url": "https://m.example/a.jpg"})", FeedMeme::Image{url("https://m.example/a.jpg")}},
        {R"({"id": 1, "image_url": "https://m.example/a.GIF"})", FeedMeme::Gif{url("https://m.example/a.GIF")}},
        {R"({"id": 1, "image_url": "https://m.example/a.png", "media_type": "gif"})", FeedMeme::Gif{url("https://m.example/a.png")}},
        {R"({"id": 1, "image_url": "https://m.example/a.png", "media_type": "meme"})", FeedMeme::Image{url("https://m.example/a.png")}},
        {R"({"id": 1, "image_url": "https://m.example/p.jpg", "media_type": "ViDeO", "video_url": "https://m.example/v.mp4"})",
         FeedMeme::Video{url("https://m.example/v.mp4"), url("https://m.example/p.jpg")}},
        {R"({"id": 1, "image_url": "https://m.example/p.jpg", "media_type": "video"})", std::nullopt},
        {R"({"id": 1, "image_url": "https://m.example/p.jpg", "media_type": "video", "video_url": "  "})", std::nullopt},
        // A video URL without a video type is ignored.
        {R"({"id": 1, "image_url": "https://m.example/p.jpg", "video_url": "https://m.example/v.mp4"})", FeedMeme::Image{url("https://m.example/p.jpg")}},
        {R"({"id": 1, "image_url": "http://m.example/a.jpg"})", FeedMeme::Image{url("https://m.example/a.jpg")}},
        {R"({"id": 1, "image_url": " \n "})", std::nullopt},
        {R"({"id": 1})", std::nullopt},
        {R"({"id": 1, "image_url": null})", std::nullopt},
        {R"({"id": "", "image_url": "https://m.example/a.jpg"})", std::nullopt},
        {R"({"id": null, "image_url": "https://m.example/a.jpg"})", std::nullopt},
        {R"({"id": [1], "image_url": "https://m.example/a.jpg"})", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<FeedMeme> meme = mapped(c.json);
        // Presence is compared first, and media only when both sides have a value, so a wrong
        // rejection reports once.
        EXPECT_EQ(meme.has_value(), c.media.has_value()) << c.json;
        if (meme && c.media)
            EXPECT_EQ(meme->media, *c.media) << c.json;
    }
}

TEST(FeedMemeMapping, EveryFieldWithItsDefaults)
{
    // Numbers given as text are read, and comments 1.9 truncates to 1. The caption is trimmed.
    // Text truths such as "yes" and "1" and the number 1 all read as true, and the unknown key is
    // ignored. Both hashtags with id 5 are kept, including the one with empty text, while the one
    // with no text is dropped.
    const std::optional<FeedMeme> full = mapped(R"({
        "id": 42, "image_url": "https://m.example/a.jpg", "width": "640", "height": 480,
        "caption": "  hello\n", "created_at": 1600000000,
        "account": {"id": 7, "username": "ann"},
        "counts": {"likes": 3, "dislikes": "2", "comments": 1.9},
        "your_vote": "false", "is_bookmarked": 1,
        "hashtags": [{"id": 5, "text": "cats"}, {"id": 6}, {"id": 5, "text": ""}],
        "creatable_meme_id": 12, "is_featured": true, "disable_comments": "yes", "is_private": 0,
        "is_repost": "1", "has_attached_accounts": true, "awards": {"gold": 2}, "unknown": [1, 2]
    })");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->id, QStringLiteral("42"));
    EXPECT_EQ(full->pixelSize, (Domain::PixelSize{640, 480}));
    EXPECT_EQ(full->caption, QStringLiteral("hello"));
    ASSERT_TRUE(full->creator);
    EXPECT_EQ(full->creator->id, QStringLiteral("7"));
    EXPECT_EQ(full->createdAt, Support::Date::fromUnixSeconds(1600000000));
    EXPECT_EQ(full->counts, (Domain::MemeCounts{3, 2, 1, 0}));
    EXPECT_EQ(full->yourVote, Domain::VoteChoice::down);
    EXPECT_TRUE(full->isBookmarked);
    EXPECT_EQ(full->tags, (QList<Domain::MemeTag>{{5, "cats"}, {5, ""}}));
    EXPECT_EQ(full->templateId, 12);
    EXPECT_TRUE(full->isFeatured);
    EXPECT_TRUE(full->commentsDisabled);
    EXPECT_FALSE(full->isPrivate);
    EXPECT_TRUE(full->isRepost);
    EXPECT_TRUE(full->hasAttachedAccounts);
    EXPECT_EQ(full->awards, (QMap<QString, qint64>{{"gold", 2}}));

    // Every field here falls back to its default. The vote is null, the caption is whitespace,
    // width 0 gives no size, template 0 gives none, and account id "0" gives no creator. Awards of
    // "garbage" give an empty map. So the result equals a default FeedMeme with only id and media
    // set.
    const std::optional<FeedMeme> bare = mapped(R"({"id": "a1", "image_url": "https://m.example/a.jpg", "your_vote": null,
        "caption": " \n\t ", "width": 0, "height": 10, "creatable_meme_id": 0, "account": {"id": "0"}, "awards": "garbage"})");
    ASSERT_TRUE(bare);
    FeedMeme expected;
    expected.id = QStringLiteral("a1");
    expected.media = FeedMeme::Image{url("https://m.example/a.jpg")};
    EXPECT_EQ(*bare, expected);

    // A numeric vote of 1 reads as up.
    EXPECT_EQ(mapped(R"({"id": 1, "image_url": "https://m.example/a.jpg", "your_vote": 1})")->yourVote, Domain::VoteChoice::up);
    // A width without a height gives no size.
    EXPECT_EQ(mapped(R"({"id": 1, "image_url": "https://m.example/a.jpg", "width": 5})")->pixelSize, std::nullopt);
    // A negative template id is treated as none.
    EXPECT_EQ(mapped(R"({"id": 1, "image_url": "https://m.example/a.jpg", "creatable_meme_id": -3})")->templateId, std::nullopt);
}

TEST(FeedMemeMapping, WrongKindsFailTheRecordAndListsKeepTheRest)
{
    // A missing id key, a wrong kind for caption, image_url, media_type, counts, account or
    // hashtags, an account without id, and a top-level array each throw at decoding. This differs
    // from a null id, which decodes and is rejected later.
    const QList<const char*> failing{
        R"({"image_url": "https://m.example/a.jpg"})",
        R"({"id": 1, "caption": 5})",
        R"({"id": 1, "image_url": ["x"]})",
        R"({"id": 1, "media_type": true})",
        R"({"id": 1, "counts": [1]})",
        R"({"id": 1, "account": "ann"})",
        R"({"id": 1, "account": {"username": "no id"}})",
        R"({"id": 1, "hashtags": {"id": 1}})",
        "[]",
    };
    for (const char* json : failing)
        EXPECT_THROW(record(json), DataLayer::APIError) << json;

    // kept() drops the rows that failed to decode: id 2 with a numeric caption, and the bare text.
    // Row 3 decodes but mapping drops it for having no picture. Null counts and hashtags are
    // accepted, so ids 1 and 4 remain.
    const auto rows = DataLayer::decodeJSON<QList<Lossy<FeedMemeDTO>>>(R"([
        {"id": 1, "image_url": "https://m.example/1.jpg"},
        {"id": 2, "caption": 5},
        {"id": 3},
        "text",
        {"id": 4, "image_url": "https://m.example/4.jpg", "counts": null, "hashtags": null}
    ])");
    QStringList ids;
    for (const FeedMeme& meme : DataLayer::mapFeedMemes(DataLayer::kept(rows)))
        ids.append(meme.id);
    EXPECT_EQ(ids, (QStringList{"1", "4"}));
}

// Awards nested 2000 levels deep may give a record or an APIError. Only a crash fails the test.
TEST(FeedMemeMapping, HostileRecords)
{
    // Deep nesting where a record is expected, huge numbers and non-finite texts never crash.
    QByteArray deep = "{\"id\": 1, \"image_url\": \"https://m.example/a.jpg\", \"awards\": ";
    for (int i = 0; i < 2000; ++i)
        deep += "{\"a\": ";
    deep += "1";
    for (int i = 0; i < 2000; ++i)
        deep += "}";
    deep += "}";
    try {
        (void)mapped(deep);
    } catch (const DataLayer::APIError&) {
    }
    // Width 1e300 and height "inf" give no size, a "nan" like count reads as 0, and created_at
    // -1e300 does not reject the record.
    const auto big = mapped(R"({"id": 1, "image_url": "https://m.example/a.jpg", "width": 1e300, "height": "inf",
        "created_at": -1e300, "counts": {"likes": "nan"}})");
    ASSERT_TRUE(big);
    EXPECT_EQ(big->pixelSize, std::nullopt);
    EXPECT_EQ(big->counts.likes, 0);
}
