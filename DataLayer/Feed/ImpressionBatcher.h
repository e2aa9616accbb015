#pragma once

#include "DataLayer/Feed/FlushTimer.h"
#include "Support/Date.h"

#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>

namespace DataLayer {

// Records each meme the viewer saw once, with when, and sends the queue when it holds `batchSize` entries or
// `interval` after its first entry, or when asked. A failed send loses its batch: seen memes are never sent
// twice. Everything is kept in memory only. Main thread only; make it with `make`, as its timer holds it weakly.
class ImpressionBatcher : public std::enable_shared_from_this<ImpressionBatcher> {
public:
    struct Impression {
        QString memeId;
        // Whole seconds since 1970-01-01 UTC, truncated toward zero.
        qint64 timestamp = 0;
        bool operator==(const Impression&) const = default;
    };
    using Send = std::function<Support::Task<void>(QList<Impression>)>;

    static std::shared_ptr<ImpressionBatcher> make(int batchSize, Support::Duration interval, Send send,
                                                   std::shared_ptr<Support::Sleeper> sleeper);

    // Queues the meme unless it was ever recorded here; a full queue is sent before this returns.
    Support::Task<void> record(QString memeId, Support::Date at);
    // Cancels the armed wait and sends what is queued.
    Support::Task<void> flushNow();
    Support::Task<void> flush();

    QList<Impression> pending() const { return m_pending; }
    bool isTimerArmed() const { return m_timer.isArmed(); }

    // `at` as whole seconds since 1970, truncated toward zero (0 for a time that is not finite).
    static qint64 unixTimestamp(Support::Date at);

private:
    ImpressionBatcher(int batchSize, Support::Duration interval, Send send, std::shared_ptr<Support::Sleeper> sleeper);

    static Support::Task<void> flushIfAlive(std::weak_ptr<ImpressionBatcher> batcher);

    int m_batchSize;
    Support::Duration m_interval;
    Send m_send;
    QList<Impression> m_pending;
    QSet<QString> m_counted;
    FlushTimer m_timer;
};

} // namespace DataLayer
