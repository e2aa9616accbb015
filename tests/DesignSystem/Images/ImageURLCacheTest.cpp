/*
 * Tests a cache of response bodies keyed by URL. It keeps the bodies either as files in a folder
 * or, when it has no folder, in memory. Past a byte limit it drops the least recently used
 * entries. A static check uses the HTTP status and Cache-Control to decide whether a response may
 * be stored. Each test makes its own cache over a fresh temporary folder, and url(n) gives a
 * distinct key for each n.
 */
#include "DesignSystem/Images/ImageURLCache.h"
#include "Support/Kit/TemporaryFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace DesignSystem;

namespace {
// Each n gives a different URL, so each call makes a separate cache key.
QUrl url(int n)
{
    return QUrl(QStringLiteral("https://pictures.example/%1.png").arg(n));
}
} // namespace

TEST(ImageURLCache, KeepsBodiesOnDiskAcrossInstancesInOwnerOnlyFiles)
{
    TestKit::TemporaryFolder root;
    const QString folder = root.filePath(QStringLiteral("ImagePipeline"));
    {
        ImageURLCache cache(folder);
        EXPECT_FALSE(cache.data(url(1)).has_value());
        cache.store(url(1), "first bytes");
        EXPECT_EQ(cache.data(url(1)), QByteArray("first bytes"));
    }
    // A second instance over the same folder finds the body written by the first, so entries live
    // on disk and not only in the instance.
    ImageURLCache reopened(folder);
    EXPECT_EQ(reopened.data(url(1)), QByteArray("first bytes"));
    // Usage counts body bytes: "first bytes" is 11 characters.
    EXPECT_EQ(reopened.diskUsage(), 11);

    const QString name = ImageURLCache::fileName(url(1));
    // The file name is the lowercase hex SHA-256 of the URL's encoded form.
    EXPECT_EQ(name, QString::fromLatin1(QCryptographicHash::hash(url(1).toEncoded(), QCryptographicHash::Sha256).toHex()));
    const QFileInfo file(QDir(folder).filePath(name));
    ASSERT_TRUE(file.exists());
    // No group or other bit may be set on the file or on the folder, and the file must not be
    // executable by its owner.
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_FALSE(file.permissions() & others);
    EXPECT_FALSE(file.permissions() & QFileDevice::ExeOwner);
    EXPECT_FALSE(QFileInfo(folder).permissions() & others);
}

TEST(ImageURLCache, DropsTheLeastRecentlyUsedEntriesPastItsDiskCapacity)
{
    TestKit::TemporaryFolder root;
    const QString folder = root.filePath(QStringLiteral("cache"));
    // The second limit caps disk usage at 25 bytes: two 10-byte bodies fit (20), and a third would
    // make 30.
    ImageURLCache cache(folder, ImageURLCache::Limits{0, 25});
    cache.store(url(1), QByteArray(10, 'a'));
    cache.store(url(2), QByteArray(10, 'b'));
    ASSERT_TRUE(cache.data(url(1)).has_value()); // 1 is now more recent than 2
    // Storing url 3 would bring usage to 30, over 25, so the least recently used entry is removed,
    // which is url 2 because url 1 was just read.
    cache.store(url(3), QByteArray(10, 'c'));

    EXPECT_EQ(cache.diskUsage(), 20);
    EXPECT_TRUE(cache.data(url(1)).has_value());
    EXPECT_FALSE(cache.data(url(2)).has_value());
    EXPECT_TRUE(cache.data(url(3)).has_value());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);

    // Larger than the whole capacity: never written.
    cache.store(url(4), QByteArray(30, 'd'));
    // A 30-byte body exceeds the 25-byte capacity by itself, so it is not kept and no stored entry
    // is evicted for it.
    EXPECT_FALSE(cache.data(url(4)).has_value());
    EXPECT_EQ(cache.diskUsage(), 20);
}

TEST(ImageURLCache, WithoutAFolderKeepsRecentBodiesInMemory)
{
    // With no folder, the first limit caps memory at 15 bytes: the second 10-byte body would make
    // 20, so url 1 is dropped.
    ImageURLCache cache(std::nullopt, ImageURLCache::Limits{15, 0});
    cache.store(url(1), QByteArray(10, 'a'));
    EXPECT_TRUE(cache.data(url(1)).has_value());
    cache.store(url(2), QByteArray(10, 'b'));
    EXPECT_FALSE(cache.data(url(1)).has_value());
    EXPECT_TRUE(cache.data(url(2)).has_value());
    EXPECT_EQ(cache.diskUsage(), 0);
}

TEST(ImageURLCache, StoresSuccessesThatDoNotForbidIt)
{
    struct Case {
        int status;
        QByteArray cacheControl;
        bool storable;
    };
    // Status 200 and 203 may be stored even with max-age=0 or no-cache. "No-Store" forbids storing
    // whatever its letter case. 304, 404 and 500 are never stored.
    const Case cases[] = {
        {200, "", true},
        {200, "max-age=0, must-revalidate", true},
        {203, "no-cache", true},
        {200, "private, No-Store", false},
        {304, "", false},
        {404, "", false},
        {500, "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImageURLCache::isStorable(c.status, c.cacheControl), c.storable) << c.status << " " << c.cacheControl.constData();
}
