/*
 * Checks LinkPreviewDiskCache, which keeps one JSON entry per link key in a folder, with an
 * optional shrunken picture file beside it. Entries are served back only while they are younger
 * than the age limit given to the constructor. The fixture builds the cache on a nested path
 * inside a temporary folder, with a fourteen-day limit and a fixed time. The helpers read and
 * write the raw JSON files directly, so tests can inspect stored fields or plant damaged entries.
 * Every stale, damaged or unsafe entry in these tests reads back as nullopt.
 */
#include "DataLayer/LinkPreviews/LinkPreviewDiskCache.h"

#include "DataLayer/Creation/MediaFixtures.h"
#include "Support/Kit/TemporaryFolder.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using DataLayer::LinkPreviewDiskCache;
using Domain::LinkPreview;

namespace {

// Fourteen days in seconds (14 × 86400), passed as the maximum age of an entry.
constexpr double fourteenDays = 1209600;

// Reads <key>.json, where key may include subfolders, as in "previews/inner/" + key; a missing or
// unreadable file gives an empty object.
QJsonObject entryOn(const TestKit::TemporaryFolder& folder, const QString& key)
{
    QFile file(folder.filePath(key + ".json"));
    file.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Writes the entry file directly, bypassing save, to plant entries the cache itself would never
// write.
void writeEntry(const TestKit::TemporaryFolder& folder, const QString& key, const QJsonObject& entry)
{
    QFile file(folder.filePath(key + ".json"));
    file.open(QIODevice::WriteOnly);
    file.write(QJsonDocument(entry).toJson());
}

class LinkPreviewDiskCacheTest : public ::testing::Test {
protected:
    TestKit::TemporaryFolder folder;
    LinkPreviewDiskCache cache{folder.filePath("previews/inner"), fourteenDays};
    // Dates count seconds since a reference date; tests add offsets to secondsSinceReferenceDate
    // to step around the age limit.
    const Support::Date now{800000000.0};
    const QString key = LinkPreviewDiskCache::cacheKey(QUrl("https://example.com/a"));
};

} // namespace

TEST_F(LinkPreviewDiskCacheTest, KeysAreTheDigestOfTheLinkText)
{
    EXPECT_EQ(LinkPreviewDiskCache::cacheKey(QUrl("https://example.com/")), "0f115db062b7c0dd030b16878c99dea5");
    EXPECT_EQ(key.size(), 32);
    EXPECT_NE(LinkPreviewDiskCache::cacheKey(QUrl("https://example.com")), LinkPreviewDiskCache::cacheKey(QUrl("https://example.com/")));
}

TEST_F(LinkPreviewDiskCacheTest, EntriesRoundTripWhileFresh)
{
    const LinkPreview remote{QUrl("https://example.com/a"), QString("A title"), "example.com", QUrl("https://img.example/p.jpg"), true};
    cache.save(remote, key, now);
    EXPECT_EQ(cache.preview(key, now), remote);
    const QJsonObject stored = entryOn(folder, "previews/inner/" + key);
    EXPECT_EQ(stored.value("remoteImageURL").toString(), "https://img.example/p.jpg");
    // A remote picture is stored only as remoteImageURL; imageFile appears only when the picture
    // is a local file.
    EXPECT_FALSE(stored.contains("imageFile"));

    // An entry is served while now − savedAt < fourteenDays: fourteen days minus one second still
    // reads, and exactly fourteen days does not.
    EXPECT_EQ(cache.preview(key, Support::Date{now.secondsSinceReferenceDate + fourteenDays - 1}), remote);
    EXPECT_EQ(cache.preview(key, Support::Date{now.secondsSinceReferenceDate + fourteenDays}), std::nullopt);
    // A save time after now (the clock moved back 50 s) is still served, not rejected.
    EXPECT_EQ(cache.preview(key, Support::Date{now.secondsSinceReferenceDate - 50}), remote) << "saved in the future";

    const LinkPreview untitled{QUrl("https://example.com/a"), std::nullopt, "example.com", std::nullopt, false};
    cache.save(untitled, key, now);
    // Saving again under the same key replaces the entry, and an absent title is left out of the
    // JSON rather than written as null.
    EXPECT_FALSE(entryOn(folder, "previews/inner/" + key).contains("title"));
    EXPECT_EQ(cache.preview(key, now), untitled);
}

TEST_F(LinkPreviewDiskCacheTest, PicturesAreStoredSmallBesideTheirEntry)
{
    // A 4000×1000 JPEG with limit 720 is scaled so its longer side is 720, keeping the 4:1 ratio:
    // 720×180, saved as <key>.jpg in the cache folder.
    const std::optional<QUrl> stored = cache.storeImage(MediaFixtures::jpeg(4000, 1000), key, 720);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->toLocalFile(), folder.filePath("previews/inner/" + key + ".jpg"));
    EXPECT_EQ(QImageReader(stored->toLocalFile()).size(), QSize(720, 180));
    // The same key with a PNG gives <key>.png, so the file extension follows the stored format.
    const std::optional<QUrl> alpha = cache.storeImage(MediaFixtures::png(30, 20), key, 720);
    ASSERT_TRUE(alpha);
    EXPECT_TRUE(alpha->toLocalFile().endsWith(key + ".png")) << "an alpha channel, even an opaque one, keeps PNG";
    EXPECT_EQ(QImageReader(alpha->toLocalFile()).size(), QSize(30, 20)) << "small pictures are not enlarged";
    // Bytes that are not a decodable raster picture, SVG included, give nullopt.
    EXPECT_EQ(cache.storeImage("not a picture", key, 720), std::nullopt);
    EXPECT_EQ(cache.storeImage("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"9\" height=\"9\"/>", key, 720), std::nullopt);

    const LinkPreview local{QUrl("https://example.com/a"), QString("T"), "example.com", stored, false};
    cache.save(local, key, now);
    // The entry stores only the picture's file name, relative to the cache folder, not its full
    // path.
    EXPECT_EQ(entryOn(folder, "previews/inner/" + key).value("imageFile").toString(), key + ".jpg");
    EXPECT_EQ(cache.preview(key, now), local);
    QFile::remove(stored->toLocalFile());
    EXPECT_EQ(cache.preview(key, now), std::nullopt) << "an entry whose picture is gone counts as missing";
}

TEST_F(LinkPreviewDiskCacheTest, PictureNamesOtherThanAPlainFileNameAreRefused)
{
    TestKit::TemporaryFolder flat;
    const LinkPreviewDiskCache cacheHere{flat.path(), fourteenDays};
    QFile outside(flat.filePath("x"));
    outside.open(QIODevice::WriteOnly);
    outside.write("secret");
    outside.close();
    QDir(flat.path()).mkdir("sub");
    const QString subKey = "0123456789abcdef0123456789abcdef";
    // Every one of these names points outside the folder, at nothing, or at something other than a
    // plain file: parent paths, an absolute path, the empty name, the absolute path of a real file
    // in the folder, and a subfolder. Each must make the whole entry read as nullopt, even though
    // x exists.
    for (const QString& name : {QString("../x"), QString("/etc/passwd"), QString("sub/../x"), QString(".."), QString(""),
                                flat.filePath("x"), QString("sub")}) {
        writeEntry(flat, subKey, QJsonObject{{"url", "https://example.com/a"}, {"siteName", "example.com"}, {"isVideo", false},
                                             {"savedAt", now.secondsSinceReferenceDate}, {"imageFile", name}});
        EXPECT_EQ(cacheHere.preview(subKey, now), std::nullopt) << name.toStdString();
    }
    writeEntry(flat, subKey, QJsonObject{{"url", "https://example.com/a"}, {"siteName", "example.com"}, {"isVideo", false},
                                         {"savedAt", now.secondsSinceReferenceDate}, {"imageFile", "x"}});
    // Only a plain name of an existing file is resolved against the cache folder.
    EXPECT_EQ(cacheHere.preview(subKey, now)->imageURL, QUrl::fromLocalFile(flat.filePath("x"))) << "a plain name is taken";
}

TEST_F(LinkPreviewDiskCacheTest, BrokenEntriesReadAsNone)
{
    TestKit::TemporaryFolder flat;
    const LinkPreviewDiskCache cacheHere{flat.path(), fourteenDays};
    const QJsonObject whole{{"url", "https://example.com/a"}, {"siteName", "s"}, {"isVideo", true}, {"savedAt", now.secondsSinceReferenceDate}};
    // Removing each required field in turn shows that url, siteName, isVideo and savedAt must all
    // be present; title is optional but must be a string when present.
    for (const char* missing : {"url", "siteName", "isVideo", "savedAt"}) {
        QJsonObject entry = whole;
        entry.remove(missing);
        writeEntry(flat, key, entry);
        EXPECT_EQ(cacheHere.preview(key, now), std::nullopt) << missing;
    }
    QJsonObject wrongType = whole;
    wrongType.insert("title", 5);
    writeEntry(flat, key, wrongType);
    EXPECT_EQ(cacheHere.preview(key, now), std::nullopt);
    QFile garbage(flat.filePath(key + ".json"));
    garbage.open(QIODevice::WriteOnly);
    // Truncated JSON, which must also read as no entry.
    garbage.write("{\"url\": ");
    garbage.close();
    EXPECT_EQ(cacheHere.preview(key, now), std::nullopt);
    // A key with no file on disk.
    EXPECT_EQ(cacheHere.preview("ffffffffffffffffffffffffffffffff", now), std::nullopt);
}
