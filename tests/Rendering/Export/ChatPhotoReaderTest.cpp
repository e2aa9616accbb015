/*
 * Tests ChatPhotoReader, which turns a local picture file into JPEG bytes through both the
 * asynchronous jpeg() and the static readJPEG(). Pictures are written to a temporary folder in a
 * chosen format, whatever the file name says. Large pictures shrink so their longest side is
 * ChatPhotoReader::longestSide, and small ones keep their size. Files that are not pictures, are
 * too large, are missing or are not local throw RenderingError.
 */
#include "Rendering/Export/ChatPhotoReader.h"
#include "Rendering/RenderingError.h"

#include "Support/Kit/RunSync.h"
#include "Support/Kit/TemporaryFolder.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <gtest/gtest.h>

using Rendering::ChatPhotoReader;

namespace {

QUrl writtenPicture(const TestKit::TemporaryFolder& folder, const QString& name, QSize size, const char* format)
{
    // Saves a solid red RGB32 image in the given format. EXPECT_TRUE records a failed save without
    // stopping the caller.
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString path = folder.filePath(name);
    EXPECT_TRUE(picture.save(path, format));
    return QUrl::fromLocalFile(path);
}

} // namespace

TEST(ChatPhotoReaderTest, APickedPictureBecomesABoundedJPEGOffTheMainThread)
{
    TestKit::TemporaryFolder folder;
    // The name says GIF; the bytes decide.
    const QUrl wide = writtenPicture(folder, QStringLiteral("wide.gif"), QSize(5000, 20), "PNG");
    const QByteArray jpeg = TestKit::runSync(ChatPhotoReader().jpeg(wide));
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(jpeg, "JPEG"));
    // The 5000-pixel width is cut to longestSide, and the height shrinks by the same ratio, from
    // 20 to 16.
    EXPECT_EQ(decoded.size(), QSize(ChatPhotoReader::longestSide, 16));

    const QUrl small = writtenPicture(folder, QStringLiteral("small.jpg"), QSize(30, 40), "JPEG");
    ASSERT_TRUE(decoded.loadFromData(ChatPhotoReader::readJPEG(small), "JPEG"));
    EXPECT_EQ(decoded.size(), QSize(30, 40)) << "never scaled up";
}

TEST(ChatPhotoReaderTest, AnythingButAPictureFileWithinTheLimitIsRefused)
{
    TestKit::TemporaryFolder folder;
    QFile text(folder.filePath(QStringLiteral("notes.jpg")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    QFile huge(folder.filePath(QStringLiteral("huge.png")));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    huge.write(QByteArray::fromHex("89504E470D0A1A0A"));
    // The file is grown to one byte over fileByteLimit, which makes it the too-large case.
    ASSERT_TRUE(huge.resize(ChatPhotoReader::fileByteLimit + 1));
    huge.close();

    const struct {
        const char* name;
        QUrl file;
    } cases[] = {
        {"not a picture", QUrl::fromLocalFile(text.fileName())},
        {"too large", QUrl::fromLocalFile(huge.fileName())},
        {"missing", QUrl::fromLocalFile(folder.filePath(QStringLiteral("missing.png")))},
        {"not a local file", QUrl(QStringLiteral("https://example.test/a.png"))},
    };
    // Each case must throw RenderingError from the jpeg() task rather than return bytes.
    for (const auto& c : cases)
        EXPECT_THROW(TestKit::runSync(ChatPhotoReader().jpeg(c.file)), Rendering::RenderingError) << c.name;
}
