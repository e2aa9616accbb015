/*
 * Checks that decoding a feed record with decodeJSON<FeedMemeDTO> and then mapping it with
 * mapFeedMeme gives the expected Domain::FeedMeme, or none when mapping rejects it. The media
 * cases cover how the picture, the type and the video URL combine. The field case covers lenient
 * fields that fall back to defaults, and strict kinds that make decoding throw APIError.
 */
#include "DataLayer/Wire/FeedMemeDTO.h"

#include "DataLayer/Api/Envelope.h"

#include <gtest/gtest.h>

using namespace DataLayer;
using Domain::FeedMeme;

namespace {

// Decodes first, then maps. A strict kind mismatch throws out of decodeJSON here, so a
// std::nullopt result only ever means that mapping rejected the record.
std::optional<FeedMeme> mapped(const QByteArray& json)
{
    return mapFeedMeme(decodeJSON<FeedMemeDTO>(json));
}

} // namespace

TEST(FeedMemeDTO, MediaChoice)
{
    // Each case gives an expected media, or none when the whole record must be rejected.
    const struct {
        const char* json;
        std::optional<FeedMeme::Media> media;
    } cases[] = {
        {R"({"id":"1","image_url":"https://x.test/p.jpg","media_type":"VIDEO","video_url":"https://x.test/v.mp4"})",
         FeedMeme::Video{QUrl("https://x.test/v.mp4"), QUrl("https://x.test/p.jpg")}},
        {R"({"id":"1","image_url":"https://x.test/p.jpg","media_type":"video"})", std::nullopt},
        {R"({"id":"1","image_url":"https://x.test/p.GIF"})", FeedMeme::Gif{QUrl("https://x.test/p.GIF")}},
        {R"({"id":"1","image_url":"https://x.test/p.png","media_type":"gif"})", FeedMeme::Gif{QUrl("https://x.test/p.png")}},
        {R"({"id":"1","image_url":"http://x.test/p.png","media_type":"photo"})", FeedMeme::Image{QUrl("https://x.test/p.png")}},
        {R"({"id":"1","image_url":"  "})", std::nullopt},
        {R"({"id":"1"})", std::nullopt},
        {R"({"id":null,"image_url":"https://x.test/p.jpg"})", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto meme = mapped(c.json);
        // A rejected record compares as nullopt, so one EXPECT covers both outcomes.
        EXPECT_EQ(meme ? std::optional(meme->media) : std::nullopt, c.media) << c.json;
    }
}

TEST(FeedMemeDTO, FieldsAndTheirFallbacks)
{
    // Each lenient field falls back. Width "640" with height 0 gives no size, a whitespace caption
    // gives none, and an account with an empty id drops only the creator. A your_vote of "false"
    // reads as down, the hashtag without text is dropped, creatable_meme_id 0 means no template,
    // and is_featured 1 reads as true.
    const auto meme = mapped(R"({"id":7,"image_url":"https://x.test/p.jpg","width":"640","height":0,"caption":" \n ",
        "account":{"id":""},"counts":{"likes":"3"},"your_vote":"false","hashtags":[{"id":1,"text":"a"},{"id":2},{"id":3,"text":"c"}],
        "creatable_meme_id":0,"is_featured":1,"awards":{"gold":"2"},"created_at":10})");
    ASSERT_TRUE(meme);
    EXPECT_EQ(meme->id, "7");
    EXPECT_EQ(meme->pixelSize, std::nullopt);
    EXPECT_EQ(meme->caption, std::nullopt);
    EXPECT_EQ(meme->creator, std::nullopt) << "a bad account loses only the creator";
    EXPECT_EQ(meme->counts, (Domain::MemeCounts{3, 0, 0, 0}));
    EXPECT_EQ(meme->yourVote, Domain::VoteChoice::down);
    EXPECT_EQ(meme->tags, (QList<Domain::MemeTag>{{1, "a"}, {3, "c"}}));
    EXPECT_EQ(meme->templateId, std::nullopt);
    EXPECT_TRUE(meme->isFeatured);
    EXPECT_FALSE(meme->isPrivate);
    EXPECT_EQ(meme->awards, (QMap<QString, qint64>{{"gold", 2}}));
    EXPECT_EQ(meme->createdAt, Support::Date::fromUnixSeconds(10));

    // With both dimensions positive there is a size, and with no your_vote or counts the defaults
    // hold.
    const auto plain = mapped(R"({"id":"8","image_url":"https://x.test/p.jpg","width":2,"height":3,"creatable_meme_id":4})");
    EXPECT_EQ(plain->pixelSize, (Domain::PixelSize{2, 3}));
    EXPECT_EQ(plain->yourVote, std::nullopt);
    EXPECT_EQ(plain->templateId, 4);
    EXPECT_EQ(plain->counts, Domain::MemeCounts{});

    // Strict kinds fail the record.
    for (const char* bad : {R"({"image_url":"x"})", R"({"id":"1","caption":5})", R"({"id":"1","counts":[]})",
                            R"({"id":"1","hashtags":{}})", R"({"id":"1","account":"ann"})"})
        EXPECT_THROW(decodeJSON<FeedMemeDTO>(bad), APIError) << bad;
}
