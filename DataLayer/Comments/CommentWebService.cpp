/*
 * Builds, without sending anything, the APIRequest for each comment operation: its endpoint path,
 * its GET query or POST body, and the keys the server expects. Reads pass the viewer's account id
 * as an optional query item through commentQuery, while deleting, voting and the mute switch take
 * it as a required value. Optional POST values go out as JSON null through textOrNull rather than
 * being left out of the body.
 */
#include "DataLayer/Comments/CommentWebService.h"

namespace DataLayer::CommentWebService {

namespace {

// Inserts the fixed items and adds account_id only when one is given, so a signed-out read sends
// no account key at all.
APIRequest::Query commentQuery(std::initializer_list<std::pair<const char*, QString>> items,
                               const std::optional<QString>& accountId)
{
    APIRequest::Query query;
    for (const auto& [key, value] : items)
        query.insert(QString::fromLatin1(key), value);
    if (accountId)
        query.insert(QStringLiteral("account_id"), *accountId);
    return query;
}

// Absent text becomes JSON null, so the key is still present in the body.
JSONValue textOrNull(const std::optional<QString>& text)
{
    return text ? JSONValue(*text) : JSONValue::null();
}

} // namespace

// Without olderThan, only meme_id and, when signed in, account_id are sent.
APIRequest page(const QString& memeId, const std::optional<QString>& olderThan, const std::optional<QString>& accountId)
{
    APIRequest::Query query = commentQuery({{"meme_id", memeId}}, accountId);
    if (olderThan)
        query.insert(QStringLiteral("tail_comment_id"), *olderThan);
    return APIRequest::get(QStringLiteral("comments/get_with_page.php"), query);
}

// Uses the same endpoint as page, and differs only in sending head_comment_id where page sends
// tail_comment_id.
APIRequest newer(const QString& memeId, const QString& newerThan, const std::optional<QString>& accountId)
{
    return APIRequest::get(QStringLiteral("comments/get_with_page.php"),
                           commentQuery({{"meme_id", memeId}, {"head_comment_id", newerThan}}, accountId));
}

APIRequest comment(const QString& id, const QString& memeId, const std::optional<QString>& accountId)
{
    return APIRequest::get(QStringLiteral("comments/get_by_id.php"),
                           commentQuery({{"meme_id", memeId}, {"comment_id", id}}, accountId));
}

APIRequest replies(const QString& parentId, const std::optional<QString>& accountId)
{
    return APIRequest::get(QStringLiteral("comments/replies.php"), commentQuery({{"comment_id", parentId}}, accountId));
}

// Each mention is copied key for key into a JSON object. An empty map still sends an empty
// mentioned_accounts object.
APIRequest add(const NewComment& comment)
{
    JSONValue::Object mentioned;
    for (auto it = comment.mentions.cbegin(); it != comment.mentions.cend(); ++it)
        mentioned.insert(it.key(), JSONValue(it.value()));
    // All eight keys are sent every time; the optional ones are null when absent.
    return APIRequest::post(QStringLiteral("comments/add.php"),
                            {{QStringLiteral("meme_id"), comment.memeId},
                             {QStringLiteral("comment"), comment.text},
                             {QStringLiteral("user_id"), comment.userId},
                             {QStringLiteral("image_name"), comment.imageName},
                             {QStringLiteral("mentioned_accounts"), JSONValue::object(mentioned)},
                             {QStringLiteral("image_data"), textOrNull(comment.imageData)},
                             {QStringLiteral("account_id"), textOrNull(comment.accountId)},
                             {QStringLiteral("parent_comment_id"), textOrNull(comment.parentId)}});
}

// Deletion goes out as a GET, so it asks for the network-only cache policy and passes true as the
// last argument, unlike the read GETs here.
APIRequest deleteComment(const QString& commentId, const QString& memeId, const QString& accountId)
{
    return APIRequest::get(QStringLiteral("comments/delete.php"),
                           commentQuery({{"comment_id", commentId}, {"meme_id", memeId}}, accountId),
                           APIRequest::CachePolicy::networkOnly, std::nullopt, true);
}

// doesLike decides the number: 1 for a choice it accepts, 0 for any other.
APIRequest vote(Domain::VoteChoice choice, const QString& commentId, const QString& accountId)
{
    // The server wants the number, not a Boolean.
    return APIRequest::post(QStringLiteral("comment_vote/add.php"),
                            {{QStringLiteral("comment_id"), commentId},
                             {QStringLiteral("account_id"), accountId},
                             {QStringLiteral("is_upvote"), Domain::doesLike(choice) ? 1 : 0}});
}

// No choice is sent: the comment id and account id alone name the vote to remove.
APIRequest removeVote(const QString& commentId, const QString& accountId)
{
    return APIRequest::post(QStringLiteral("comment_vote/delete.php"),
                            {{QStringLiteral("comment_id"), commentId}, {QStringLiteral("account_id"), accountId}});
}

APIRequest notificationsMuted(const QString& memeId, const QString& accountId)
{
    return APIRequest::get(QStringLiteral("comments/notifications_enabled.php"), commentQuery({{"meme_id", memeId}}, accountId));
}

// should_mute goes out as a JSON Boolean, unlike the number sent for is_upvote in vote.
APIRequest setNotificationsMuted(bool muted, const QString& memeId, const QString& accountId)
{
    return APIRequest::post(QStringLiteral("comments/toggle_notifications.php"),
                            {{QStringLiteral("meme_id"), memeId},
                             {QStringLiteral("account_id"), accountId},
                             {QStringLiteral("should_mute"), muted}});
}

} // namespace DataLayer::CommentWebService
