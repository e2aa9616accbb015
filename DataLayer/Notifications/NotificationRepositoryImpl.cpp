/*
 * Calls the notification endpoints and turns their answers into domain values. fromJson decodes
 * list rows, the unread count and the push switches, and mapNotification cleans up one row. Each
 * repository method copies m_api, reads the credentials, builds an APIRequest and awaits send.
 * Most write operations pass the answer to checkStatus; update discards the answer, and
 * registerDevice checks only a status it can decode.
 */
#include "DataLayer/Notifications/NotificationRepositoryImpl.h"

#include "DataLayer/Api/Envelope.h"
#include "Support/Text/Trimming.h"

namespace DataLayer {

NotificationCountDTO NotificationCountDTO::fromJson(const QJsonValue& json)
{
    const QJsonObject object = Wire::object(json, QStringLiteral("NotificationCountDTO"));
    return NotificationCountDTO{Wire::required<FlexibleInt>(object, QStringLiteral("count"))};
}

NotificationDTO NotificationDTO::fromJson(const QJsonValue& json)
{
    using Wire::optional;
    const QJsonObject o = Wire::object(json, QStringLiteral("NotificationDTO"));
    return NotificationDTO{Wire::required<FlexibleString>(o, QStringLiteral("id")),
                           optional<QString>(o, QStringLiteral("text")),
                           optional<FlexibleInt>(o, QStringLiteral("type")),
                           optional<FlexibleString>(o, QStringLiteral("content_id")),
                           optional<FlexibleString>(o, QStringLiteral("meme_id")),
                           optional<FlexibleBool>(o, QStringLiteral("is_read")),
                           optional<FlexibleInt>(o, QStringLiteral("created_date")),
                           optional<QString>(o, QStringLiteral("preview_image_url"))};
}

NotificationSettingsDTO NotificationSettingsDTO::fromJson(const QJsonValue& json)
{
    const QJsonObject o = Wire::object(json, QStringLiteral("NotificationSettingsDTO"));
    return NotificationSettingsDTO{Wire::optional<FlexibleBool>(o, QStringLiteral("vote_notification")),
                                   Wire::optional<FlexibleBool>(o, QStringLiteral("comment_notification")),
                                   Wire::optional<FlexibleBool>(o, QStringLiteral("comment_your_notification"))};
}

namespace {

std::optional<QString> notificationContentId(const std::optional<FlexibleString>& value)
{
    // Treats "" and "0" as no id, so "0" yields none while "42" is kept.
    if (!value || value->value.isEmpty() || value->value == u"0")
        return std::nullopt;
    return value->value;
}

bool switchOn(const std::optional<FlexibleBool>& value)
{
    // A switch the server did not send counts as on.
    return value ? value->value : true;
}

} // namespace

std::optional<Domain::AppNotification> mapNotification(const NotificationDTO& dto)
{
    if (dto.id.value.isEmpty() || dto.id.value == u"0")
        return std::nullopt;
    Domain::AppNotification notification;
    notification.id = dto.id.value;
    // A missing type gives no kind; otherwise the number is looked up through
    // Domain::notificationKind.
    notification.kind = dto.type ? Domain::notificationKind(dto.type->value) : std::nullopt;
    // Missing text becomes an empty string, and the text is trimmed of whitespace and newlines.
    notification.text = Support::Text::trimmedWhitespaceAndNewlines(dto.text.value_or(QString()));
    notification.contentId = notificationContentId(dto.contentId);
    notification.memeId = notificationContentId(dto.memeId);
    if (dto.previewImageURL && !dto.previewImageURL->isEmpty()) {
        // The URL is parsed in strict mode. An empty or invalid URL leaves previewURL unset
        // instead of failing the row.
        const QUrl url(*dto.previewImageURL, QUrl::StrictMode);
        if (url.isValid())
            notification.previewURL = url;
    }
    // A created date below 1 leaves createdAt unset; for example, 0 gives no date.
    if (dto.createdDate && dto.createdDate->value >= 1)
        notification.createdAt = Support::Date::fromUnixSeconds(double(dto.createdDate->value));
    // A missing is_read flag counts as unread.
    notification.isRead = dto.isRead && dto.isRead->value;
    return notification;
}

NotificationRepositoryImpl::NotificationRepositoryImpl(std::shared_ptr<MemeAPI> api,
                                                       std::shared_ptr<APICredentialsStore> credentials,
                                                       QString appVersion)
    : m_api(std::move(api)), m_credentials(std::move(credentials)), m_appVersion(std::move(appVersion))
{
}

// Each operation reads the credentials once, at its start; without them the device user is 0 and no account id
// is sent. Requests are built before co_await (GCC 12 mishandles braced temporaries inside a co_await
// expression).

Support::Task<QList<Domain::AppNotification>> NotificationRepositoryImpl::notifications(std::optional<QString> olderThan)
{
    // The local copy of the shared pointer holds the API object for the whole coroutine, apart
    // from m_api.
    const auto api = m_api;
    const auto viewer = m_credentials->credentials();
    APIRequest::Query query{{QStringLiteral("user_id"), QString::number(viewer ? viewer->userId : 0)},
                            {QStringLiteral("app_version"), m_appVersion}};
    if (viewer)
        query.insert(QStringLiteral("account_id"), viewer->accountId);
    // Paging goes backwards: with olderThan set, the server is given that notification id as the
    // tail to continue from.
    if (olderThan)
        query.insert(QStringLiteral("tail_notification_id"), *olderThan);
    APIRequest request = APIRequest::get(QStringLiteral("notifications/get.php"), std::move(query));
    const QByteArray answer = co_await api->send(std::move(request));
    QList<Domain::AppNotification> notifications;
    // Rows keep the server's order; rows that mapNotification rejects are skipped rather than
    // failing the list.
    for (const NotificationDTO& row : kept(decodeJSON<QList<Lossy<NotificationDTO>>>(answer))) {
        if (auto notification = mapNotification(row))
            notifications.append(std::move(*notification));
    }
    co_return notifications;
}

Support::Task<qint64> NotificationRepositoryImpl::unreadCount()
{
    const auto api = m_api;
    const auto viewer = m_credentials->credentials();
    APIRequest::Query query{{QStringLiteral("user_id"), QString::number(viewer ? viewer->userId : 0)}};
    if (viewer)
        query.insert(QStringLiteral("account_id"), viewer->accountId);
    APIRequest request = APIRequest::get(QStringLiteral("notifications/count.php"), std::move(query));
    const QByteArray answer = co_await api->send(std::move(request));
    // The count is returned as sent, with no clamping.
    co_return decodeJSON<NotificationCountDTO>(answer).count.value;
}

Support::Task<void> NotificationRepositoryImpl::markRead(QList<QString> ids)
{
    // An empty id list sends no request at all.
    if (ids.isEmpty())
        co_return;
    const auto api = m_api;
    const auto viewer = m_credentials->credentials();
    // The ids are joined with commas, so ["a", "b"] is sent as "a,b".
    APIRequest::Body body{{QStringLiteral("ids"), QStringList(ids).join(u',')},
                          {QStringLiteral("user_id"), viewer ? viewer->userId : qint64(0)}};
    if (viewer)
        body.insert(QStringLiteral("account_id"), viewer->accountId);
    APIRequest request = APIRequest::post(QStringLiteral("notifications/mark_read.php"), std::move(body));
    checkStatus(co_await api->send(std::move(request)));
}

Support::Task<void> NotificationRepositoryImpl::deleteNotifications(QList<QString> ids)
{
    if (ids.isEmpty())
        co_return;
    const auto api = m_api;
    // Deletion sends only the ids, without any user or account id.
    APIRequest request = APIRequest::post(QStringLiteral("notifications/delete.php"),
                                          {{QStringLiteral("ids"), QStringList(ids).join(u',')}});
    checkStatus(co_await api->send(std::move(request)));
}

Support::Task<void> NotificationRepositoryImpl::markAllRead()
{
    const auto api = m_api;
    const auto viewer = m_credentials->credentials();
    APIRequest::Body body{{QStringLiteral("user_id"), viewer ? viewer->userId : qint64(0)}};
    if (viewer)
        body.insert(QStringLiteral("account_id"), viewer->accountId);
    // Unlike markRead with ids, this posts with postForm and passes the extra argument 15.
    APIRequest request = APIRequest::postForm(QStringLiteral("notifications/mark_all_read.php"), std::move(body), 15);
    checkStatus(co_await api->send(std::move(request)));
}

Support::Task<void> NotificationRepositoryImpl::markRead(QString contentId, Domain::NotificationKind kind)
{
    const auto api = m_api;
    const auto viewer = m_credentials->credentials();
    // Returns without a request when signed out, because account_id is the only caller id this
    // endpoint gets.
    if (!viewer)
        co_return;
    APIRequest request = APIRequest::get(QStringLiteral("notifications/mark_content_id_read.php"),
                                         {{QStringLiteral("content_id"), contentId},
                                          {QStringLiteral("notification_type"), QString::number(Domain::rawValue(kind))},
                                          {QStringLiteral("account_id"), viewer->accountId}},
                                         APIRequest::CachePolicy::networkOnly, std::nullopt, true);
    checkStatus(co_await api->send(std::move(request)));
}

Support::Task<Domain::NotificationSettings> NotificationRepositoryImpl::settings()
{
    const auto api = m_api;
    const auto viewer = m_credentials->credentials();
    // Only user_id is sent, so signed-out users ask for the settings of user 0.
    APIRequest request = APIRequest::postForm(QStringLiteral("notifications/user_settings/get.php"),
                                              {{QStringLiteral("user_id"), viewer ? viewer->userId : qint64(0)}});
    const QByteArray answer = co_await api->send(std::move(request));
    const auto dto = decodeJSON<NotificationSettingsDTO>(answer);
    // Each switch the server left out is reported as on.
    co_return Domain::NotificationSettings{switchOn(dto.voteNotification), switchOn(dto.commentNotification),
                                           switchOn(dto.commentYourNotification)};
}

Support::Task<void> NotificationRepositoryImpl::update(Domain::NotificationSettings settings)
{
    const auto api = m_api;
    const auto viewer = m_credentials->credentials();
    // The three switches are sent as booleans together with user_id; no account id is added.
    APIRequest request = APIRequest::postForm(QStringLiteral("notifications/user_settings/update.php"),
                                              {{QStringLiteral("vote_notification"), settings.votes},
                                               {QStringLiteral("comment_notification"), settings.comments},
                                               {QStringLiteral("comment_your_notification"), settings.commentsOnYours},
                                               {QStringLiteral("user_id"), viewer ? viewer->userId : qint64(0)}});
    co_await api->send(std::move(request));
}

Support::Task<void> NotificationRepositoryImpl::registerDevice(QString token)
{
    const auto api = m_api;
    const auto viewer = m_credentials->credentials();
    APIRequest::Body body{{QStringLiteral("device_token"), token},
                          {QStringLiteral("user_id"), viewer ? viewer->userId : qint64(0)},
                          {QStringLiteral("type"), QStringLiteral("ios")},
                          {QStringLiteral("app_version"), m_appVersion}};
    if (viewer)
        body.insert(QStringLiteral("account_id"), viewer->accountId);
    APIRequest request = APIRequest::post(QStringLiteral("notifications/register_device.php"), std::move(body));
    const QByteArray answer = co_await api->send(std::move(request));
    std::optional<StatusOnlyDTO> status;
    try {
        // A decode error is swallowed and status stays empty, so the check below passes.
        status = decodeJSON<StatusOnlyDTO>(answer);
    } catch (const APIError&) {
        // An answer that is no status counts as a registration.
    }
    // A decoded non-success status is replaced by code 1 and the fixed message; a success status
    // returns normally.
    if (status && !status->status.isSuccess())
        throw APIError::server(1, noDeviceTokenMessage);
}

Support::Task<void> NotificationRepositoryImpl::updateAppVersion(QString token)
{
    const auto api = m_api;
    const auto viewer = m_credentials->credentials();
    // Sends the token and app version, plus the account id when signed in; unlike the other calls,
    // no user_id is sent.
    APIRequest::Query query{{QStringLiteral("token"), token}, {QStringLiteral("app_version"), m_appVersion}};
    if (viewer)
        query.insert(QStringLiteral("account_id"), viewer->accountId);
    APIRequest request = APIRequest::get(QStringLiteral("notifications/update_app_version.php"), std::move(query),
                                         APIRequest::CachePolicy::networkOnly, std::nullopt, true);
    // A failing status from the server is passed to checkStatus like the other write calls.
    checkStatus(co_await api->send(std::move(request)));
}

} // namespace DataLayer
