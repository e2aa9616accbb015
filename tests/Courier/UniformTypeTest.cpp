/*
 * Checks UniformType's three queries with table-driven cases: whether one MIME type conforms to
 * another or to a wildcard family, whether a type is known and which extension it prefers, and how
 * a file on disk is typed. Each test loops over a local struct array and tags each expectation
 * with its case, so a failure names its input. The file test writes real bytes under a name that
 * does not match them, so only the content can give the expected type.
 */
#include "Courier/Extension/UniformType.h"
#include "Courier/Fixtures/Media.h"
#include "Support/Kit/TemporaryFolder.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace Courier;

TEST(UniformTypeTest, ConformanceFollowsTheMimeDatabaseAndTheFamilies)
{
    // Each row expects conforms(type, to). A wildcard target accepts any type of its family, and
    // an alias conforms to its canonical type. The relation runs one way: a wildcard does not
    // conform to a concrete member, though it conforms to itself.
    const struct {
        const char* type;
        const char* to;
        bool conforms;
    } cases[] = {
        {"image/png", "image/*", true},
        {"image/gif", "image/*", true},
        {"image/gif", "image/gif", true},
        {"image/svg+xml", "image/*", true},
        {"image/pjpeg", "image/jpeg", true}, // an alias
        {"video/mp4", "video/*", true},
        {"video/quicktime", "video/*", true},
        {"image/gif", "video/*", false},
        {"video/mp4", "image/*", false},
        {"image/png", "image/gif", false},
        {"text/plain", "image/*", false},
        {"application/x-no-such-type", "image/*", false},
        {"image/*", "image/png", false},
        {"image/*", "image/*", true},
        {"image/png", "application/octet-stream", true}, // every type's ancestor
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UniformType::conforms(QString::fromLatin1(c.type), QString::fromLatin1(c.to)), c.conforms)
            << c.type << " to " << c.to;
    }
}

TEST(UniformTypeTest, KnownTypesAndPreferredExtensions)
{
    // A null extension covers wildcard families, which still count as known, and unknown or
    // malformed names, which do not.
    const struct {
        const char* type;
        bool known;
        std::optional<QString> extension;
    } cases[] = {
        {"image/jpeg", true, QStringLiteral("jpg")},
        {"image/png", true, QStringLiteral("png")},
        {"image/heif", true, QStringLiteral("heic")},
        {"video/mp4", true, QStringLiteral("mp4")},
        {"image/*", true, std::nullopt},
        {"video/*", true, std::nullopt},
        {"application/x-no-such-type", false, std::nullopt},
        {"", false, std::nullopt},
        {"/*", false, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UniformType::isKnown(QString::fromLatin1(c.type)), c.known) << c.type;
        EXPECT_EQ(UniformType::preferredExtension(QString::fromLatin1(c.type)), c.extension) << c.type;
    }
}

TEST(UniformTypeTest, AFileIsTypedByItsContentNotItsName)
{
    TestKit::TemporaryFolder folder;
    // Each name either disagrees with its bytes or has no extension, so the expected type can only
    // come from the content.
    const struct {
        const char* name;
        QByteArray bytes;
        const char* type;
    } cases[] = {
        {"photo.gif", CourierTesting::pngBytes(4, 4, Qt::red), "image/png"},
        {"clip", CourierTesting::movieBytes(), "video/mp4"},
        {"anim.jpg", CourierTesting::gifBytes(), "image/gif"},
    };
    for (const auto& c : cases) {
        const QString path = folder.filePath(QString::fromLatin1(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        const QStringList types = UniformType::identifiersOfFile(path);
        ASSERT_FALSE(types.isEmpty());
        EXPECT_EQ(types.first(), QString::fromLatin1(c.type)) << c.name;
        // The detected type must lead the list and must not appear again further down.
        EXPECT_EQ(types.count(types.first()), 1);
    }
}
