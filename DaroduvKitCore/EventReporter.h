#pragma once

#include "DaroduvKitCore/DaroduvEvent.h"
#include "DaroduvKitCore/EventStore.h"
#include "Support/Async/Cancellation.h"
#include "Support/Async/Clock.h"
#include "Support/Async/SharedTask.h"
#include "Support/Async/Task.h"

#include <QJsonObject>
#include <QList>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace DaroduvKitCore {

enum class FlushReason { scheduled, background, identityChange, manual };

// The queue of events waiting for upload, on the main thread: capped at 1000 (oldest dropped and counted),
// saved to the event store 2 seconds after a change, uploaded in batches of one user 10 seconds after the
// first change or at once from 50 waiting events, retried on a growing back-off, and dropped for good when the
// server refuses a batch. Uploaded and refused events are removed by their ids, so events that arrive at the
// head meanwhile (the stored queue) or leave it (overflow) are never dropped or sent twice by mistake.
class EventReporter : public std::enable_shared_from_this<EventReporter> {
public:
    using Send = std::function<Support::Task<void>(QString appUserID, QJsonObject body)>;
    using IsPermanent = std::function<bool(const std::exception_ptr&)>;
    using BodyBuilder = std::function<QJsonObject(const QList<DaroduvEvent>& batch, const QString& batchId)>;

    static constexpr qsizetype queueCap = 1000;
    static constexpr qsizetype flushThreshold = 50;
    static constexpr auto firstFlushDelay = std::chrono::seconds(10);
    static constexpr auto saveDelay = std::chrono::seconds(2);

    EventReporter(std::shared_ptr<EventStore> store, Send send, IsPermanent isPermanent,
                  std::shared_ptr<Support::Clock> clock, std::shared_ptr<Support::Sleeper> sleeper);

    // Merges the stored queue in front of the waiting events, once. With `scheduleUpload` false nothing is
    // scheduled, so nothing is sent before the app asks. Saves wait for this first load.
    Support::Task<void> load(bool scheduleUpload = true);
    void enqueue(DaroduvEvent event);
    Support::Task<void> flush(FlushReason reason);

    qint64 droppedSinceLastReport() const { return m_dropped; }
    // Reads the count of dropped events and starts it again from 0.
    qint64 takeDroppedSinceLastReport();
    void setBodyBuilder(BodyBuilder builder) { m_bodyBuilder = std::move(builder); }

    QList<DaroduvEvent> queue() const { return m_queue; }
    // An upload is under way; a flush meanwhile leaves the queue to it.
    bool isSending() const { return m_sending; }
    qint64 attempt() const { return m_attempt; }

    // Saves the queue now (after the first load), cancelling a pending delayed save.
    Support::Task<void> persistNow();

private:
    void scheduleFlush();
    void schedulePersist();
    QJsonObject body(const QList<DaroduvEvent>& batch, const QString& batchId) const;
    void removeSent(const QList<DaroduvEvent>& batch);
    void cap(bool logDrop);

    static Support::Task<void> performLoad(std::shared_ptr<EventReporter> self, bool scheduleUpload);
    static Support::Task<void> timedFlush(std::weak_ptr<EventReporter> weak,
                                          std::shared_ptr<Support::CancelSource> source,
                                          std::chrono::milliseconds delay, std::shared_ptr<Support::Sleeper> sleeper);
    static Support::Task<void> delayedPersist(std::weak_ptr<EventReporter> weak,
                                              std::shared_ptr<Support::CancelSource> source,
                                              std::shared_ptr<Support::Sleeper> sleeper);
    static Support::Task<void> immediateFlush(std::shared_ptr<EventReporter> self);

    std::shared_ptr<EventStore> m_store;
    Send m_send;
    IsPermanent m_isPermanent;
    std::shared_ptr<Support::Clock> m_clock;
    std::shared_ptr<Support::Sleeper> m_sleeper;
    QList<DaroduvEvent> m_queue;
    std::shared_ptr<Support::CancelSource> m_scheduled;
    bool m_sending = false;
    qint64 m_attempt = 0;
    std::shared_ptr<Support::CancelSource> m_persistTask;
    qint64 m_dropped = 0;
    std::optional<Support::SharedTask<void>> m_loading;
    BodyBuilder m_bodyBuilder;
};

} // namespace DaroduvKitCore
