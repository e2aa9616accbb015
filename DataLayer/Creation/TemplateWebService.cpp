/*
 * Builds each template endpoint's APIRequest from its arguments and reads listing answers into
 * rows. Listings are GETs with query strings; all of them use fallBackToCache except the review
 * queue, which uses networkOnly. Writes are JSON posts, except vote and decide, which are form
 * posts. An absent account id is left out of queries, goes as an empty string for promoted
 * templates, and goes as null in post bodies. Every reader drops the rows that fail to read.
 */
#include "DataLayer/Creation/TemplateWebService.h"

#include "DataLayer/Api/Envelope.h"

namespace DataLayer::TemplateWebService {

namespace {

using Policy = APIRequest::CachePolicy;

// The fixed part of the library listing's query.
const APIRequest::Query& libraryBaseQuery()
{
    // Built once, on first use; libraryTemplates copies it before adding to it.
    static const APIRequest::Query query{{QStringLiteral("sort"), QStringLiteral("used")}};
    return query;
}

void putAccount(APIRequest::Query& query, const AccountId& accountId)
{
    // When there is no account, the key is left out entirely rather than sent empty.
    if (accountId)
        query.insert(QStringLiteral("account_id"), *accountId);
}

JSONValue textOrNull(const std::optional<QString>& text)
{
    // Keeps a missing value distinct from an empty string on the wire.
    return text ? JSONValue(*text) : JSONValue::null();
}

QList<TemplateDTO> rowsOf(const QList<Lossy<TemplateDTO>>& rows)
{
    return kept(rows);
}

} // namespace

APIRequest libraryTemplates(int page, const AccountId& accountId)
{
    // A copy, so the shared base query never gains page or account keys.
    APIRequest::Query query = libraryBaseQuery();
    query.insert(QStringLiteral("page"), QString::number(page));
    putAccount(query, accountId);
    return APIRequest::get(QStringLiteral("get_createable_memes.php"), query, Policy::fallBackToCache);
}

APIRequest rankedTemplates(Domain::TemplateSort sort, int page, const AccountId& accountId)
{
    // The sort goes out as the domain enum's raw value.
    APIRequest::Query query{{QStringLiteral("sort"), Domain::rawValue(sort)}, {QStringLiteral("page"), QString::number(page)}};
    putAccount(query, accountId);
    return APIRequest::get(QStringLiteral("creation/templates.php"), query, Policy::fallBackToCache);
}

APIRequest promotedTemplates(const AccountId& accountId)
{
    // Unlike the other listings, this one always carries account_id, sent as an empty string when
    // nobody is signed in.
    return APIRequest::get(QStringLiteral("creation/promoted_memes.php"),
                           {{QStringLiteral("account_id"), accountId.value_or(QString())}}, Policy::fallBackToCache);
}

APIRequest searchLibrary(const QString& query)
{
    // Search is the only listing that sends no account id.
    return APIRequest::get(QStringLiteral("creation/search.php"), {{QStringLiteral("query"), query}}, Policy::fallBackToCache);
}

APIRequest topics(const AccountId& accountId)
{
    APIRequest::Query query;
    putAccount(query, accountId);
    // When nobody is signed in, the query is empty.
    return APIRequest::get(QStringLiteral("creation/topics.php"), query, Policy::fallBackToCache);
}

APIRequest favorites(const QString& accountId)
{
    return APIRequest::get(QStringLiteral("favorite_template/get.php"), {{QStringLiteral("account_id"), accountId}},
                           Policy::fallBackToCache);
}

APIRequest setFavorite(bool favorite, qint64 templateId, const QString& accountId)
{
    // Only the path depends on the flag; adding and removing send the same body.
    return APIRequest::post(favorite ? QStringLiteral("favorite_template/add.php") : QStringLiteral("favorite_template/delete.php"),
                            {{QStringLiteral("account_id"), JSONValue(accountId)},
                             {QStringLiteral("creatable_meme_id"), JSONValue(templateId)}});
}

APIRequest submittedTemplates(const QString& accountId)
{
    return APIRequest::get(QStringLiteral("account/templates/get.php"), {{QStringLiteral("account_id"), accountId}},
                           Policy::fallBackToCache);
}

APIRequest submit(const QByteArray& imageData, const QString& title, bool needsApproval, const AccountId& accountId)
{
    return APIRequest::post(QStringLiteral("templates/add.php"),
                            {{QStringLiteral("image_data"), JSONValue(QString::fromLatin1(imageData.toBase64()))},
                             {QStringLiteral("title"), JSONValue(title)},
                             {QStringLiteral("needs_approval"), JSONValue(needsApproval)},
                             {QStringLiteral("account_id"), textOrNull(accountId)}});
}

APIRequest reviewQueue(int page, const AccountId& accountId)
{
    APIRequest::Query query{{QStringLiteral("page"), QString::number(page)}};
    putAccount(query, accountId);
    // The only listing here that is never served from the cache.
    return APIRequest::get(QStringLiteral("templates/get.php"), query, Policy::networkOnly);
}

APIRequest vote(bool approve, qint64 templateId, const AccountId& accountId)
{
    // A form post rather than a JSON post, as is decide.
    return APIRequest::postForm(QStringLiteral("templates/review.php"),
                                {{QStringLiteral("approve"), JSONValue(approve)},
                                 {QStringLiteral("creatable_id"), JSONValue(templateId)},
                                 {QStringLiteral("account_id"), textOrNull(accountId)}});
}

APIRequest decide(bool approve, qint64 templateId, const std::optional<QString>& title, bool demote,
                  const AccountId& accountId)
{
    return APIRequest::postForm(QStringLiteral("templates/review_template.php"),
                                {{QStringLiteral("approve"), JSONValue(approve)},
                                 {QStringLiteral("creatable_id"), JSONValue(templateId)},
                                 {QStringLiteral("demote_position"), JSONValue(demote)},
                                 {QStringLiteral("title"), JSONValue(title.value_or(QString()))},
                                 {QStringLiteral("account_id"), textOrNull(accountId)}});
}

APIRequest addTextBox(const Domain::TemplateTextBox& box, qint64 templateId)
{
    // The box geometry goes out as ratios; a missing font, colour or text goes out as null, and
    // pointSize is sent as it is.
    return APIRequest::post(QStringLiteral("creation/textbox/add.php"),
                            {{QStringLiteral("creatable_id"), JSONValue(templateId)},
                             {QStringLiteral("x_ratio"), JSONValue::number(box.x)},
                             {QStringLiteral("y_ratio"), JSONValue::number(box.y)},
                             {QStringLiteral("width_ratio"), JSONValue::number(box.width)},
                             {QStringLiteral("height_ratio"), JSONValue::number(box.height)},
                             {QStringLiteral("font_name"), textOrNull(box.fontName)},
                             {QStringLiteral("point_size"), JSONValue::number(box.pointSize)},
                             {QStringLiteral("text_color"), textOrNull(box.textColorHex)},
                             {QStringLiteral("text"), textOrNull(box.text)}});
}

APIRequest recordUse(qint64 templateId, Domain::TemplateUseKind kind)
{
    // Sends no account id.
    return APIRequest::post(QStringLiteral("creation/use.php"),
                            {{QStringLiteral("template_id"), JSONValue(templateId)},
                             {QStringLiteral("kind"), JSONValue(Domain::rawValue(kind))}});
}

QList<TemplateDTO> bareRows(const QByteArray& answer)
{
    // For answers whose body is the list itself.
    return rowsOf(decodeJSON<QList<Lossy<TemplateDTO>>>(answer));
}

QList<TemplateDTO> envelopeRows(const QByteArray& answer)
{
    // For answers whose list is wrapped in an envelope; decodeEnvelope unwraps it.
    return rowsOf(decodeEnvelope<QList<Lossy<TemplateDTO>>>(answer));
}

QList<TopicPackDTO> topicRows(const QByteArray& answer)
{
    // Topic answers are always envelopes.
    return kept(decodeEnvelope<QList<Lossy<TopicPackDTO>>>(answer));
}

} // namespace DataLayer::TemplateWebService
