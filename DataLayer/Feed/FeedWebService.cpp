/*
 * Builds the request for each feed endpoint and reads bare meme lists; nothing here sends
 * anything. Pages, search and tag pages are GET requests whose numbers go out as decimal text in
 * the query. Votes, impressions, vote removal and bookmarks are POST requests with JSON bodies. A
 * signed-out viewer shows as user id 0 with no account id: the query builders omit the account,
 * and the vote body sends it as null.
 */
#include "DataLayer/Feed/FeedWebService.h"

#include "DataLayer/Api/Envelope.h"

namespace DataLayer::FeedWebService {

namespace {

// Maps a feed kind to its script path; following, and any value the switch does not list, falls
// through to the following feed.
QString feedPath(Domain::FeedKind kind)
{
    switch (kind) {
    case Domain::FeedKind::popular:
        return QStringLiteral("memes/get_popular.php");
    case Domain::FeedKind::newest:
        return QStringLiteral("memes/get_new.php");
    case Domain::FeedKind::following:
        break;
    }
    return QStringLiteral("memes/get_following.php");
}

JSONValue feedTextOrNull(const std::optional<QString>& text)
{
    // An absent text becomes an explicit JSON null, so the body always carries the key.
    return text ? JSONValue(*text) : JSONValue::null();
}

} // namespace

APIRequest page(Domain::FeedKind kind, qint64 number, qint64 userId, const std::optional<QString>& accountId,
                const QString& languages)
{
    APIRequest::Query query{{QStringLiteral("page"), QString::number(number)},
                            {QStringLiteral("user_id"), QString::number(userId)}};
    if (accountId)
        query.insert(QStringLiteral("account_id"), *accountId);
    // Only the newest feed is filtered by language; the other kinds drop it. For example
    // page(popular, 2, 0, none, "en") asks memes/get_popular.php with page=2 and user_id=0 only.
    if (kind == Domain::FeedKind::newest)
        query.insert(QStringLiteral("language"), languages);
    return APIRequest::get(feedPath(kind), query);
}

APIRequest search(const QString& text, qint64 page, qint64 userId)
{
    return APIRequest::get(QStringLiteral("memes/search.php"),
                           {{QStringLiteral("search_term"), text},
                            {QStringLiteral("page"), QString::number(page)},
                            {QStringLiteral("user_id"), QString::number(userId)}});
}

APIRequest tagMemes(qint64 tagId, qint64 page, qint64 userId)
{
    return APIRequest::get(QStringLiteral("tags/get_memes.php"),
                           {{QStringLiteral("tag_id"), QString::number(tagId)},
                            {QStringLiteral("page"), QString::number(page)},
                            {QStringLiteral("user_id"), QString::number(userId)}});
}

APIRequest sendVotes(const VoteBatcher::Votes& votes, qint64 userId, const std::optional<QString>& accountId)
{
    JSONValue::Object members;
    // Each queued meme id becomes a key whose value is its vote as a JSON boolean, e.g. {"m1":
    // true, "m2": false}.
    for (auto it = votes.cbegin(); it != votes.cend(); ++it)
        members.insert(it.key(), JSONValue(it.value()));
    return APIRequest::post(QStringLiteral("memes/vote.php"),
                            {{QStringLiteral("user_id"), JSONValue(userId)},
                             {QStringLiteral("account_id"), feedTextOrNull(accountId)},
                             {QStringLiteral("votes"), JSONValue::object(members)}});
}

APIRequest sendImpressions(const QList<ImpressionBatcher::Impression>& impressions, const QString& accountId)
{
    JSONValue::Array pairs;
    pairs.reserve(impressions.size());
    // One object per impression, in queue order.
    for (const ImpressionBatcher::Impression& impression : impressions) {
        pairs.append(JSONValue::object({{QStringLiteral("meme_id"), JSONValue(impression.memeId)},
                                        {QStringLiteral("timestamp"), JSONValue(impression.timestamp)}}));
    }
    return APIRequest::post(QStringLiteral("impressions/add.php"),
                            {{QStringLiteral("account_id"), JSONValue(accountId)},
                             {QStringLiteral("m_pair"), JSONValue::array(pairs)}});
}

APIRequest removeVote(const QString& memeId, const QString& accountId)
{
    return APIRequest::post(QStringLiteral("memes/remove_vote.php"),
                            {{QStringLiteral("account_id"), JSONValue(accountId)},
                             {QStringLiteral("meme_id"), JSONValue(memeId)}});
}

APIRequest setBookmarked(bool bookmarked, const QString& memeId, const QString& accountId)
{
    // Both paths take the same body; only the flag picks add or delete.
    return APIRequest::post(bookmarked ? QStringLiteral("bookmark/add.php") : QStringLiteral("bookmark/delete.php"),
                            {{QStringLiteral("account_id"), JSONValue(accountId)},
                             {QStringLiteral("meme_id"), JSONValue(memeId)}});
}

APIRequest report(const QString& memeId, Domain::ReportReason reason, const std::optional<QString>& accountId,
                  const std::optional<QString>& note)
{
    // Domain::rawValue gives the reason's wire text; account and note are added only when present.
    APIRequest::Query query{{QStringLiteral("meme_id"), memeId}, {QStringLiteral("reason"), Domain::rawValue(reason)}};
    if (accountId)
        query.insert(QStringLiteral("account_id"), *accountId);
    if (note)
        query.insert(QStringLiteral("note"), *note);
    // A report always goes to the network, never the cache, and passes true as its final flag, as
    // the meme privacy and delete requests do.
    return APIRequest::get(QStringLiteral("report.php"), query, APIRequest::CachePolicy::networkOnly, std::nullopt, true);
}

APIRequest creatable(qint64 id)
{
    // The one request here that may be answered from the cache, by CachePolicy::fallBackToCache.
    return APIRequest::get(QStringLiteral("creation/get_creatable.php"), {{QStringLiteral("creatable_id"), QString::number(id)}},
                           APIRequest::CachePolicy::fallBackToCache);
}

QList<FeedMemeDTO> memeRows(const QByteArray& answer)
{
    // Each row is decoded as Lossy, so a row that cannot be read is dropped by kept instead of
    // failing the whole list.
    return kept(decodeJSON<QList<Lossy<FeedMemeDTO>>>(answer));
}

} // namespace DataLayer::FeedWebService
