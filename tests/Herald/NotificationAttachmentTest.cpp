/*
 * Tests the two checks that stand between a local file and a notification attachment.
 * sniffMediaType decides the media type from the leading bytes alone. NotificationAttachment::make
 * accepts a file URL only if it names a regular file inside the rules' folder, within the size
 * limit and with recognised content. Otherwise it throws AttachmentRefused, and the test helper
 * turns that into its kind, so each case names the one rule its file breaks.
 */
#include "Herald/Notifications/NotificationAttachment.h"

#include "MediaBytes.h"
#include "Support/Kit/TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace Herald;
using namespace HeraldTesting;

namespace {

// ASSERT_TRUE in a void helper only returns from the helper. The calling test carries on, with the
// failure already recorded.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Returns nullopt when make accepts the file, or the kind it refused with. Any other exception
// passes through and fails the test.
std::optional<AttachmentRefused::Kind> refusal(const QUrl& url, const AttachmentRules& rules)
{
    try {
        NotificationAttachment::make(QStringLiteral("meme"), url, rules);
        return std::nullopt;
    } catch (const AttachmentRefused& refused) {
        return refused.kind();
    }
}

} // namespace

TEST(AttachmentMediaType, IsReadFromTheLeadingBytes)
{
    // A truncated signature such as "GIF8", a two-byte JPEG start and empty input must all give
    // nullopt rather than a guess. Box layouts that match MP4's but carry other brands are refused
    // too.
    const struct {
        QByteArray head;
        std::optional<AttachmentMediaType> type;
    } cases[] = {
        {gifBytes(), AttachmentMediaType::gif},
        {padded("GIF87a"), AttachmentMediaType::gif},
        {pngBytes(), AttachmentMediaType::png},
        {jpegBytes(), AttachmentMediaType::jpeg},
        {webpBytes(), AttachmentMediaType::webp},
        {mp4Bytes(), AttachmentMediaType::mp4},
        {padded(QByteArray("\x00\x00\x00\x18" "ftypmp42", 12)), AttachmentMediaType::mp4},
        // Same box layout, other formats.
        {padded(QByteArray("\x00\x00\x00\x18" "ftypqt  ", 12)), std::nullopt},
        {padded(QByteArray("\x00\x00\x00\x18" "ftypheic", 12)), std::nullopt},
        {padded(QByteArray("RIFF\x30\x00\x00\x00WAVEfmt ", 16)), std::nullopt},
        {padded("GIF8"), std::nullopt},
        {padded("<html><body>"), std::nullopt},
        {QByteArray("\xff\xd8"), std::nullopt},
        {QByteArray(), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sniffMediaType(c.head), c.type) << c.head.left(12).toHex().constData();
}

TEST(NotificationAttachment, AcceptsMediaInsideTheFolderWithTheSniffedType)
{
    TestKit::TemporaryFolder folder;
    // A file in a subfolder still counts as inside the folder.
    QDir(folder.path()).mkdir(QStringLiteral("nested"));
    const QString path = folder.filePath(QStringLiteral("nested/picture.jpg"));
    // The name ends in .jpg but the bytes are GIF, and the expected type is gif.
    writeFile(path, gifBytes());

    const auto attachment = NotificationAttachment::make(QStringLiteral("meme"), QUrl::fromLocalFile(path),
                                                         AttachmentRules{folder.path(), 1024});
    EXPECT_EQ(attachment.identifier, QStringLiteral("meme"));
    EXPECT_EQ(attachment.url, QUrl::fromLocalFile(path));
    EXPECT_EQ(attachment.type, AttachmentMediaType::gif);
}

TEST(NotificationAttachment, RefusesWhatIsNotAPlainMediaFileOfTheFolder)
{
    using Kind = AttachmentRefused::Kind;
    TestKit::TemporaryFolder root;
    const QString folder = root.filePath(QStringLiteral("downloads"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // 2048 bytes against the 1024-byte limit used below, with valid GIF bytes, so only the size
    // can refuse it.
    writeFile(folder + QStringLiteral("/big.gif"), padded("GIF89a", 2048));
    writeFile(folder + QStringLiteral("/page.jpg"), padded("<!doctype html>"));
    // An empty file is refused as unsupported content, since there are no bytes to sniff.
    writeFile(folder + QStringLiteral("/empty.png"), {});
    writeFile(root.filePath(QStringLiteral("outside.gif")), gifBytes());
    // A sibling folder whose name starts like the download folder's.
    QDir().mkpath(root.filePath(QStringLiteral("downloads-other")));
    // Expecting outsideFolder here shows that "inside" is judged by whole path components, not by
    // a string prefix.
    writeFile(root.filePath(QStringLiteral("downloads-other/x.gif")), gifBytes());
    // The link lies inside the folder but points out of it. It is expected to be refused as not a
    // regular file before its target's location is considered.
    QFile::link(root.filePath(QStringLiteral("outside.gif")), folder + QStringLiteral("/link.gif"));
    // A directory with a media-style name must be refused like a missing file.
    QDir().mkpath(folder + QStringLiteral("/folder.gif"));

    // The "/../outside.gif" case starts inside the folder textually but resolves outside it.
    const struct {
        QUrl url;
        Kind kind;
    } cases[] = {
        {QUrl(QStringLiteral("https://example.com/a.gif")), Kind::notLocalFile},
        {QUrl::fromLocalFile(folder + QStringLiteral("/missing.gif")), Kind::notRegularFile},
        {QUrl::fromLocalFile(folder + QStringLiteral("/folder.gif")), Kind::notRegularFile},
        {QUrl::fromLocalFile(folder + QStringLiteral("/link.gif")), Kind::notRegularFile},
        {QUrl::fromLocalFile(root.filePath(QStringLiteral("outside.gif"))), Kind::outsideFolder},
        {QUrl::fromLocalFile(folder + QStringLiteral("/../outside.gif")), Kind::outsideFolder},
        {QUrl::fromLocalFile(root.filePath(QStringLiteral("downloads-other/x.gif"))), Kind::outsideFolder},
        {QUrl::fromLocalFile(folder + QStringLiteral("/big.gif")), Kind::tooLarge},
        {QUrl::fromLocalFile(folder + QStringLiteral("/page.jpg")), Kind::unsupportedContent},
        {QUrl::fromLocalFile(folder + QStringLiteral("/empty.png")), Kind::unsupportedContent},
    };
    for (const auto& c : cases)
        EXPECT_EQ(refusal(c.url, AttachmentRules{folder, 1024}), c.kind) << c.url.toString().toStdString();
}
