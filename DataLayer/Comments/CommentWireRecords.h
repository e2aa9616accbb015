#pragma once

#include "DataLayer/Accounts/AccountDTO.h"
#include "DataLayer/Api/Envelope.h"
#include "DataLayer/Api/Flexible.h"
#include "Domain/Feed/Comments/MemeComment.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

// The answers of the comment endpoints. Only read, never written.
namespace DataLayer {

// One comment as the server sends it. Only "id" is required.
struct CommentDTO {
    // One vote on the comment; its keys alone are in camel case, and both are required.
    struct VoteDTO {
        FlexibleString accountId; // "accountId"
        FlexibleBool isUpvote;    // "isUpvote"
        static VoteDTO fromJson(const QJsonValue& json);
    };
    // The summary of the comment's replies.
    struct ReplyDataDTO {
        std::optional<FlexibleInt> count;
        std::optional<QList<QString>> repliers; // user names
        static ReplyDataDTO fromJson(const QJsonValue& json);
    };

    FlexibleString id;
    std::optional<FlexibleString> memeId;          // "meme_id"
    std::optional<FlexibleString> parentCommentId; // "parent_comment_id"
    std::optional<QString> text;
    std::optional<QString> createdDate; // "created_date", the server's date text
    std::optional<FlexibleBool> isDeleted;
    std::optional<UserRowDTO> commentor;
    std::optional<QList<Lossy<UserRowDTO>>> mentionedUsers; // "mentioned_users"
    std::optional<QList<Lossy<VoteDTO>>> votes;
    std::optional<ReplyDataDTO> replyData; // "reply_data"

    static CommentDTO fromJson(const QJsonValue& json);
};

// The answer of the comment reads and of posting: not the standard envelope, but a "result" code with a
// "message", an optional standard "status", and the content (one comment or a list of them).
template<typename Content>
struct CommentResultDTO {
    std::optional<FlexibleInt> result;
    std::optional<QString> message;
    std::optional<Content> content;
    std::optional<FlexibleBool> hasNextPage;        // "has_next_page"
    std::optional<FlexibleBool> hasViewerCommented; // "has_viewer_commented"
    std::optional<EnvelopeStatusDTO> status;

    static CommentResultDTO fromJson(const QJsonValue& json)
    {
        const QJsonObject o = Wire::object(json, QStringLiteral("CommentResultDTO"));
        return CommentResultDTO{Wire::optional<FlexibleInt>(o, QStringLiteral("result")),
                                Wire::optional<QString>(o, QStringLiteral("message")),
                                Wire::optional<Content>(o, QStringLiteral("content")),
                                Wire::optional<FlexibleBool>(o, QStringLiteral("has_next_page")),
                                Wire::optional<FlexibleBool>(o, QStringLiteral("has_viewer_commented")),
                                Wire::optional<EnvelopeStatusDTO>(o, QStringLiteral("status"))};
    }
};

using CommentListDTO = QList<Lossy<CommentDTO>>;

// The data of the notification-mute answer, inside the standard envelope.
struct MuteStatusDTO {
    FlexibleBool isMuted; // "is_muted", required
    static MuteStatusDTO fromJson(const QJsonValue& json);
};

// The content of an accepted answer, possibly absent. A "status" whose code is not 200 fails first, with its
// code and result text; then a "result" other than 0, with that code and the "message" (APIError::server).
template<typename Content>
std::optional<Content> checkCommentResult(CommentResultDTO<Content> answer)
{
    if (answer.status && !answer.status->isSuccess())
        throw APIError::server(answer.status->code.value, answer.status->result);
    if (answer.result && answer.result->value != 0)
        throw APIError::server(answer.result->value, answer.message);
    return std::move(answer.content);
}

// The comment of a record, or none for an empty or "0" id. `fallbackMemeId` stands in for a missing "meme_id";
// `viewerId` finds the viewer's own vote. Never throws.
std::optional<Domain::MemeComment> mapComment(const CommentDTO& dto, const QString& fallbackMemeId,
                                              const std::optional<QString>& viewerId);
// The comments of the records that read and map, in the server's order.
QList<Domain::MemeComment> mapComments(const std::optional<CommentListDTO>& records, const QString& fallbackMemeId,
                                       const std::optional<QString>& viewerId);

} // namespace DataLayer
