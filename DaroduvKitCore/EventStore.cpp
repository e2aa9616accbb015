/*
 * Keeps the pending event list as one compact JSON array in a file named after the API key's
 * suffix. load and save are coroutines that run loadNow and saveNow on a one-thread pool. Jobs
 * therefore never overlap and reach the file one at a time. Each job captures the path and the
 * list by value, and the coroutine holds its own copy of the pool pointer, so the pool outlives
 * the await even if the store goes first.
 */
#include "DaroduvKitCore/EventStore.h"

#include "DaroduvKitCore/DaroduvStorage.h"
#include "DaroduvKitCore/JSONValue.h"
#include "Platform/Files.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace DaroduvKitCore {

namespace {

QByteArray encodeEvents(const QList<DaroduvEvent>& events, qsizetype from)
{
    QJsonArray array;
    for (qsizetype i = from; i < events.size(); ++i)
        array.append(events[i].encode());
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

} // namespace

EventStore::EventStore(const QString& apiKey, std::optional<QString> baseFolder)
    : m_pool(std::make_shared<QThreadPool>())
{
    m_pool->setMaxThreadCount(1);
    // Without a folder, m_file stays unset: load yields an empty list and save returns at once.
    if (!baseFolder || baseFolder->isEmpty())
        return;
    const QString folder = QDir(*baseFolder).filePath(QStringLiteral("Daroduv"));
    try {
        // A failure is swallowed. m_file is still set, so later saves try to write and fail
        // silently.
        Platform::Files::makePrivateFolder(folder);
    } catch (const Platform::FileError&) {
        // The write reports nothing either; a folder that cannot be made leaves every save without effect.
    }
    m_file = QDir(folder).filePath(QStringLiteral("events-") + DaroduvStorage::keySuffix(apiKey)
                                   + QStringLiteral(".json"));
}

EventStore::~EventStore() = default;

QList<DaroduvEvent> EventStore::loadNow(const QString& file)
{
    const auto bytes = Platform::Files::read(file);
    if (!bytes)
        return {};
    try {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
        // A single undecodable element throws from decode as well. Every such case deletes the
        // whole file, so one bad event discards the queue.
        if (error.error != QJsonParseError::NoError || !document.isArray())
            throw DecodingError(QStringLiteral("not a list of events"));
        QList<DaroduvEvent> events;
        for (const QJsonValue& value : document.array())
            events.append(DaroduvEvent::decode(value));
        return events;
    } catch (const DecodingError&) {
        Platform::Files::remove(file);
        return {};
    }
}

void EventStore::saveNow(const QString& file, const QList<DaroduvEvent>& events)
{
    if (events.isEmpty()) {
        Platform::Files::remove(file);
        return;
    }
    qsizetype from = 0;
    QByteArray data = encodeEvents(events, from);
    while (data.size() > maximumFileBytes && events.size() - from >= 2) {
        // The loop drops the older ceil(n/2) events: with 5 remaining, from advances by 3 and the
        // 2 newest stay. It stops at one event and writes that even if it is still too large.
        from += (events.size() - from) - (events.size() - from) / 2;
        data = encodeEvents(events, from);
    }
    try {
        // A write error is ignored, so save never reports failure to its caller.
        Platform::Files::writeAtomically(file, data);
    } catch (const Platform::FileError&) {
    }
}

Support::Task<QList<DaroduvEvent>> EventStore::load()
{
    if (!m_file)
        co_return QList<DaroduvEvent>();
    auto pool = m_pool;
    QFuture<QList<DaroduvEvent>> job = QtConcurrent::run(pool.get(), [file = *m_file] { return loadNow(file); });
    co_return co_await job;
}

Support::Task<void> EventStore::save(QList<DaroduvEvent> events)
{
    if (!m_file)
        co_return;
    auto pool = m_pool;
    QFuture<void> job = QtConcurrent::run(pool.get(), [file = *m_file, events = std::move(events)] { saveNow(file, events); });
    co_await job;
}

} // namespace DaroduvKitCore
