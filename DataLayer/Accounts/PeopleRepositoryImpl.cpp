/*
 * Each public call chooses an endpoint and parameter names, then goes through one of three
 * helpers. action posts the viewer's id with a target and checks only the status. followList reads
 * a bare list for any account. viewerList reads the viewer's own list, unwrapping an envelope when
 * present. Rows become Domain::Account through mapAccount, and rows that fail to decode or map are
 * dropped rather than failing the call. Each coroutine copies m_api into a local first, so its
 * frame holds its own reference while suspended.
 */
#include "DataLayer/Accounts/PeopleRepositoryImpl.h"

#include "DataLayer/Accounts/Viewer.h"
#include "DataLayer/Api/Envelope.h"

namespace DataLayer {

FollowRowDTO FollowRowDTO::fromJson(const QJsonValue& json)
{
    const QJsonObject object = Wire::object(json, QStringLiteral("FollowRowDTO"));
    // A row without an "account" key still decodes. mapFollowList skips it later.
    return FollowRowDTO{Wire::optional<AccountDTO>(object, QStringLiteral("account"))};
}

SearchAccountDTO SearchAccountDTO::fromJson(const QJsonValue& json)
{
    const QJsonObject object = Wire::object(json, QStringLiteral("SearchAccountDTO"));
    // The whole row is decoded as an AccountDTO because the account keys sit at the top level, not
    // nested. The follow flag is read from the same object.
    return SearchAccountDTO{AccountDTO::fromJson(json),
                            Wire::optional<FlexibleBool>(object, QStringLiteral("does_viewer_follow"))};
}

QList<Domain::Account> mapFollowList(const QByteArray& answer)
{
    // For the bytes "null" with surrounding whitespace, the UTF-8 round trip matches and the
    // trimmed text is null, so the result is empty and nothing is decoded.
    const QString text = QString::fromUtf8(answer);
    // Only text that is valid UTF-8 can be the text null; anything else is left to the JSON reader.
    if (text.toUtf8() == answer && text.trimmed() == u"null")
        return {};
    QList<Domain::Account> accounts;
    // The answer is decoded as a list of Lossy rows, and kept passes on only the rows that
    // decoded, so one unreadable row costs only itself.
    for (const FollowRowDTO& row : kept(decodeJSON<QList<Lossy<FollowRowDTO>>>(answer))) {
        if (!row.account)
            continue;
        try {
            accounts.append(mapAccount(*row.account));
        } catch (const APIError&) {
            // An account without an id is left out.
        }
    }
    return accounts;
}

PeopleRepositoryImpl::PeopleRepositoryImpl(std::shared_ptr<MemeAPI> api, std::shared_ptr<APICredentialsStore> credentials)
    : m_api(std::move(api)), m_credentials(std::move(credentials))
{
}

// Requests are built before co_await (GCC 12 mishandles braced temporaries inside a co_await expression).

Support::Task<void> PeopleRepositoryImpl::action(QString path, QString targetKey, QString target)
{
    const auto api = m_api;
    // This runs before the request is built and sent. With nobody signed in, the task fails and no
    // request reaches the server.
    const APICredentials viewer = requireViewer(*m_credentials);
    APIRequest request = APIRequest::post(path, {{QStringLiteral("account_id"), viewer.accountId}, {targetKey, target}});
    // Only the status of the answer is checked; its body is otherwise ignored.
    checkStatus(co_await api->send(std::move(request)));
}

Support::Task<void> PeopleRepositoryImpl::follow(QString accountId)
{
    // Following and unfollowing both name the target follower_account_id, while the viewer's id
    // always goes as account_id.
    return action(QStringLiteral("follower/add.php"), QStringLiteral("follower_account_id"), std::move(accountId));
}

Support::Task<void> PeopleRepositoryImpl::unfollow(QString accountId)
{
    return action(QStringLiteral("follower/delete.php"), QStringLiteral("follower_account_id"), std::move(accountId));
}

Support::Task<void> PeopleRepositoryImpl::block(QString accountId)
{
    // Blocking and unblocking name the target ban_account_id instead.
    return action(QStringLiteral("account/block.php"), QStringLiteral("ban_account_id"), std::move(accountId));
}

Support::Task<void> PeopleRepositoryImpl::unblock(QString accountId)
{
    return action(QStringLiteral("account/unblock.php"), QStringLiteral("ban_account_id"), std::move(accountId));
}

Support::Task<QList<Domain::Account>> PeopleRepositoryImpl::followList(QString path, QString of, QString matching)
{
    const auto api = m_api;
    // Here account_id is the account whose list is read, not the viewer, so these lists need no
    // sign-in.
    APIRequest request = APIRequest::get(path, {{QStringLiteral("account_id"), of},
                                                {QStringLiteral("search_text"), matching},
                                                {QStringLiteral("page_size"), QStringLiteral("0")}});
    const QByteArray answer = co_await api->send(std::move(request));
    // An answer that is not a list makes mapFollowList throw, and that error fails the task.
    co_return mapFollowList(answer);
}

Support::Task<QList<Domain::Account>> PeopleRepositoryImpl::followers(QString of, QString matching)
{
    return followList(QStringLiteral("follower/get_followers.php"), std::move(of), std::move(matching));
}

Support::Task<QList<Domain::Account>> PeopleRepositoryImpl::following(QString of, QString matching)
{
    return followList(QStringLiteral("follower/get_following.php"), std::move(of), std::move(matching));
}

Support::Task<QList<Domain::Account>> PeopleRepositoryImpl::viewerList(QString path)
{
    const auto api = m_api;
    const APICredentials viewer = requireViewer(*m_credentials);
    APIRequest request = APIRequest::get(path, {{QStringLiteral("account_id"), viewer.accountId}});
    const QByteArray answer = co_await api->send(std::move(request));
    // Unlike followList, the answer is read through the envelope when one is present, and then
    // mapped row by row.
    co_return mapAccountRows(decodeEnvelopeIfPresent<QList<Lossy<UserRowDTO>>>(answer));
}

Support::Task<QList<Domain::Account>> PeopleRepositoryImpl::suggestions()
{
    return viewerList(QStringLiteral("follower/suggestions.php"));
}

Support::Task<QList<Domain::Account>> PeopleRepositoryImpl::blocked()
{
    return viewerList(QStringLiteral("account/get_blocked_accounts.php"));
}

Support::Task<QList<Domain::Person>> PeopleRepositoryImpl::search(QString query)
{
    const auto api = m_api;
    APIRequest::Query items{{QStringLiteral("search_query"), query}, {QStringLiteral("request_follow_status"), QStringLiteral("1")}};
    // Search also works signed out; the viewer's id is added only when credentials are stored.
    if (const auto viewer = m_credentials->credentials())
        items.insert(QStringLiteral("account_id"), viewer->accountId);
    APIRequest request = APIRequest::get(QStringLiteral("account/search.php"), std::move(items));
    const QByteArray answer = co_await api->send(std::move(request));
    QList<Domain::Person> people;
    // When decoding yields no list, value_or supplies an empty one, so the search returns no
    // people instead of failing.
    for (const SearchAccountDTO& row : kept(decodeEnvelopeIfPresent<QList<Lossy<SearchAccountDTO>>>(answer).value_or(
             QList<Lossy<SearchAccountDTO>>()))) {
        try {
            // A row without does_viewer_follow takes the value of a default-constructed
            // FlexibleBool.
            people.append(Domain::Person{mapAccount(row.account), row.doesViewerFollow.value_or(FlexibleBool{}).value});
        } catch (const APIError&) {
            // An account without an id is left out.
        }
    }
    co_return people;
}

Support::Task<QList<Domain::Account>> PeopleRepositoryImpl::accounts(QList<QString> emails)
{
    const auto api = m_api;
    // The emails are sent as a JSON array in the body; an empty list sends an empty array.
    JSONValue::Array list;
    list.reserve(emails.size());
    for (const QString& email : emails)
        list.append(email);
    APIRequest request = APIRequest::post(QStringLiteral("account/get_accounts_by_emails.php"),
                                          {{QStringLiteral("emails"), JSONValue::array(std::move(list))}});
    const QByteArray answer = co_await api->send(std::move(request));
    co_return mapAccountRows(decodeEnvelopeIfPresent<QList<Lossy<UserRowDTO>>>(answer));
}

Support::Task<void> PeopleRepositoryImpl::report(QString accountId, Domain::ReportReason reason,
                                                 std::optional<QString> note)
{
    const auto api = m_api;
    const APICredentials viewer = requireViewer(*m_credentials);
    // The reason is sent as its raw value. The note key is added only when a note is given, so an
    // empty-string note is still sent.
    APIRequest::Body body{{QStringLiteral("account_id"), accountId},
                          {QStringLiteral("reason"), Domain::rawValue(reason)},
                          {QStringLiteral("reporter_account_id"), viewer.accountId}};
    if (note)
        body.insert(QStringLiteral("note"), *note);
    APIRequest request = APIRequest::post(QStringLiteral("account/report.php"), std::move(body));
    checkStatus(co_await api->send(std::move(request)));
}

} // namespace DataLayer
