/*
 * Tests a process-wide cache of pictures decoded from local files, reached through static calls.
 * It is keyed by the file URL together with the requested size, which bounds the decoded bitmap.
 * Decoded pictures stay until their total memory cost passes memoryCacheCostLimit, and then the
 * least recently used go first. Failed decodes are not remembered, and animated files keep only
 * their still frame. Because the cache is shared across the process, each test uses its own file
 * paths so that entries from one test do not satisfy another.
 */
#include "DesignSystem/Fixtures/Pictures.h"
#include "DesignSystem/Images/LoadedImage.h"
#include "DesignSystem/Images/LocalImageCache.h"
#include "Support/Kit/TemporaryFolder.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <gtest/gtest.h>

using namespace DesignSystem;
using DesignSystemFixtures::gif;
using DesignSystemFixtures::picture;

namespace {

// Fails the current test if the file cannot be opened for writing.
void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(LocalImageCache, DecodesAPathAndSizeOnceAndAnotherSizeAgain)
{
    TestKit::TemporaryFolder folder;
    const QString path = folder.filePath(QStringLiteral("picture.png"));
    write(path, picture(QSize(300, 150)));
    const QUrl url = QUrl::fromLocalFile(path);

    // A 300×150 picture asked for at 100 comes back as 100×50, keeping its 2:1 proportion.
    const ImageRef first = LocalImageCache::image(url, 100);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->bitmap().size(), QSize(100, 50));

    // Once remembered, the file is not read again.
    QFile::remove(path);
    // The same size gives back the same object without the file. Size 120 is a separate key that
    // needs the file, which is now gone, so it gives null.
    EXPECT_EQ(LocalImageCache::image(url, 100), first);
    EXPECT_EQ(LocalImageCache::image(url, 120), nullptr);
}

TEST(LocalImageCache, ForgetsTheLeastRecentlyUsedPicturesPastItsCostLimit)
{
    // Ten pictures of 16 MiB each are more than the cache keeps.
    TestKit::TemporaryFolder folder;
    const QSize size(2048, 2048);
    const QByteArray png = picture(size);
    QList<QUrl> files;
    for (int i = 0; i < 10; ++i) {
        const QString path = folder.filePath(QStringLiteral("large-%1.png").arg(i));
        write(path, png);
        files.append(QUrl::fromLocalFile(path));
    }
    qint64 total = 0;
    for (const QUrl& file : files) {
        // Asking for 4096 does not enlarge a 2048 picture, so each bitmap stays at its own size
        // and each costs the full amount.
        const ImageRef image = LocalImageCache::image(file, 4096);
        ASSERT_TRUE(image);
        ASSERT_EQ(image->bitmap().size(), size);
        total += memoryCost(LoadedImage{image});
    }
    // Together the ten pictures cost more than the limit, so the cache must have evicted some of
    // them.
    ASSERT_GT(total, memoryCacheCostLimit);

    // With the files gone, only what the cache kept can still be had: the latest, not the first.
    for (const QUrl& file : files)
        QFile::remove(file.toLocalFile());
    // The first picture loaded is the least recently used, so it was evicted; the last is still
    // cached.
    EXPECT_EQ(LocalImageCache::image(files.first(), 4096), nullptr);
    EXPECT_NE(LocalImageCache::image(files.last(), 4096), nullptr);
}

TEST(LocalImageCache, RemembersNothingThatFailedAndKeepsOnlyTheStillFrame)
{
    TestKit::TemporaryFolder folder;
    const QString path = folder.filePath(QStringLiteral("late.gif"));
    const QUrl url = QUrl::fromLocalFile(path);
    // A missing file and, next, an undecodable one both give null. A later success shows that
    // neither failure was cached.
    EXPECT_EQ(LocalImageCache::image(url, 50), nullptr);
    write(path, "garbage");
    EXPECT_EQ(LocalImageCache::image(url, 50), nullptr);

    // An animated GIF decodes to a still picture with no frames, at its own 20×20 size even though
    // 50 was requested.
    write(path, gif(QSize(20, 20), 4, 5));
    const ImageRef still = LocalImageCache::image(url, 50);
    ASSERT_TRUE(still);
    EXPECT_TRUE(still->frames().isEmpty());
    EXPECT_EQ(still->size(), QSizeF(20, 20));

    // Only local file URLs are served; a web URL gives null.
    EXPECT_EQ(LocalImageCache::image(QUrl(QStringLiteral("https://example.invalid/a.png")), 50), nullptr);
}

TEST(LocalImageCache, DownsizesToPNGOrGivesNothing)
{
    // A 400×100 GIF downsized to 200 becomes a 200×50 PNG.
    const std::optional<QByteArray> png = LocalImageCache::downsizedPNG(gif(QSize(400, 100), 3, 5), 200);
    ASSERT_TRUE(png.has_value());
    // QBuffer takes a non-const pointer, but the reader only reads from it.
    QBuffer buffer(const_cast<QByteArray*>(&*png));
    QImageReader reader(&buffer);
    EXPECT_EQ(reader.format(), "png");
    EXPECT_EQ(reader.size(), QSize(200, 50));

    // Bytes that are not a picture, and empty input, give no result.
    EXPECT_FALSE(LocalImageCache::downsizedPNG("no picture", 200).has_value());
    EXPECT_FALSE(LocalImageCache::downsizedPNG({}, 200).has_value());
}
