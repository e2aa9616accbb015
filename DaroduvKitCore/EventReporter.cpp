/*
 * Keeps the upload queue in memory, saves it to the event store and sends it in batches through
 * the injected send function. enqueue appends, caps the queue, schedules a save and starts either
 * a delayed or an immediate flush. flush cancels any pending timer and sends each batch. It
 * removes sent and refused events by id. On a retryable failure it counts the attempt and
 * reschedules with back-off. Every save first awaits the single shared load of the stored queue.
 * Pending timers are cancel sources that are compared by identity when they fire, so a stale timer
 * never clears a newer one.
 */
#include "DaroduvKitCore/EventReporter.h"

#include "DaroduvKitCore/DaroduvError.h"
#include "DaroduvKitCore/DaroduvLog.h"
#include "DaroduvKitCore/DaroduvStorage.h"
#include "DaroduvKitCore/EventRules.h"
#include "Support/Async/Spawn.h"

#include <QJsonArray>
#include <QSet>
#include <cmath>

namespace DaroduvKitCore {

namespace {

// Rethrows to read the message. Errors that are not std::exception read as "unknown error".
QString reporterErrorText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& failure) {
        return localizedDescription(failure);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace

EventReporter::EventReporter(std::shared_ptr<EventStore> store, Send send, IsPermanent isPermanent,
                             std::shared_ptr<Support::Clock> clock, std::shared_ptr<Support::Sleeper> sleeper)
    : m_store(std::move(store)), m_send(std::move(send)), m_isPermanent(std::move(isPermanent)),
      m_clock(std::move(clock)), m_sleeper(std::move(sleeper))
{
}

qint64 EventReporter::takeDroppedSinceLastReport()
{
    // Returns the count and resets it to 0 in one step.
    return std::exchange(m_dropped, 0);
}

void EventReporter::cap(bool logDrop)
{
    // Example: at 1003 events, the 3 oldest are removed from the front and 3 is added to
    // m_dropped.
    if (m_queue.size() <= queueCap)
        return;
    const qsizetype dropped = m_queue.size() - queueCap;
    m_queue.remove(0, dropped);
    m_dropped += dropped;
    // The load passes false, so merging the stored queue drops without a warning.
    if (logDrop)
        daroduvLog(DaroduvLogLevel::warn,
                   QStringLiteral("analytics: queue full, dropped %1 of the oldest event(s)").arg(dropped));
}

void EventReporter::enqueue(DaroduvEvent event)
{
    m_queue.append(std::move(event));
    cap(true);
    schedulePersist();
    // Example: the 49th waiting event schedules a delayed flush, and the 50th starts one at once.
    // That flush cancels any pending timer.
    if (m_queue.size() < flushThreshold)
        scheduleFlush();
    else
        Support::spawn(immediateFlush(shared_from_this()));
}

Support::Task<void> EventReporter::immediateFlush(std::shared_ptr<EventReporter> self)
{
    // Owning self keeps the reporter alive until this flush ends.
    co_await self->flush(FlushReason::scheduled);
}

void EventReporter::scheduleFlush()
{
    // At most one timer runs at a time, and an empty queue gets none.
    if (m_scheduled || m_queue.isEmpty())
        return;
    // The first try waits 10 seconds. After n failures the delay is EventRules::backoff(n).
    const auto delay = m_attempt <= 0 ? std::chrono::milliseconds(firstFlushDelay) : EventRules::backoff(m_attempt);
    m_scheduled = std::make_shared<Support::CancelSource>();
    Support::spawn(timedFlush(weak_from_this(), m_scheduled, delay, m_sleeper));
}

Support::Task<void> EventReporter::timedFlush(std::weak_ptr<EventReporter> weak,
                                              std::shared_ptr<Support::CancelSource> source,
                                              std::chrono::milliseconds delay, std::shared_ptr<Support::Sleeper> sleeper)
{
    try {
        co_await sleeper->sleep(delay, source->token());
    } catch (const Support::CancellationError&) {
        co_return;
    }
    // Covers a cancellation that arrives after the sleep has already completed.
    if (source->isCancelled())
        co_return;
    auto self = weak.lock();
    if (!self)
        co_return;
    // Only clears the slot if it still holds this timer's source.
    if (self->m_scheduled == source)
        self->m_scheduled.reset();
    co_await self->flush(FlushReason::scheduled);
}

void EventReporter::schedulePersist()
{
    // A pending save covers later changes, so a burst of enqueues writes once, 2 seconds after the
    // first.
    if (m_persistTask)
        return;
    m_persistTask = std::make_shared<Support::CancelSource>();
    Support::spawn(delayedPersist(weak_from_this(), m_persistTask, m_sleeper));
}

Support::Task<void> EventReporter::delayedPersist(std::weak_ptr<EventReporter> weak,
                                                  std::shared_ptr<Support::CancelSource> source,
                                                  std::shared_ptr<Support::Sleeper> sleeper)
{
    try {
        co_await sleeper->sleep(saveDelay, source->token());
    } catch (const Support::CancellationError&) {
        co_return;
    }
    auto self = weak.lock();
    if (!self || source->isCancelled())
        co_return;
    if (self->m_persistTask == source)
        self->m_persistTask.reset();
    co_await self->persistNow();
}

Support::Task<void> EventReporter::persistNow()
{
    auto self = shared_from_this();
    if (m_persistTask) {
        m_persistTask->cancel();
        m_persistTask.reset();
    }
    // Never write before the stored queue has been read: the write would replace the last run's events.
    if (!m_loading)
        m_loading.emplace(performLoad(self, false));
    // Only the first caller runs the load. Once it has finished, awaiting it returns at once.
    co_await *m_loading;
    co_await m_store->save(m_queue);
}

Support::Task<void> EventReporter::load(bool scheduleUpload)
{
    auto self = shared_from_this();
    // Later calls await the first call's task, so only the first caller's scheduleUpload takes
    // effect.
    if (!m_loading)
        m_loading.emplace(performLoad(self, scheduleUpload));
    co_await *m_loading;
}

Support::Task<void> EventReporter::performLoad(std::shared_ptr<EventReporter> self, bool scheduleUpload)
{
    const QList<DaroduvEvent> stored = co_await self->m_store->load();
    // With nothing stored, the queue is unchanged and no flush is scheduled.
    if (stored.isEmpty())
        co_return;
    // Stored events go before the events enqueued during the load, keeping the oldest first. The
    // cap then drops from the stored ones.
    QList<DaroduvEvent> merged = stored;
    merged.append(self->m_queue);
    self->m_queue = std::move(merged);
    self->cap(false);
    daroduvLog(DaroduvLogLevel::debug,
               QStringLiteral("analytics: %1 event(s) waiting from a previous run").arg(self->m_queue.size()));
    if (scheduleUpload)
        self->scheduleFlush();
}

QJsonObject EventReporter::body(const QList<DaroduvEvent>& batch, const QString& batchId) const
{
    QJsonArray events;
    for (const DaroduvEvent& event : batch)
        events.append(EventRules::wireEvent(event, QStringLiteral("Production")));
    return QJsonObject{
        {QStringLiteral("batchId"), batchId},
        {QStringLiteral("sentAt"), static_cast<qint64>(std::llround(millisecondsSince1970(m_clock->now())))},
        {QStringLiteral("installId"), QString()},
        {QStringLiteral("events"), events},
    };
}

void EventReporter::removeSent(const QList<DaroduvEvent>& batch)
{
    QSet<QString> ids;
    for (const DaroduvEvent& event : batch)
        ids.insert(event.id);
    // Removal goes by id because the queue may have gained or lost events at its head during the
    // send.
    m_queue.removeIf([&](const DaroduvEvent& event) { return ids.contains(event.id); });
}

Support::Task<void> EventReporter::flush(FlushReason reason)
{
    auto self = shared_from_this();
    if (m_scheduled) {
        m_scheduled->cancel();
        m_scheduled.reset();
    }
    // While another flush is sending, or when there is nothing to send, this flush only saves.
    if (m_sending || m_queue.isEmpty()) {
        co_await persistNow();
        co_return;
    }
    m_sending = true;
    // Batches are taken from a snapshot. Events enqueued during the sends wait for a later flush.
    const QList<QList<DaroduvEvent>> batches = EventRules::batches(m_queue);
    for (const QList<DaroduvEvent>& batch : batches) {
        const QString batchId = EventRules::makeID(m_clock->now());
        const QJsonObject requestBody = m_bodyBuilder ? m_bodyBuilder(batch, batchId) : body(batch, batchId);
        std::exception_ptr failure;
        try {
            // The first event's user addresses the whole batch.
            co_await m_send(batch.first().appUserID, requestBody);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure) {
            removeSent(batch);
            m_attempt = 0;
            co_await persistNow();
            daroduvLog(DaroduvLogLevel::debug, QStringLiteral("analytics: sent %1 event(s)").arg(batch.size())
                           + (reason == FlushReason::background ? QStringLiteral(" (backgrounding)") : QString()));
            continue;
        }
        // A permanent failure drops the batch, counts it as dropped and moves on to the next
        // batch.
        if (m_isPermanent && m_isPermanent(failure)) {
            daroduvLog(DaroduvLogLevel::warn, QStringLiteral("analytics: %1 event(s) refused and dropped: %2")
                                                  .arg(batch.size())
                                                  .arg(reporterErrorText(failure)));
            removeSent(batch);
            m_dropped += batch.size();
            m_attempt = 0;
            co_await persistNow();
            continue;
        }
        // A retryable failure keeps the events, skips the remaining batches and reschedules.
        // Example: the second failure in a row waits EventRules::backoff(2).
        m_attempt += 1;
        daroduvLog(DaroduvLogLevel::debug,
                   QStringLiteral("analytics: send failed (attempt %1): %2").arg(m_attempt).arg(reporterErrorText(failure)));
        co_await persistNow();
        scheduleFlush();
        m_sending = false;
        co_return;
    }
    m_sending = false;
}

} // namespace DaroduvKitCore
