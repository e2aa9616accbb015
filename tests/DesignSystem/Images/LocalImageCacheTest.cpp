#include "DesignSystem/Fixtures/Pictures.h"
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

    const ImageRef first = LocalImageCache::image(url, 100);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->bitmap().size(), QSize(100, 50));

    // Once remembered, the file is not read again.
    QFile::remove(path);
    EXPECT_EQ(LocalImageCache::image(url, 100), first);
    EXPECT_EQ(LocalImageCache::image(url, 120), nullptr);
}

TEST(LocalImageCache, RemembersNothingThatFailedAndKeepsOnlyTheStillFrame)
{
    TestKit::TemporaryFolder folder;
    const QString path = folder.filePath(QStringLiteral("late.gif"));
    const QUrl url = QUrl::fromLocalFile(path);
    EXPECT_EQ(LocalImageCache::image(url, 50), nullptr);
    write(path, "garbage");
    EXPECT_EQ(LocalImageCache::image(url, 50), nullptr);

    write(path, gif(QSize(20, 20), 4, 5));
    const ImageRef still = LocalImageCache::image(url, 50);
    ASSERT_TRUE(still);
    EXPECT_TRUE(still->frames().isEmpty());
    EXPECT_EQ(still->size(), QSizeF(20, 20));

    EXPECT_EQ(LocalImageCache::image(QUrl(QStringLiteral("https://example.invalid/a.png")), 50), nullptr);
}

TEST(LocalImageCache, DownsizesToPNGOrGivesNothing)
{
    const std::optional<QByteArray> png = LocalImageCache::downsizedPNG(gif(QSize(400, 100), 3, 5), 200);
    ASSERT_TRUE(png.has_value());
    QBuffer buffer(const_cast<QByteArray*>(&*png));
    QImageReader reader(&buffer);
    EXPECT_EQ(reader.format(), "png");
    EXPECT_EQ(reader.size(), QSize(200, 50));

    EXPECT_FALSE(LocalImageCache::downsizedPNG("no picture", 200).has_value());
    EXPECT_FALSE(LocalImageCache::downsizedPNG({}, 200).has_value());
}
