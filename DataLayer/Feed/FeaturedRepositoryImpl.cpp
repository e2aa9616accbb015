/*
 * Talks to the featured endpoints and turns their envelopes into domain values. Seen marks never
 * go out directly: markSeen hands them to an ImpressionBatcher, whose sender reads the credentials
 * only when a batch is sent and posts the meme ids in one request. Every coroutine copies the
 * shared pointer it needs before its first await, so it keeps its own reference while suspended.
 * Digest and next-drop reads turn a server-kind APIError into none, and let every other error
 * through.
 */
#include "DataLayer/Feed/FeaturedRepositoryImpl.h"

#include "DataLayer/Api/Envelope.h"
#include "DataLayer/Feed/FeaturedDTO.h"
#include "DataLayer/Feed/FeaturedWebService.h"

namespace DataLayer {

namespace FeaturedWeb = FeaturedWebService;

namespace {

// Called by the batcher with a full or timed-out batch; each impression's time is ignored and only
// the meme ids are sent.
Support::Task<void> sendFeaturedViews(std::shared_ptr<MemeAPI> api, std::shared_ptr<APICredentialsStore> credentials,
                                      QList<ImpressionBatcher::Impression> views)
{
    const std::optional<QString> accountId = accountIdOf(credentials->credentials());
    if (!accountId)
        co_return; // nobody to credit: the batch is dropped
    QList<QString> ids;
    for (const ImpressionBatcher::Impression& view : views)
        ids.append(view.memeId);
    const QByteArray answer = co_await api->send(FeaturedWeb::sendViews(ids, *accountId));
    // The answer is only checked with checkStatus; nothing else in it is used.
    checkStatus(answer);
}

} // namespace

FeaturedRepositoryImpl::FeaturedRepositoryImpl(std::shared_ptr<MemeAPI> api, std::shared_ptr<APICredentialsStore> credentials,
                                               Support::Duration viewInterval, std::shared_ptr<Support::Clock> clock,
                                               std::shared_ptr<Support::Sleeper> sleeper)
    : m_api(std::move(api)), m_credentials(std::move(credentials)), m_clock(std::move(clock))
{
    // The sender lambda captures copies of the pointers rather than this, so it keeps the API and
    // the credentials store alive for as long as the batcher holds it.
    auto viewApi = m_api;
    auto viewCredentials = m_credentials;
    m_views = ImpressionBatcher::make(
        viewBatchSize, viewInterval,
        [viewApi, viewCredentials](QList<ImpressionBatcher::Impression> views) {
            return sendFeaturedViews(viewApi, viewCredentials, std::move(views));
        },
        std::move(sleeper));
}

Support::Task<std::optional<Domain::FeaturedDigest>> FeaturedRepositoryImpl::digest(std::optional<QString> after)
{
    const auto api = m_api;
    // requiredAccountId runs before the request is built, so a signed-out call fails without any
    // network traffic.
    const QString accountId = requiredAccountId(m_credentials->credentials());
    const QByteArray answer = co_await api->send(FeaturedWeb::digest(after, accountId));
    std::optional<DigestDTO> record;
    try {
        // Only server-kind errors become none; transport and decoding errors are rethrown to the
        // caller.
        record = decodeEnvelope<DigestDTO>(answer);
    } catch (const APIError& error) {
        if (error.kind() != APIError::Kind::server)
            throw;
    }
    if (!record)
        co_return std::nullopt; // the server has no such drop
    Domain::FeaturedDigest digest;
    digest.id = record->id.value;
    // Without a memes list the digest keeps its default memes; rows that did not read are left out
    // by kept.
    if (record->memes)
        digest.memes = mapFeedMemes(kept(*record->memes));
    co_return digest;
}

Support::Task<qint64> FeaturedRepositoryImpl::unseenCount()
{
    const auto api = m_api;
    const QString accountId = requiredAccountId(m_credentials->credentials());
    const QByteArray answer = co_await api->send(FeaturedWeb::unseenCount(accountId));
    co_return decodeEnvelope<FeaturedDTO::UnseenCount>(answer).unseenCount.value;
}

Support::Task<void> FeaturedRepositoryImpl::markSeen(QString memeId)
{
    const std::shared_ptr<ImpressionBatcher> views = m_views;
    co_await views->record(memeId, m_clock->now());
}

Support::Task<std::optional<qint64>> FeaturedRepositoryImpl::secondsUntilNextDrop()
{
    const auto api = m_api;
    // No account id is read here, so this works signed out.
    const QByteArray answer = co_await api->send(FeaturedWeb::nextSlotTime());
    try {
        // The decode is inside the try so that a server refusal falls through to none below.
        co_return decodeEnvelope<FeaturedDTO::NextSlotTime>(answer).timeUntilNextSlot.value;
    } catch (const APIError& error) {
        if (error.kind() != APIError::Kind::server)
            throw;
    }
    co_return std::nullopt;
}

Support::Task<bool> FeaturedRepositoryImpl::notificationsEnabled()
{
    const auto api = m_api;
    const QString accountId = requiredAccountId(m_credentials->credentials());
    const QByteArray answer = co_await api->send(FeaturedWeb::notificationStatus(accountId));
    co_return decodeEnvelope<FeaturedDTO::NotificationStatus>(answer).enabled.value;
}

Support::Task<void> FeaturedRepositoryImpl::setNotificationsEnabled(bool enabled)
{
    const auto api = m_api;
    const QString accountId = requiredAccountId(m_credentials->credentials());
    const QByteArray answer = co_await api->send(FeaturedWeb::setNotifications(enabled, accountId));
    checkStatus(answer);
}

Support::Task<QList<Domain::FeaturedSlot>> FeaturedRepositoryImpl::dropSlots()
{
    const auto api = m_api;
    const QString accountId = requiredAccountId(m_credentials->credentials());
    const QByteArray answer = co_await api->send(FeaturedWeb::slotCapacity(accountId));
    QList<Domain::FeaturedSlot> found;
    // When decodeEnvelopeIfPresent yields none, the loop is skipped and an empty list is returned.
    const auto rows = decodeEnvelopeIfPresent<QList<FeaturedDTO::Slot>>(answer);
    if (rows) {
        for (const FeaturedDTO::Slot& row : *rows)
            found.append(Domain::FeaturedSlot{row.id.value, row.count.value, row.isFull.value});
    }
    co_return found;
}

Support::Task<void> FeaturedRepositoryImpl::flushPending()
{
    const std::shared_ptr<ImpressionBatcher> views = m_views;
    // Sends whatever seen marks the batcher still holds without waiting for its interval.
    co_await views->flushNow();
}

} // namespace DataLayer
