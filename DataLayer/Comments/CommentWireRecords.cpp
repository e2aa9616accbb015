/*
 * Reads the comment endpoints' JSON into records and turns those records into domain comments.
 * Each fromJson reads one object with the Wire helpers, taking some keys as required and the rest
 * as optional; CommentDTO nests VoteDTO, ReplyDataDTO and account rows. mapComment builds one
 * MemeComment from a record: it drops records without a real id, leaves out the text and author of
 * deleted comments, strips any attachment from the text, counts the votes and finds the viewer's
 * own vote. mapComments applies mapComment to a whole list in order and skips entries that hold no
 * value.
 */
#include "DataLayer/Comments/CommentWireRecords.h"

#include "DataLayer/Api/ServerDate.h"
#include "Domain/Feed/Comments/CommentText.h"
#include "Support/Text/Trimming.h"

namespace DataLayer {

CommentDTO::VoteDTO CommentDTO::VoteDTO::fromJson(const QJsonValue& json)
{
    const QJsonObject o = Wire::object(json, QStringLiteral("VoteDTO"));
    // Both keys are required. A vote entry that holds no value is skipped by mapComment.
    return VoteDTO{Wire::required<FlexibleString>(o, QStringLiteral("accountId")),
                   Wire::required<FlexibleBool>(o, QStringLiteral("isUpvote"))};
}

CommentDTO::ReplyDataDTO CommentDTO::ReplyDataDTO::fromJson(const QJsonValue& json)
{
    const QJsonObject o = Wire::object(json, QStringLiteral("ReplyDataDTO"));
    // Both keys are optional: mapComment turns a missing count into 0 and missing repliers into an
    // empty list.
    return ReplyDataDTO{Wire::optional<FlexibleInt>(o, QStringLiteral("count")),
                        Wire::optional<QList<QString>>(o, QStringLiteral("repliers"))};
}

CommentDTO CommentDTO::fromJson(const QJsonValue& json)
{
    using Wire::optional;
    const QJsonObject o = Wire::object(json, QStringLiteral("CommentDTO"));
    // Aggregate initialization is positional, so these reads must follow the field order of
    // CommentDTO.
    return CommentDTO{Wire::required<FlexibleString>(o, QStringLiteral("id")),
                      optional<FlexibleString>(o, QStringLiteral("meme_id")),
                      optional<FlexibleString>(o, QStringLiteral("parent_comment_id")),
                      optional<QString>(o, QStringLiteral("text")),
                      optional<QString>(o, QStringLiteral("created_date")),
                      optional<FlexibleBool>(o, QStringLiteral("is_deleted")),
                      optional<UserRowDTO>(o, QStringLiteral("commentor")),
                      optional<QList<Lossy<UserRowDTO>>>(o, QStringLiteral("mentioned_users")),
                      optional<QList<Lossy<VoteDTO>>>(o, QStringLiteral("votes")),
                      optional<ReplyDataDTO>(o, QStringLiteral("reply_data"))};
}

MuteStatusDTO MuteStatusDTO::fromJson(const QJsonValue& json)
{
    const QJsonObject o = Wire::object(json, QStringLiteral("MuteStatusDTO"));
    // "is_muted" is required; an answer without it does not read.
    return MuteStatusDTO{Wire::required<FlexibleBool>(o, QStringLiteral("is_muted"))};
}

std::optional<Domain::MemeComment> mapComment(const CommentDTO& dto, const QString& fallbackMemeId,
                                              const std::optional<QString>& viewerId)
{
    const QString& id = dto.id.value;
    // An empty or "0" id marks a record that is not a real comment, so it gives none and
    // mapComments drops it rather than failing the list.
    if (id.isEmpty() || id == u"0")
        return std::nullopt;

    Domain::MemeComment comment;
    comment.id = id;
    // A missing "is_deleted" counts as not deleted.
    comment.isDeleted = dto.isDeleted && dto.isDeleted->value;

    QString text;
    // A deleted comment keeps no text and gets no attachment, so its text ends up empty.
    if (!comment.isDeleted) {
        text = dto.text.value_or(QString());
        // When the text holds an attachment, it is taken out of the text, and the trim below
        // removes the whitespace it leaves behind.
        comment.attachment = Domain::CommentText::attachment(text);
        if (comment.attachment)
            text = Domain::CommentText::removing(*comment.attachment, text);
    }
    comment.text = Support::Text::trimmedWhitespaceAndNewlines(text);

    // Each vote that holds a value adds one to up or down. For example, up, up, down from the
    // viewer gives up 2, down 1, yours down. Only the first vote matching viewerId sets yours;
    // later matches are still counted. With no viewerId, yours is not set.
    if (dto.votes) {
        bool viewerFound = false;
        for (const Lossy<CommentDTO::VoteDTO>& entry : *dto.votes) {
            if (!entry.value)
                continue;
            const bool up = entry.value->isUpvote.value;
            (up ? comment.votes.up : comment.votes.down) += 1;
            if (!viewerFound && viewerId && entry.value->accountId.value == *viewerId) {
                viewerFound = true;
                comment.votes.yours = up ? Domain::VoteChoice::up : Domain::VoteChoice::down;
            }
        }
    }

    // A record without "meme_id" takes the meme id the caller passes in.
    comment.memeId = dto.memeId ? dto.memeId->value : fallbackMemeId;
    // An empty or "0" parent means a top-level comment, so parentId stays unset.
    if (dto.parentCommentId && !dto.parentCommentId->value.isEmpty() && dto.parentCommentId->value != u"0")
        comment.parentId = dto.parentCommentId->value;

    // An author is read only for comments that are not deleted and that have an account row.
    if (!comment.isDeleted && dto.commentor && dto.commentor->account) {
        try {
            comment.author = mapAccount(*dto.commentor->account);
        } catch (const APIError&) {
            // An author without a usable id is left out; the comment stays.
        }
    }

    // Without "created_date", createdAt keeps its default.
    if (dto.createdDate)
        comment.createdAt = parseServerDate(*dto.createdDate);
    comment.mentions = mapAccountRows(dto.mentionedUsers);
    if (dto.replyData) {
        // A missing count becomes 0, even when repliers are listed.
        comment.replies.count = dto.replyData->count ? dto.replyData->count->value : 0;
        comment.replies.usernames = dto.replyData->repliers.value_or(QList<QString>{});
    }
    return comment;
}

QList<Domain::MemeComment> mapComments(const std::optional<CommentListDTO>& records, const QString& fallbackMemeId,
                                       const std::optional<QString>& viewerId)
{
    QList<Domain::MemeComment> comments;
    // An absent list gives an empty result, not an error.
    if (!records)
        return comments;
    for (const Lossy<CommentDTO>& record : *records) {
        if (!record.value)
            continue;
        // Records come out in the server's order; records with an empty or "0" id are dropped.
        if (std::optional<Domain::MemeComment> comment = mapComment(*record.value, fallbackMemeId, viewerId))
            comments.append(std::move(*comment));
    }
    return comments;
}

} // namespace DataLayer
