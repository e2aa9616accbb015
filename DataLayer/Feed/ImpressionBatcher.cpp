/*
 * Collects impressions in m_pending and sends them through m_send. Each meme is queued at most
 * once for the batcher's life, because m_counted is never cleared. A full queue is flushed inline;
 * otherwise the first entry arms the timer, whose job holds the batcher only weakly and does
 * nothing once it is gone.
 */
#include "DataLayer/Feed/ImpressionBatcher.h"

#include <cmath>
#include <limits>

namespace DataLayer {

std::shared_ptr<ImpressionBatcher> ImpressionBatcher::make(int batchSize, Support::Duration interval, Send send,
                                                           std::shared_ptr<Support::Sleeper> sleeper)
{
    return std::shared_ptr<ImpressionBatcher>(
        new ImpressionBatcher(batchSize, interval, std::move(send), std::move(sleeper)));
}

ImpressionBatcher::ImpressionBatcher(int batchSize, Support::Duration interval, Send send,
                                     std::shared_ptr<Support::Sleeper> sleeper)
    : m_batchSize(batchSize), m_interval(interval), m_send(std::move(send)), m_timer(std::move(sleeper))
{
}

qint64 ImpressionBatcher::unixTimestamp(Support::Date at)
{
    // For example 1700000000.9 becomes 1700000000 and -1.5 becomes -1; NaN and infinities give 0.
    const double seconds = std::trunc(at.unixSeconds());
    if (!std::isfinite(seconds))
        return 0;
    // Clamped where a double leaves the 64-bit range (the conversion would be undefined there).
    constexpr double limit = 9.2e18;
    return qint64(std::clamp(seconds, -limit, limit));
}

Support::Task<void> ImpressionBatcher::record(QString memeId, Support::Date at)
{
    if (m_counted.contains(memeId))
        co_return;
    m_counted.insert(memeId);
    m_pending.append(Impression{memeId, unixTimestamp(at)});
    if (m_pending.size() >= m_batchSize) {
        // Held so the batcher outlives the awaited send even if its owner lets go.
        const std::shared_ptr<ImpressionBatcher> self = shared_from_this();
        m_timer.cancel();
        co_await flush();
    } else if (!m_timer.isArmed()) {
        std::weak_ptr<ImpressionBatcher> weak = weak_from_this();
        m_timer.arm(m_interval, [weak] { return flushIfAlive(weak); });
    }
}

Support::Task<void> ImpressionBatcher::flushNow()
{
    m_timer.cancel();
    co_await flush();
}

Support::Task<void> ImpressionBatcher::flush()
{
    if (m_pending.isEmpty())
        co_return;
    const std::shared_ptr<ImpressionBatcher> self = shared_from_this();
    // Taken and cleared before the send, so impressions recorded meanwhile start a new batch.
    const QList<Impression> batch = m_pending;
    m_pending.clear();
    try {
        // Inside the try, so a throw from m_send itself is swallowed like a failed send.
        auto sending = m_send(batch);
        co_await std::move(sending);
    } catch (...) {
        // Seen-meme records are not worth a retry: the batch is dropped.
    }
}

Support::Task<void> ImpressionBatcher::flushIfAlive(std::weak_ptr<ImpressionBatcher> batcher)
{
    if (const std::shared_ptr<ImpressionBatcher> self = batcher.lock())
        co_await self->flush();
}

} // namespace DataLayer
