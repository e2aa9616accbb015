/*
 * Checks SharedItemStore. It writes shared media into a shared folder as files named
 * id.destination.extension and lets the app take an item once by moving it into a second folder.
 * It also reports the newest recent item as unopened and removes day-old items at the next save. A
 * test clock fixes "now", and place() backdates files against it so age boundaries can be hit
 * exactly.
 */
#include "DataLayer/Creation/SharedItemStore.h"

#include "Platform/Paths.h"
#include "Support/Ids.h"
#include "Support/Kit/RunSync.h"
#include "Support/Kit/TemporaryFolder.h"
#include "Support/Kit/TestClock.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using DataLayer::SharedItemStore;
using Domain::SharedDestination;
using Domain::SharedItem;
using TestKit::runSync;

namespace {

class SharedItemStoreTest : public ::testing::Test {
protected:
    TestKit::TemporaryFolder root;
    std::shared_ptr<TestKit::TestClock> clock = std::make_shared<TestKit::TestClock>();
    QString shared = root.filePath(QStringLiteral("group/Library/Caches/Shared"));
    QString taken = root.filePath(QStringLiteral("tmp/Shared"));
    // Both folders lie inside the temporary root, and neither is created by the fixture.
    SharedItemStore store{shared, taken, clock};

    // Hidden entries are included so a dot-file left by a save would be counted; the list is
    // sorted by name for stable comparisons.
    QStringList sharedNames() const { return QDir(shared).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    // A file in the shared folder, last changed `age` seconds before the clock's now.
    void place(const QString& name, double age)
    {
        QDir().mkpath(shared);
        QFile file(shared + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        // Flushed before setting the time, so the buffered write cannot land later and reset the
        // modification time to the real present.
        file.flush();
        ASSERT_TRUE(file.setFileTime(clock->now().addingSeconds(-age).toQDateTime(), QFileDevice::FileModificationTime));
    }
};

TEST_F(SharedItemStoreTest, StoresUnderTheIdDestinationAndExtensionRule)
{
    struct Case {
        SharedItem::Kind kind;
        QString proposed;
        QString stored;
        SharedItem::Kind readBack;
    };
    using K = SharedItem::Kind;
    // The proposed extension is lowercased and a leading dot dropped. A photo falls back to jpg
    // when none is given, when it is gif, or when it holds a space, slash or punctuation, but
    // non-ASCII letters are kept. A GIF is always gif, and a video keeps mp4 or m4v and otherwise
    // becomes mov. The kind is read back from the extension, so a photo stored as mp4 comes back
    // as a video.
    const QList<Case> cases{
        {K::photo, QStringLiteral("JPEG"), QStringLiteral("jpeg"), K::photo},
        {K::photo, QString(), QStringLiteral("jpg"), K::photo},
        {K::photo, QStringLiteral("gif"), QStringLiteral("jpg"), K::photo},
        {K::photo, QStringLiteral(".PNG"), QStringLiteral("png"), K::photo},
        {K::photo, QStringLiteral("mp4"), QStringLiteral("mp4"), K::video},
        {K::photo, QStringLiteral("j p/g!"), QStringLiteral("jpg"), K::photo},
        {K::photo, QStringLiteral("Ωé"), QStringLiteral("ωé"), K::photo},
        {K::gif, QStringLiteral("png"), QStringLiteral("gif"), K::gif},
        {K::video, QStringLiteral("MP4"), QStringLiteral("mp4"), K::video},
        {K::video, QStringLiteral("m4v"), QStringLiteral("m4v"), K::video},
        {K::video, QStringLiteral("avi"), QStringLiteral("mov"), K::video},
        {K::video, QString(), QStringLiteral("mov"), K::video},
    };
    for (const Case& c : cases) {
        const QString id = store.save(QByteArray("bytes"), c.kind, c.proposed, SharedDestination::chat);
        // The returned id must parse with Support::Ids; free text would not do.
        ASSERT_TRUE(Support::Ids::parse(id)) << id.toStdString();
        const QString name = id + QStringLiteral(".chat.") + c.stored;
        EXPECT_TRUE(QFile::exists(shared + u'/' + name)) << c.proposed.toStdString();
        const auto item = SharedItemStore::parse(shared + u'/' + name);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->kind, c.readBack) << c.proposed.toStdString();
    }
    // Nothing half-written is left behind.
    for (const QString& name : sharedNames())
        EXPECT_FALSE(name.startsWith(u'.')) << name.toStdString();
}

TEST_F(SharedItemStoreTest, TakeMovesTheFileOnce)
{
    const QString id = store.save(QByteArray("picture"), SharedItem::Kind::photo, QStringLiteral("png"), SharedDestination::meme);

    const auto item = runSync(store.take(id));
    ASSERT_TRUE(item);
    // The taken copy drops the destination from its name, becoming id.png in the taken folder.
    const QString target = taken + u'/' + id + QStringLiteral(".png");
    EXPECT_EQ(*item, (SharedItem{id, SharedItem::Kind::photo, SharedDestination::meme, QUrl::fromLocalFile(target)}));
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("picture"));
    // The shared folder is empty afterwards, so take moves the file rather than copying it.
    EXPECT_TRUE(sharedNames().isEmpty());

    // A second take of the same id, or of an id never saved, returns nothing.
    EXPECT_FALSE(runSync(store.take(id)));
    EXPECT_FALSE(runSync(store.take(Support::Ids::text(QUuid::createUuid()))));
}

TEST_F(SharedItemStoreTest, NamesThatAreNotItemsAreNeverTaken)
{
    // Each name misses the pattern in one way: no destination, an extra part, an unknown
    // destination, or a destination in the wrong case.
    const QStringList names{
        QStringLiteral("AAA.jpg"),
        QStringLiteral("BBB.meme.extra.jpg"),
        QStringLiteral("CCC.share.jpg"),
        QStringLiteral("DDD.Meme.jpg"),
    };
    for (const QString& name : names) {
        place(name, 0);
        // The id is the text before the first dot; every one of these files stays in place.
        EXPECT_FALSE(runSync(store.take(name.section(u'.', 0, 0)))) << name.toStdString();
    }
    EXPECT_EQ(sharedNames().size(), names.size());
}

TEST_F(SharedItemStoreTest, UnopenedIsTheNewestItemYoungerThanTenMinutes)
{
    struct Case {
        double age;
        bool found;
    };
    // An item counts while younger than 600 seconds: at 599 it is found, at 600 it is not. A
    // modification time 30 seconds in the future still counts.
    for (const Case& c : {Case{599, true}, Case{600, false}, Case{-30, true}, Case{0, true}}) {
        QDir(shared).removeRecursively();
        place(QStringLiteral("A.meme.jpg"), c.age);
        const auto item = runSync(store.unopened());
        EXPECT_EQ(item.has_value(), c.found) << c.age;
    }

    QDir(shared).removeRecursively();
    // Of two items 300 and 100 seconds old, the newer one, NEW, is returned.
    place(QStringLiteral("OLD.meme.jpg"), 300);
    place(QStringLiteral("NEW.chat.gif"), 100);
    const auto first = runSync(store.unopened());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->id, QStringLiteral("NEW"));
    EXPECT_EQ(first->kind, SharedItem::Kind::gif);
    EXPECT_EQ(first->destination, SharedDestination::chat);
    // The unopened item's URL points into the shared folder itself, since nothing is moved.
    EXPECT_EQ(first->fileURL, QUrl::fromLocalFile(shared + QStringLiteral("/NEW.chat.gif")));
    // Left in place: asking again gives the same item.
    EXPECT_EQ(runSync(store.unopened()), first);

    // The newest entry decides, even when it is not an item.
    place(QStringLiteral("NEWEST.unknown.jpg"), 10);
    // NEWEST is ten seconds old but has an unknown destination, so nothing is reported even though
    // NEW still qualifies.
    EXPECT_FALSE(runSync(store.unopened()));
}

TEST_F(SharedItemStoreTest, ItemsOlderThanADayGoAtTheNextSave)
{
    // 86401 seconds is one second over a day and 86000 is just under, so only STALE is old enough
    // to go.
    place(QStringLiteral("STALE.meme.jpg"), 86401);
    place(QStringLiteral("WAITING.meme.jpg"), 86000);

    // Neither file is younger than ten minutes, and unopened removes nothing: both remain.
    EXPECT_FALSE(runSync(store.unopened()));
    EXPECT_EQ(sharedNames().size(), 2);

    const QString id = store.save(QByteArray("new"), SharedItem::Kind::gif, QString(), SharedDestination::meme);
    // The save removes STALE, keeps WAITING and adds the new gif item.
    EXPECT_EQ(sharedNames(), (QStringList{id + QStringLiteral(".meme.gif"), QStringLiteral("WAITING.meme.jpg")}));
}

TEST_F(SharedItemStoreTest, SavingAVideoCopiesIt)
{
    const QString source = root.filePath(QStringLiteral("clip.MP4"));
    {
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 3 << 20 is 3,145,728 bytes, three mebibytes.
        file.write(QByteArray(3 << 20, 'v'));
    }
    // The video is copied, so the source stays, and the stored extension is the lowercased mp4.
    const QString id = store.save(source, SharedDestination::meme);
    EXPECT_TRUE(QFile::exists(source));
    const QString stored = shared + u'/' + id + QStringLiteral(".meme.mp4");
    EXPECT_EQ(QFileInfo(stored).size(), 3 << 20);

    // A missing source throws and adds no file, so only the first video remains.
    EXPECT_THROW(store.save(root.filePath(QStringLiteral("missing.mov")), SharedDestination::meme), Support::Error);
    EXPECT_EQ(sharedNames().size(), 1);
}

TEST_F(SharedItemStoreTest, DefaultLocationsLieInTheGroupAndTheTemporaryFolder)
{
    const auto paths = Platform::Paths::inside(root.path());
    const auto store = SharedItemStore::makeDefault(paths);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->folder(), paths.groupRoot() + QStringLiteral("/Library/Caches/Shared"));
    EXPECT_EQ(store->takenFolder(), paths.temporary() + QStringLiteral("/Shared"));
    EXPECT_EQ(SharedItemStore::appGroup, QStringLiteral("group.lumeri.meme"));

    QFile blocker(root.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    // When the root is a plain file, no folders can be made beneath it and makeDefault returns
    // nothing.
    EXPECT_FALSE(SharedItemStore::makeDefault(Platform::Paths::inside(blocker.fileName())));
}

} // namespace
