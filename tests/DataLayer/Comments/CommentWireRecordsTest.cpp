#include "DataLayer/Comments/CommentWireRecords.h"

#include "DataLayer/Api/ServerDate.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace DataLayer;
using Domain::MemeComment;
using Domain::VoteChoice;

namespace {

std::optional<MemeComment> mapped(const char* json, const std::optional<QString>& viewer = QString("42"),
                                  const QString& fallback = QStringLiteral("fallback"))
{
    const QJsonValue value = QJsonDocument::fromJson(json).object();
    return mapComment(CommentDTO::fromJson(value), fallback, viewer);
}

} // namespace

TEST(CommentWireRecordsTest, MappingOneComment)
{
    // Ids: a number reads as its decimal text; "0" and empty map to nothing.
    EXPECT_EQ(mapped(R"({"id": 17})")->id, "17");
    EXPECT_EQ(mapped(R"({"id": "0"})"), std::nullopt);
    EXPECT_EQ(mapped(R"({"id": ""})"), std::nullopt);
    EXPECT_EQ(mapped(R"({"id": true})"), std::nullopt);

    const auto full = mapped(R"({"id": "5", "meme_id": "m", "parent_comment_id": 3, "text": "  look https://x.example/a.GIF  ",
        "created_date": "2024-1-2 03:04:05", "commentor": {"account": {"id": "8", "username": "al"}},
        "mentioned_users": [{"account": {"id": "9"}}, {"account": {"id": "0"}}, {}, 4],
        "votes": [{"accountId": "7", "isUpvote": true}, {"accountId": 42, "isUpvote": "no"}, {"account_id": "1", "isUpvote": 1}],
        "reply_data": {"count": "2", "repliers": ["bo", "cy"]}})");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->memeId, "m");
    EXPECT_EQ(full->parentId, QString("3"));
    EXPECT_EQ(full->text, "look");
    EXPECT_EQ(full->attachment, QUrl("https://x.example/a.GIF"));
    EXPECT_EQ(full->createdAt, parseServerDate(u"2024-1-2 03:04:05"));
    EXPECT_TRUE(full->createdAt.has_value());
    ASSERT_TRUE(full->author);
    EXPECT_EQ(full->author->id, "8");
    ASSERT_EQ(full->mentions.size(), 1);
    EXPECT_EQ(full->mentions[0].id, "9");
    EXPECT_EQ(full->votes, (MemeComment::Votes{1, 1, VoteChoice::down}));
    EXPECT_EQ(full->replies, (MemeComment::Replies{2, {"bo", "cy"}}));
    EXPECT_FALSE(full->isDeleted);

    // Without a viewer there is no own vote; an unparsable date is none.
    const auto anonymous = mapped(R"({"id": "5", "created_date": "2024-01-02T03:04:05Z",
        "votes": [{"accountId": 42, "isUpvote": 1}]})", std::nullopt);
    EXPECT_EQ(anonymous->votes, (MemeComment::Votes{1, 0, std::nullopt}));
    EXPECT_EQ(anonymous->createdAt, std::nullopt);

    // A deleted comment keeps votes, mentions, replies and date, but loses text, picture and author.
    const auto deleted = mapped(R"({"id": "5", "is_deleted": "TRUE", "text": "gone https://x.example/p.png",
        "commentor": {"account": {"id": "8"}}, "mentioned_users": [{"account": {"id": "9"}}], "created_date": "2024-1-2 03:04:05",
        "votes": [{"accountId": 1, "isUpvote": 1}], "reply_data": {"repliers": ["bo"]}})");
    EXPECT_TRUE(deleted->isDeleted);
    EXPECT_EQ(deleted->text, "");
    EXPECT_EQ(deleted->attachment, std::nullopt);
    EXPECT_EQ(deleted->author, std::nullopt);
    EXPECT_EQ(deleted->mentions.size(), 1);
    EXPECT_EQ(deleted->votes.up, 1);
    EXPECT_EQ(deleted->replies, (MemeComment::Replies{0, {"bo"}}));
    EXPECT_TRUE(deleted->createdAt.has_value());

    struct TextCase {
        const char* json;
        QString text;
        std::optional<QUrl> attachment;
    };
    const QList<TextCase> texts = {
        {R"({"id": 1, "text": "https://x.example/a.gif"})", "", QUrl("https://x.example/a.gif")},
        {R"({"id": 1, "text": "see https://x.example/v.mp4"})", "see https://x.example/v.mp4", std::nullopt},
        {R"({"id": 1, "text": null})", "", std::nullopt},
        {R"({"id": 1})", "", std::nullopt},
    };
    for (const TextCase& c : texts) {
        const auto comment = mapped(c.json);
        EXPECT_EQ(comment->text, c.text) << c.json;
        EXPECT_EQ(comment->attachment, c.attachment) << c.json;
    }

    // Meme and parent ids: a present "meme_id" wins even when empty; "0" and empty parents are top-level.
    EXPECT_EQ(mapped(R"({"id": 1, "meme_id": ""})")->memeId, "");
    EXPECT_EQ(mapped(R"({"id": 1})")->memeId, "fallback");
    EXPECT_EQ(mapped(R"({"id": 1, "parent_comment_id": "0"})")->parentId, std::nullopt);
    EXPECT_EQ(mapped(R"({"id": 1, "parent_comment_id": ""})")->parentId, std::nullopt);
    // An author without a usable id is dropped alone.
    const auto orphan = mapped(R"({"id": 1, "text": "hi", "commentor": {"account": {"id": "0"}}})");
    EXPECT_EQ(orphan->author, std::nullopt);
    EXPECT_EQ(orphan->text, "hi");
}

TEST(CommentWireRecordsTest, RecordsThatDoNotRead)
{
    const char* broken[] = {
        R"({"text": "no id"})",
        R"({"id": 1, "text": 5})",
        R"({"id": 1, "votes": {}})",
        R"({"id": 1, "reply_data": {"repliers": [1]}})",
        R"({"id": 1, "commentor": "al"})",
    };
    for (const char* json : broken)
        EXPECT_THROW(CommentDTO::fromJson(QJsonDocument::fromJson(json).object()), Support::Json::JsonError) << json;

    const QJsonValue list = QJsonDocument::fromJson(R"([{"id": 1}, {"id": 1, "text": 5}, "x", {"id": "0"}, {"id": 1}])").array();
    const QList<MemeComment> comments = mapComments(Wire::read<CommentListDTO>(list), "m", std::nullopt);
    ASSERT_EQ(comments.size(), 2);
    EXPECT_EQ(comments[0], comments[1]);
    EXPECT_TRUE(mapComments(std::nullopt, "m", std::nullopt).isEmpty());
}

TEST(CommentWireRecordsTest, AcceptanceOfAnAnswer)
{
    auto check = [](const char* json) {
        return checkCommentResult(CommentResultDTO<CommentListDTO>::fromJson(QJsonDocument::fromJson(json).object()));
    };
    EXPECT_EQ(check(R"({"content": [{"id": 1}]})")->size(), 1);
    EXPECT_EQ(check(R"({"status": {"code": "200"}, "result": "0"})"), std::nullopt);
    try {
        check(R"({"status": {"code": 200}, "result": 3, "message": "No"})");
        ADD_FAILURE();
    } catch (const APIError& error) {
        EXPECT_EQ(error, APIError::server(3, "No"));
    }
    try {
        check(R"({"status": {"code": 500, "result": "Down"}, "result": 0})");
        ADD_FAILURE();
    } catch (const APIError& error) {
        EXPECT_EQ(error, APIError::server(500, "Down"));
    }
}
