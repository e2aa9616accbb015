#pragma once

#include "DaroduvKitCore/DaroduvEvent.h"
#include "Support/Async/Task.h"

#include <QList>
#include <QString>
#include <QThreadPool>
#include <memory>
#include <optional>

namespace DaroduvKitCore {

// The queue of events waiting for upload, kept in "Daroduv/events-<last 8 characters of the API key>.json"
// under the given folder (the program's Application Support). Loads and saves run one at a time, in the order
// asked, off the main thread. Nothing fails: a file that cannot be read gives an empty list, a file that does
// not decode is deleted, and a save that cannot be written leaves the previous file. Writes are atomic (0600).
class EventStore {
public:
    static constexpr qsizetype maximumFileBytes = 1'000'000;

    // No folder makes every operation do nothing.
    EventStore(const QString& apiKey, std::optional<QString> baseFolder);
    virtual ~EventStore();

    std::optional<QString> file() const { return m_file; }

    virtual Support::Task<QList<DaroduvEvent>> load();
    // Keeps the whole list, oldest first; while its encoding exceeds 1,000,000 bytes only the newest half is
    // written. An empty list deletes the file.
    virtual Support::Task<void> save(QList<DaroduvEvent> events);

    // The work behind load and save, on the calling thread.
    static QList<DaroduvEvent> loadNow(const QString& file);
    static void saveNow(const QString& file, const QList<DaroduvEvent>& events);

private:
    std::optional<QString> m_file;
    // One thread, so the file sees one operation at a time, in order.
    std::shared_ptr<QThreadPool> m_pool;
};

} // namespace DaroduvKitCore
