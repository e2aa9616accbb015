/*
 * Implements the notification use cases over a repository and a push token store, mostly by
 * forwarding to the repository. Reading the unread count, marking read on open or after a link
 * opens, and the device registration call swallow every failure except cancellation; listing,
 * settings, marking all and deleting let errors propagate. Device registration stores the token
 * first and registers again only when token, account or app version differ from the last
 * successful registration.
 */
#include "Domain/App/NotificationUseCases.h"

#include "Support/Errors.h"

namespace Domain {

NotificationUseCasesImpl::NotificationUseCasesImpl(std::shared_ptr<NotificationRepository> repository,
                                                   std::shared_ptr<PushTokenStore> tokens)
    : m_repository(std::move(repository)), m_tokens(std::move(tokens))
{
}

// Collects the ids to mark read when a row opens: nothing if it is already read, else its id plus
// every other unread row in `in` with the same subject; a row without a subject marks only itself.
QList<QString> NotificationUseCasesImpl::unreadIds(const AppNotification& about, const QList<AppNotification>& in)
{
    if (about.isRead)
        return {};
    QList<QString> ids{about.id};
    const std::optional<QString> subject = about.subject();
    if (!subject)
        return ids;
    for (const AppNotification& row : in) {
        if (row.id != about.id && !row.isRead && row.subject() == subject)
            ids.append(row.id);
    }
    return ids;
}

// Each operation copies what it needs before its first suspension, so it may outlive this object.

Support::Task<QList<AppNotification>> NotificationUseCasesImpl::latest()
{
    auto repository = m_repository;
    co_return co_await repository->notifications(std::nullopt);
}

Support::Task<QList<AppNotification>> NotificationUseCasesImpl::older(AppNotification than)
{
    auto repository = m_repository;
    // The given row's id serves as the olderThan paging cursor.
    co_return co_await repository->notifications(than.id);
}

Support::Task<std::optional<qint64>> NotificationUseCasesImpl::unreadCount()
{
    auto repository = m_repository;
    try {
        // Cancellation still propagates; any other failure gives none instead of an error.
        co_return co_await repository->unreadCount();
    } catch (const Support::CancellationError&) {
        throw;
    } catch (...) {
        co_return std::nullopt;
    }
}

Support::Task<std::optional<DeepLink>> NotificationUseCasesImpl::open(AppNotification notification,
                                                                      QList<AppNotification> shown)
{
    auto repository = m_repository;
    const QList<QString> ids = unreadIds(notification, shown);
    if (!ids.isEmpty()) {
        try {
            co_await repository->markRead(ids);
        } catch (const Support::CancellationError&) {
            throw;
        } catch (...) {
            // The row still opens.
        }
    }
    co_return notification.destination();
}

Support::Task<void> NotificationUseCasesImpl::markAllRead()
{
    auto repository = m_repository;
    co_await repository->markAllRead();
}

Support::Task<void> NotificationUseCasesImpl::deleteNotifications(QList<AppNotification> notifications)
{
    auto repository = m_repository;
    QList<QString> ids;
    ids.reserve(notifications.size());
    for (const AppNotification& row : notifications)
        ids.append(row.id);
    co_await repository->deleteNotifications(ids);
}

Support::Task<void> NotificationUseCasesImpl::opened(DeepLink link)
{
    auto repository = m_repository;
    const auto* meme = std::get_if<DeepLink::Meme>(&link.value);
    if (!meme)
        co_return;
    try {
        // Only meme links mark anything: the user's vote rows about that meme are marked read.
        co_await repository->markRead(meme->link.memeId, NotificationKind::vote);
    } catch (const Support::CancellationError&) {
        throw;
    } catch (...) {
        // Only a badge depends on it.
    }
}

Support::Task<NotificationSettings> NotificationUseCasesImpl::settings()
{
    auto repository = m_repository;
    co_return co_await repository->settings();
}

Support::Task<void> NotificationUseCasesImpl::update(NotificationSettings settings)
{
    auto repository = m_repository;
    co_await repository->update(settings);
}

Support::Task<void> NotificationUseCasesImpl::registerDeviceToken(QByteArray deviceToken)
{
    auto repository = m_repository;
    auto tokens = m_tokens;
    // The raw token bytes become lowercase hex, so bytes 0x0a 0xff give "0aff".
    const QString token = QString::fromLatin1(deviceToken.toHex());
    // Stored before registering, so a later refreshRegistration can retry even if this
    // registration fails.
    tokens->setDeviceToken(token);
    co_await registration(repository, tokens, token);
}

Support::Task<void> NotificationUseCasesImpl::refreshRegistration()
{
    auto repository = m_repository;
    auto tokens = m_tokens;
    // The current device token is preferred; the last registration's token is the fallback, and
    // with neither nothing is sent.
    std::optional<QString> token = tokens->deviceToken();
    if (!token) {
        if (const auto last = tokens->lastRegistration())
            token = last->token;
    }
    if (!token)
        co_return;
    co_await registration(repository, tokens, *token);
}

Support::Task<void> NotificationUseCasesImpl::registration(std::shared_ptr<NotificationRepository> repository,
                                                           std::shared_ptr<PushTokenStore> tokens, QString token)
{
    const std::optional<QString> accountId = co_await tokens->accountId();
    const PushRegistration current{token, accountId, tokens->appVersion()};
    // Skips the server call when the same token, account and app version were already registered.
    if (tokens->lastRegistration() == current)
        co_return;
    try {
        co_await repository->registerDevice(token);
    } catch (const Support::CancellationError&) {
        throw;
    } catch (...) {
        // Nothing stored: the next refresh tries again.
        co_return;
    }
    // Recorded only after the server accepted the token, so equality above means a confirmed
    // registration.
    tokens->setLastRegistration(PushRegistration{token, accountId, tokens->appVersion()});
}

} // namespace Domain
