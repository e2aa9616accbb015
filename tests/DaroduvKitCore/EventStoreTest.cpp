/*
 * Checks the file that holds the pending event queue: its path and permissions, deletion on an
 * empty save, trimming of an oversized queue to its newest events, and removal of a file that
 * fails to decode. Each test uses its own temporary folder and finishes the asynchronous store
 * calls with runSync.
 */
#include "DaroduvKitCore/EventStore.h"
#include "Platform/Files.h"
#include "Support/Kit/RunSync.h"
#include "Support/Kit/TemporaryFolder.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace DaroduvKitCore;
using TestKit::runSync;

namespace {

// IDs count up from 0 with times one second apart, so the surviving IDs show which end of the
// queue was kept; padding adds a string property of that many characters.
QList<DaroduvEvent> numberedEvents(int count, int padding = 0)
{
    QList<DaroduvEvent> events;
    for (int i = 0; i < count; ++i) {
        DaroduvEvent event;
        event.id = QString::number(i);
        event.name = QStringLiteral("tap");
        event.at = Support::Date{700000000.0 + i};
        event.appUserID = QStringLiteral("u");
        if (padding > 0)
            event.props.insert(QStringLiteral("pad"), PropValue(QString(padding, QLatin1Char('x'))));
        events.append(event);
    }
    return events;
}

} // namespace

TEST(EventStoreTest, SavesLoadsAndDeletesWithAnEmptyList)
{
    TestKit::TemporaryFolder folder;
    EventStore store(QStringLiteral("key-0123456789"), folder.path());
    // The file name ends with the last eight characters of the key.
    EXPECT_EQ(store.file(), folder.filePath(QStringLiteral("Daroduv/events-23456789.json")));
    const QList<DaroduvEvent> events = numberedEvents(3);
    runSync(store.save(events));
    // Group and others may not read the queue.
    EXPECT_EQ(QFileInfo(*store.file()).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    const QList<DaroduvEvent> loaded = runSync(store.load());
    ASSERT_EQ(loaded.size(), 3);
    EXPECT_EQ(loaded[2].id, "2");

    // Saving nothing removes the file; loading a missing file gives an empty list.
    runSync(store.save({}));
    EXPECT_FALSE(QFile::exists(*store.file()));
    EXPECT_TRUE(runSync(store.load()).isEmpty());

    // Keys ending alike share a file; a short key names it whole.
    EXPECT_EQ(EventStore(QStringLiteral("other-23456789"), folder.path()).file(), store.file());
    EXPECT_EQ(EventStore(QStringLiteral("abcde"), folder.path()).file(),
              folder.filePath(QStringLiteral("Daroduv/events-abcde.json")));
    // With no folder, saves keep nothing and loads return empty.
    EventStore nowhere(QStringLiteral("k"), std::nullopt);
    runSync(nowhere.save(events));
    EXPECT_TRUE(runSync(nowhere.load()).isEmpty());
}

TEST(EventStoreTest, OversizedQueuesKeepTheNewestHalves)
{
    TestKit::TemporaryFolder folder;
    EventStore store(QStringLiteral("k"), folder.path());
    // About 25,000 bytes an event: 100 events are 2.5 MB, so two halvings leave the newest 25.
    runSync(store.save(numberedEvents(100, 25000)));
    const QList<DaroduvEvent> kept = runSync(store.load());
    ASSERT_EQ(kept.size(), 25);
    EXPECT_EQ(kept.first().id, "75");
    EXPECT_EQ(kept.last().id, "99");
    EXPECT_LE(QFileInfo(*store.file()).size(), EventStore::maximumFileBytes);

    // A queue of one large event still loads as one event.
    runSync(store.save(numberedEvents(1, 1'200'000)));
    EXPECT_EQ(runSync(store.load()).size(), 1);
}

TEST(EventStoreTest, AFileThatDoesNotDecodeIsDeleted)
{
    TestKit::TemporaryFolder folder;
    EventStore store(QStringLiteral("k"), folder.path());
    const QList<QByteArray> damaged{
        "not json",
        R"({"id":"1"})",
        R"([{"id":"1","name":"x","at":1,"firstToday":true,"props":{}}])", // no appUserID
        R"([{"id":"1","name":"x","at":1,"firstToday":true,"props":{"a":[1]},"appUserID":"u"}])",
        QByteArray(5000, '['),
    };
    // Invalid JSON, a non-array, an event without appUserID, a list-valued property and deep
    // brackets each load as empty and delete the file.
    for (const QByteArray& bytes : damaged) {
        Platform::Files::writeAtomically(*store.file(), bytes);
        EXPECT_TRUE(runSync(store.load()).isEmpty()) << bytes.left(40).constData();
        EXPECT_FALSE(QFile::exists(*store.file()));
    }
}
