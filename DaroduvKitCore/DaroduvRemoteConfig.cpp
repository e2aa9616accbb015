/*
 * Fetches remote config for the current app user and publishes what changes. Callers asking for
 * the same user share one running fetch, tracked with a serial number. Within the freshness window
 * the cached value is returned without a request. A new value is boxed, published with before and
 * after signals, persisted under "remoteConfig" and announced. An analytics event is recorded for
 * each successful fetch.
 */
#include "DaroduvKitCore/Daroduv.h"

#include "DaroduvKitCore/DaroduvError.h"

namespace DaroduvKitCore {

// The about-to-change signal fires before the assignment and the changed signal after it, so
// listeners can see both the old and the new values.
void Daroduv::setPublishedConfig(const RemoteConfig& config)
{
    emit remoteConfigValuesAboutToChange();
    m_remoteConfigValues = config;
    emit remoteConfigValuesChanged();
}

Support::Task<RemoteConfig> Daroduv::fetchRemoteConfig(bool force)
{
    // Holding self keeps the object alive across the awaits below.
    auto self = shared_from_this();
    const QString user = appUserID();
    // Callers share the running fetch only when it is for the current user: a fetch started for the previous
    // user never stands in for the new one's.
    if (m_configTask && m_configTask->appUserID == user)
        co_return co_await m_configTask->task;
    // The cache is used only when no fetch is running and force is false. A running fetch for
    // another user falls through to a new fetch.
    if (!m_configTask && !force
        && m_services.clock->now().secondsSince(m_lastConfigFetch) < configFreshSeconds)
        co_return m_latestConfigBox.value();

    // Each fetch gets the next serial number. When a later fetch replaces m_configTask, the
    // earlier one can then tell that it no longer owns the slot.
    ConfigFetch fetch{user, ++m_configSerial, Support::SharedTask<RemoteConfig>(runConfigFetch(weak_from_this(), user))};
    m_configTask = fetch;
    const RemoteConfig result = co_await fetch.task;
    // Example: fetch 3 runs for user A, then fetch 4 starts for user B. When fetch 3 ends, the
    // serial 4 in the slot does not match, so fetch 4 stays shared.
    if (m_configTask && m_configTask->serial == fetch.serial)
        m_configTask.reset();
    co_return result;
}

// The weak pointer keeps a running request from extending the object's life. If the object is
// gone, an empty config is returned.
Support::Task<RemoteConfig> Daroduv::runConfigFetch(std::weak_ptr<Daroduv> weak, QString user)
{
    auto self = weak.lock();
    if (!self)
        co_return RemoteConfig::empty();
    std::optional<RemoteConfigResponse> reply;
    QString failure;
    try {
        reply = co_await self->m_api->remoteConfig(user);
    } catch (const std::exception& error) {
        failure = localizedDescription(error);
    }
    // On failure the last known config is returned and m_lastConfigFetch is left alone, so the
    // next call fetches again.
    if (!reply) {
        daroduvLog(DaroduvLogLevel::warn, QStringLiteral("remote config fetch failed: ") + failure);
        co_return self->m_latestConfigBox.value();
    }
    if (self->appUserID() != user) {
        // The user changed while the request ran: the answer belongs to nobody here now.
        daroduvLog(DaroduvLogLevel::debug, QStringLiteral("remote config for a previous user ignored"));
        co_return self->m_latestConfigBox.value();
    }
    const RemoteConfig fresh{reply->params, reply->experiments, self->m_services.clock->now()};
    // The fetch time is updated even when the content is unchanged, which restarts the freshness
    // window.
    self->m_lastConfigFetch = self->m_services.clock->now();
    if (self->m_analytics)
        self->recordConfigFetched(*reply);
    // Only a config that differs from the boxed one is stored, published, persisted and announced.
    if (fresh != self->m_latestConfigBox.value()) {
        self->m_latestConfigBox.set(fresh);
        self->setPublishedConfig(fresh);
        self->m_storage.set(QStringLiteral("remoteConfig"), fresh.encode());
        emit self->remoteConfigDidChange(self.get());
    }
    co_return fresh;
}

// Records a "$config_fetched" event carrying the number of params and experiments.
void Daroduv::recordConfigFetched(const RemoteConfigResponse& reply)
{
    AnalyticsRecorder& recorder = *m_analytics;
    const QMap<QString, PropValue> props = EventRules::properties(QVariantMap{
        {QStringLiteral("params"), static_cast<qint64>(reply.params.size())},
        {QStringLiteral("experiments"), static_cast<qint64>(reply.experiments.size())},
    });
    DaroduvEvent event = recorder.makeEvent(QStringLiteral("$config_fetched"), recorder.now(), props);
    // The fetch is not tied to a screen, so the screen fields the recorder filled in are cleared.
    event.screen.reset();
    event.previousScreen.reset();
    event.durationMs.reset();
    recorder.markFirstToday(event, QStringLiteral("$config_fetched"));
    recorder.reporter()->enqueue(std::move(event));
    recorder.markActivity();
}

} // namespace DaroduvKitCore
