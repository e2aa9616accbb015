/*
 * Builds the request for each staff and role endpoint and sends nothing itself. Account and
 * moderator ids travel as text, and template ids as numbers in bodies or as decimal text in query
 * strings. The repositories choose how each answer is checked.
 */
#include "DataLayer/Moderation/AdminWebService.h"

namespace DataLayer {

namespace AdminWebService {

APIRequest ban(const QString& accountId, const QString& moderatorId)
{
    // Sent as a form carrying both the banned account and the acting moderator.
    return APIRequest::postForm(QStringLiteral("admin/ban_account.php"),
                                {{QStringLiteral("account_id"), JSONValue(accountId)},
                                 {QStringLiteral("moderator_account_id"), JSONValue(moderatorId)}});
}

APIRequest removeProfilePicture(const QString& accountId)
{
    return APIRequest::postForm(QStringLiteral("account/remove_profile_picture.php"),
                                {{QStringLiteral("account_id"), JSONValue(accountId)}});
}

APIRequest boost(qint64 templateId, const QString& accountId)
{
    // A GET with the ids in the query: template 42 is sent as creatable_meme_id=42, under the
    // network-only cache policy.
    return APIRequest::get(QStringLiteral("admin/boost_meme.php"),
                           {{QStringLiteral("creatable_meme_id"), QString::number(templateId)},
                            {QStringLiteral("account_id"), accountId}},
                           APIRequest::CachePolicy::networkOnly, std::nullopt, true);
}

APIRequest pinToTrending(qint64 templateId, const QString& topic, qint64 hours)
{
    // Built with post rather than postForm, like the other trending, topic and role requests;
    // hours goes as a number.
    return APIRequest::post(QStringLiteral("creation/trending/pin.php"),
                            {{QStringLiteral("template_id"), JSONValue(templateId)},
                             {QStringLiteral("topic"), JSONValue(topic)},
                             {QStringLiteral("hours"), JSONValue(hours)}});
}

APIRequest unpinFromTrending(qint64 templateId)
{
    return APIRequest::post(QStringLiteral("creation/trending/unpin.php"),
                            {{QStringLiteral("template_id"), JSONValue(templateId)}});
}

APIRequest hideTopic(const QString& id)
{
    // The topic's id is sent under the key pack_id.
    return APIRequest::post(QStringLiteral("creation/topics/hide.php"), {{QStringLiteral("pack_id"), JSONValue(id)}});
}

APIRequest deleteTemplate(qint64 templateId, const QString& accountId)
{
    return APIRequest::postForm(QStringLiteral("templates/review_template.php"),
                                {{QStringLiteral("approve"), JSONValue(false)},
                                 {QStringLiteral("creatable_id"), JSONValue(templateId)},
                                 {QStringLiteral("demote_position"), JSONValue(false)},
                                 {QStringLiteral("title"), JSONValue(QString())},
                                 {QStringLiteral("account_id"), JSONValue(accountId)}});
}

APIRequest updateSearchTerms(const QString& terms, qint64 templateId, const QString& accountId)
{
    // The template id goes as creatable_id, the same key the rejecting review uses.
    return APIRequest::postForm(QStringLiteral("templates/update.php"),
                                {{QStringLiteral("creatable_id"), JSONValue(templateId)},
                                 {QStringLiteral("title"), JSONValue(terms)},
                                 {QStringLiteral("account_id"), JSONValue(accountId)}});
}

APIRequest removeFromPopular(const QString& memeId)
{
    // A form post naming only the meme; no acting account is sent.
    return APIRequest::postForm(QStringLiteral("admin/remove_from_popular.php"),
                                {{QStringLiteral("meme_id"), JSONValue(memeId)}});
}

} // namespace AdminWebService

namespace RoleWebService {

APIRequest roleMembers()
{
    return APIRequest::get(QStringLiteral("roles/list.php"));
}

APIRequest roleHistory(const QString& accountId)
{
    return APIRequest::get(QStringLiteral("roles/history.php"), {{QStringLiteral("account_id"), accountId}});
}

APIRequest setRole(Domain::Role role, bool on, const QString& accountId)
{
    // The role travels as its raw value, and the flag as 1 for granting or 0 for revoking rather
    // than as a JSON boolean.
    return APIRequest::post(QStringLiteral("roles/set.php"),
                            {{QStringLiteral("account_id"), JSONValue(accountId)},
                             {QStringLiteral("role"), JSONValue(Domain::rawValue(role))},
                             {QStringLiteral("on"), JSONValue(on ? 1 : 0)}});
}

} // namespace RoleWebService

} // namespace DataLayer
