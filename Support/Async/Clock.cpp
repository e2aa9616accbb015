/*
 * Wall time from the system clock, uptime from the steady clock, and a sleep that awaits a
 * single-shot timer. The sleep fails with CancellationError when its token is cancelled.
 */
#include "Support/Async/Clock.h"

#include "Support/Async/Completion.h"

#include <QDateTime>
#include <QTimer>

namespace Support {

Date SystemClock::now() const
{
    return Date::fromQDateTime(QDateTime::currentDateTimeUtc());
}

Duration SystemClock::uptime() const
{
    return std::chrono::steady_clock::now().time_since_epoch();
}

Task<void> SystemSleeper::sleep(Duration duration, CancelToken token)
{
    token.throwIfCancelled();
    Completion<void> done;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [done]() mutable { done.resolve(); });
    // The registration lives until the coroutine ends, so its callback is removed once the sleep
    // is over.
    auto registration = token.onCancel([done]() mutable { done.fail(CancellationError()); });
    // Negative durations become zero and the rest round up to whole milliseconds: 1.2 ms waits 2
    // ms.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(std::max(duration, Duration::zero()));
    timer.start(std::chrono::milliseconds(std::min<qint64>(ms.count(), std::numeric_limits<int>::max())));
    co_await done;
}

} // namespace Support
