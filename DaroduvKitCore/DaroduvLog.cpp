/*
 * Keeps the kit's logging settings for the whole process: a minimum level in an atomic integer and
 * an optional handler behind a mutex. On each call, daroduvLog reads both. It drops messages below
 * the level and passes the rest to the handler if one is set, or to the Qt logging category
 * otherwise. The level and the handler can each be swapped from any thread while others log.
 */
#include "DaroduvKitCore/DaroduvLog.h"

#include <QLoggingCategory>
#include <QMutex>
#include <atomic>
#include <memory>

namespace DaroduvKitCore {

namespace {

Q_LOGGING_CATEGORY(lcDaroduvKit, "com.daroduv.sdk.Daroduv")

std::atomic<int> minimumLevel{static_cast<int>(DaroduvLogLevel::warn)};

// The handler is copied out under the lock and called without it, so a slow or logging handler never blocks
// another thread's swap.
QMutex handlerLock;
std::shared_ptr<const DaroduvLogHandler> currentHandler;

std::shared_ptr<const DaroduvLogHandler> handler()
{
    QMutexLocker locker(&handlerLock);
    return currentHandler;
}

} // namespace

// Only the five enum values come back: a raw value such as -1 or 7 gives nullopt.
std::optional<DaroduvLogLevel> logLevelFromRaw(int raw)
{
    if (raw < 0 || raw > 4)
        return std::nullopt;
    return static_cast<DaroduvLogLevel>(raw);
}

DaroduvLogLevel minimumLogLevel()
{
    return static_cast<DaroduvLogLevel>(minimumLevel.load(std::memory_order_relaxed));
}

void setMinimumLogLevel(DaroduvLogLevel level)
{
    minimumLevel.store(static_cast<int>(level), std::memory_order_relaxed);
}

void setDaroduvLogHandler(DaroduvLogHandler newHandler)
{
    // An empty std::function is stored as null, so handler() returns null and output falls back to
    // the logging category.
    auto stored = newHandler ? std::make_shared<const DaroduvLogHandler>(std::move(newHandler)) : nullptr;
    QMutexLocker locker(&handlerLock);
    currentHandler = std::move(stored);
}

void daroduvLog(DaroduvLogLevel level, const QString& message)
{
    // Example: with minimum warn (2), an info (1) message is dropped. With minimum off (4), even
    // error (3) is dropped.
    if (rawValue(level) < rawValue(minimumLogLevel()))
        return;
    if (const auto current = handler()) {
        (*current)(level, message);
        return;
    }
    switch (level) {
    case DaroduvLogLevel::debug:
        qCDebug(lcDaroduvKit).noquote() << message;
        break;
    case DaroduvLogLevel::info:
        qCInfo(lcDaroduvKit).noquote() << message;
        break;
    case DaroduvLogLevel::warn:
    // Warn and error both go to critical output.
    case DaroduvLogLevel::error:
        qCCritical(lcDaroduvKit).noquote() << message;
        break;
    case DaroduvLogLevel::off:
        break;
    }
}

} // namespace DaroduvKitCore
