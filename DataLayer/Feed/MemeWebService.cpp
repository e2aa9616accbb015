/*
 * Builds the request for each single-meme endpoint; nothing here sends. Lookups, and the two meme
 * changes made by query string, go through memeGet as uncached GET requests, while the rest post
 * JSON bodies. Feature and the repost marks share one meme-and-account body.
 */
#include "DataLayer/Feed/MemeWebService.h"

namespace DataLayer::MemeWebService {

namespace {

APIRequest memeGet(const char* path, APIRequest::Query query, bool changes)
{
    // Never answered from cache; `changes` is false for the three lookups and true for the privacy
    // and delete calls.
    return APIRequest::get(QString::fromLatin1(path), std::move(query), APIRequest::CachePolicy::networkOnly,
                           std::nullopt, changes);
}

APIRequest::Query memeIdQuery(const QString& memeId)
{
    return {{QStringLiteral("meme_id"), memeId}};
}

// Shared by feature, markRepost and unmarkRepost; markRepost adds original_link to it.
APIRequest::Body memeAndAccount(const QString& memeId, const QString& accountId)
{
    return {{QStringLiteral("meme_id"), JSONValue(memeId)}, {QStringLiteral("account_id"), JSONValue(accountId)}};
}

} // namespace

APIRequest meme(const QString& id, qint64 userId, const std::optional<QString>& accountId)
{
    // user_id is always sent, 0 included; account_id only when the viewer has one.
    APIRequest::Query query{{QStringLiteral("meme_id"), id}, {QStringLiteral("user_id"), QString::number(userId)}};
    if (accountId)
        query.insert(QStringLiteral("account_id"), *accountId);
    return memeGet("memes/get.php", query, false);
}

APIRequest feedback(const QString& memeId)
{
    return memeGet("memes/feedback.php", memeIdQuery(memeId), false);
}

APIRequest attachedAccounts(const QString& memeId)
{
    return memeGet("memes/attached_accounts.php", memeIdQuery(memeId), false);
}

APIRequest setPrivate(bool isPrivate, const QString& memeId)
{
    APIRequest::Query query = memeIdQuery(memeId);
    // Privacy goes as the text 1 or 0 in the query, while disabling comments sends a JSON boolean.
    query.insert(QStringLiteral("private"), isPrivate ? QStringLiteral("1") : QStringLiteral("0"));
    return memeGet("change_privacy.php", query, true);
}

APIRequest setCommentsDisabled(bool disabled, const QString& memeId)
{
    return APIRequest::post(QStringLiteral("memes/disable_comments.php"),
                            {{QStringLiteral("disable_comments"), JSONValue(disabled)},
                             {QStringLiteral("meme_id"), JSONValue(memeId)}});
}

APIRequest deleteMeme(const QString& memeId)
{
    return memeGet("delete.php", memeIdQuery(memeId), true);
}

APIRequest createTag(const QString& text, qint64 userId)
{
    // The user id goes as a JSON number, not as text.
    return APIRequest::post(QStringLiteral("tags/create.php"),
                            {{QStringLiteral("tag_text"), JSONValue(text)}, {QStringLiteral("user_id"), JSONValue(userId)}});
}

APIRequest updateTags(const QList<qint64>& tagIds, const QString& memeId)
{
    JSONValue::Array ids;
    // Ids keep the caller's order; MemeRepositoryImpl passes only ids of at least 1.
    for (qint64 id : tagIds)
        ids.append(JSONValue(id));
    return APIRequest::post(QStringLiteral("memes/update_tags.php"),
                            {{QStringLiteral("tag_ids"), JSONValue::array(ids)}, {QStringLiteral("meme_id"), JSONValue(memeId)}});
}

APIRequest suggestedTags(const QList<QString>& words)
{
    JSONValue::Array texts;
    for (const QString& word : words)
        texts.append(JSONValue(word));
    return APIRequest::post(QStringLiteral("tags/get_suggestions.php"), {{QStringLiteral("words"), JSONValue::array(texts)}});
}

APIRequest feature(const QString& memeId, const QString& accountId)
{
    return APIRequest::post(QStringLiteral("featured/add.php"), memeAndAccount(memeId, accountId));
}

APIRequest markRepost(const QString& memeId, const QString& accountId, const QUrl& originalLink)
{
    APIRequest::Body body = memeAndAccount(memeId, accountId);
    // FullyEncoded so the link goes as one percent-encoded string, e.g. a space as %20.
    body.insert(QStringLiteral("original_link"), JSONValue(originalLink.toString(QUrl::FullyEncoded)));
    return APIRequest::post(QStringLiteral("memes/mark_repost.php"), body);
}

APIRequest unmarkRepost(const QString& memeId, const QString& accountId)
{
    return APIRequest::post(QStringLiteral("memes/unmark_repost.php"), memeAndAccount(memeId, accountId));
}

} // namespace DataLayer::MemeWebService
