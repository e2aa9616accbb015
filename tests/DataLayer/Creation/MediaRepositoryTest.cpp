/*
 * Checks how MediaRepositoryImpl turns a meme background into prepared media. Template pictures
 * are downloaded from a loopback HTTP server into a cache folder under names from cacheFileName,
 * while photos and videos are read from a local assets folder and used in place. Each fixture gets
 * a fresh temporary folder, so cache contents and server request counts start from zero. The tests
 * pin which answers get cached, which errors come out of prepare, and the pixel size reported
 * after EXIF or display-matrix rotation.
 */
#include "DataLayer/Creation/MediaRepositoryImpl.h"

#include "DataLayer/Api/APIError.h"
#include "DataLayer/Creation/MediaFixtures.h"
#include "Platform/Paths.h"
#include "Support/Kit/LoopbackServer.h"
#include "Support/Kit/RunSync.h"
#include "Support/Kit/TemporaryFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using DataLayer::APIError;
using DataLayer::MediaRepositoryImpl;
using Domain::MemeBackground;
using Domain::PixelSize;
using Domain::PreparedMedia;
using TestKit::runSync;

namespace {

// Builds a library template in which only the address varies. The same address is passed for both
// URL fields, so a test can point a background at any served path.
Domain::Template templateAt(const QUrl& url)
{
    return Domain::Template{Domain::Template::Source::library(1), QStringLiteral("t"), url, url, std::nullopt, false, 0,
                            std::nullopt, {}, {}, false, std::nullopt, false};
}

void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Opening for writing creates or truncates the file. A failed open stops the calling test here
    // instead of leaving a missing fixture.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The failure `prepare` ends with, as text; empty when it succeeds.
QString failureOf(MediaRepositoryImpl& media, const MemeBackground& background, const QUrl& assets)
{
    // APIError is caught before Support::Error, so its description, not a generic message, is the
    // text the tests compare.
    try {
        runSync(media.prepare(background, assets));
        return {};
    } catch (const APIError& error) {
        return error.description();
    } catch (const Support::Error& error) {
        return error.message();
    }
}

class MediaRepositoryTest : public ::testing::Test {
protected:
    TestKit::TemporaryFolder folder;
    TestKit::LoopbackServer server;
    // The cache folder lies two levels inside the temporary folder and is not created by the
    // fixture, so prepare has to make it on first use.
    QString cache = folder.filePath(QStringLiteral("Caches/TemplateMedia"));
    QString assetsPath = folder.filePath(QStringLiteral("assets"));
    // The trailing slash makes the URL name the folder itself rather than a file called assets.
    QUrl assets = QUrl::fromLocalFile(assetsPath + u'/');
    MediaRepositoryImpl media{cache, std::make_shared<Platform::NetworkHttp>()};

    void SetUp() override { QDir().mkpath(assetsPath); }
    // Hidden files are listed too, so a leftover temporary download would make the empty-cache
    // checks fail.
    QStringList cached() const { return QDir(cache).entryList(QDir::Files | QDir::Hidden); }
};

TEST(MediaCacheNameTest, DigestOfTheAddressAndItsExtension)
{
    const auto digest = [](const char* url) {
        return QString::fromLatin1(QCryptographicHash::hash(QByteArray(url), QCryptographicHash::Sha256).toHex());
    };
    struct Case {
        const char* url;
        const char* extension;
    };
    // The extension comes from the last path segment and is lowercased ("42.JPG" gives "jpg"). It
    // is "img" when the segment has no dot, when the dot is only in a folder name ("t.d/42"), when
    // the suffix holds percent-encoded characters, or when it is eleven letters long. The query
    // never affects the extension.
    for (const Case& c : {Case{"https://media.example/t/42.JPG", "jpg"}, Case{"https://media.example/t/42", "img"},
                          Case{"https://media.example/t.d/42", "img"}, Case{"https://media.example/a.gif?size=2", "gif"},
                          Case{"https://media.example/a.%2E%2E%2Fetc", "img"}, Case{"https://media.example/a.abcdefghijk", "img"},
                          Case{"https://media.example/a.mp4", "mp4"}}) {
        const QUrl url(QString::fromLatin1(c.url));
        // The digest covers the whole encoded URL, query included, which is why the v=1 and v=2
        // addresses below get different names.
        EXPECT_EQ(MediaRepositoryImpl::cacheFileName(url),
                  digest(url.toEncoded().constData()) + u'.' + QString::fromLatin1(c.extension))
            << c.url;
    }
    EXPECT_NE(MediaRepositoryImpl::cacheFileName(QUrl("https://media.example/a.png?v=1")),
              MediaRepositoryImpl::cacheFileName(QUrl("https://media.example/a.png?v=2")));
}

TEST_F(MediaRepositoryTest, TemplatePictureIsFetchedOnce)
{
    server.script("GET", "/t/a.png", TestKit::ServedAnswer{200, {{"Content-Type", "image/png"}}, MediaFixtures::png(30, 20)});
    const auto background = MemeBackground::fromTemplate(templateAt(server.url("/t/a.png")));

    const PreparedMedia first = runSync(media.prepare(background, assets));
    const QString file = cache + u'/' + MediaRepositoryImpl::cacheFileName(server.url("/t/a.png"));
    EXPECT_EQ(first, (PreparedMedia{PreparedMedia::Kind::still, QUrl::fromLocalFile(file), PixelSize{30, 20}}));

    // The second call is answered from the cache, so the server still counts a single request.
    EXPECT_EQ(runSync(media.prepare(background, assets)), first);
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(MediaRepositoryTest, FailedFetchesLeaveNothingCached)
{
    server.script("GET", "/t/gone.jpg", TestKit::ServedAnswer{404, {}, "not found"});
    server.script("GET", "/t/portal.jpg", TestKit::ServedAnswer{200, {{"Content-Type", "text/html"}}, "<html>Sign in to the Wi-Fi</html>"});
    const auto gone = MemeBackground::fromTemplate(templateAt(server.url("/t/gone.jpg")));
    const auto portal = MemeBackground::fromTemplate(templateAt(server.url("/t/portal.jpg")));

    try {
        runSync(media.prepare(gone, assets));
        ADD_FAILURE() << "a 404 was accepted";
    } catch (const APIError& error) {
        // A 404 surfaces as that HTTP error, not as an unreadable picture.
        EXPECT_EQ(error, APIError::http(404));
    }
    // A 200 answer carrying HTML is rejected after download. The message names the cache file it
    // would have become.
    EXPECT_EQ(failureOf(media, portal, assets),
              QStringLiteral("Unreadable picture: ") + MediaRepositoryImpl::cacheFileName(server.url("/t/portal.jpg")));
    EXPECT_TRUE(cached().isEmpty());

    // Nothing was kept, so the next attempt asks again.
    server.script("GET", "/t/portal.jpg", TestKit::ServedAnswer{200, {}, MediaFixtures::jpeg(8, 6)});
    // This answer has no Content-Type, yet it is accepted: the bytes themselves decide.
    EXPECT_EQ(runSync(media.prepare(portal, assets)).pixelSize, (PixelSize{8, 6}));
    // Three requests in all: the 404, the rejected portal page, and this retry.
    EXPECT_EQ(server.requests().size(), 3);
}

TEST_F(MediaRepositoryTest, AnswersThatAreNotWholeAreNeverCached)
{
    // A picture whose compressed body fails its check at the very end: every byte of it arrives first.
    QByteArray damaged = qCompress(MediaFixtures::gif(3)).mid(4);
    damaged.chop(4);
    damaged.append("\x01\x02\x03\x04");
    server.script("GET", "/t/damaged.gif",
                  TestKit::ServedAnswer{200, {{"Content-Type", "image/gif"}, {"Content-Encoding", "deflate"}}, damaged});
    server.script("GET", "/t/cut.gif", TestKit::ServedAnswer{.dropConnection = true});
    // One byte over maximumTemplateBytes is enough to stop the download.
    server.script("GET", "/t/huge.gif",
                  TestKit::ServedAnswer{.generatedBytes = MediaRepositoryImpl::maximumTemplateBytes + 1});
    const struct {
        const char* path;
        int code;
    } cases[] = {
        {"/t/damaged.gif", Platform::TransportError::cannotDecodeContentData},
        {"/t/cut.gif", Platform::TransportError::networkConnectionLost},
        {"/t/huge.gif", Platform::TransportError::dataLengthExceedsMaximum},
    };
    for (const auto& c : cases) {
        try {
            runSync(media.prepare(MemeBackground::fromTemplate(templateAt(server.url(c.path))), assets));
            ADD_FAILURE() << c.path << " was prepared";
        } catch (const Platform::TransportError& error) {
            // Transport failures pass through prepare unchanged and keep their platform error
            // code.
            EXPECT_EQ(error.code(), c.code) << c.path;
        }
    }
    EXPECT_TRUE(cached().isEmpty());
}

TEST_F(MediaRepositoryTest, PhotosAreMeasuredAsShown)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        PreparedMedia::Kind kind;
        PixelSize size;
    };
    // EXIF orientations 6 and 5 swap width and height (4000×3000 is reported as 3000×4000), while
    // 3 keeps them. A two-frame GIF is animated and a one-frame GIF is still. A PNG saved under a
    // .jpg name is still measured as 7×5, so content, not name, decides.
    const QList<Case> cases{
        {"turned.jpg", MediaFixtures::jpeg(4000, 3000, 6), PreparedMedia::Kind::still, {3000, 4000}},
        {"upside-down.jpg", MediaFixtures::jpeg(40, 30, 3), PreparedMedia::Kind::still, {40, 30}},
        {"mirrored-turn.jpg", MediaFixtures::jpeg(40, 30, 5), PreparedMedia::Kind::still, {30, 40}},
        {"moving.gif", MediaFixtures::gif(2), PreparedMedia::Kind::animated, {1, 1}},
        {"still.gif", MediaFixtures::gif(1), PreparedMedia::Kind::still, {1, 1}},
        {"named-wrong.jpg", MediaFixtures::png(7, 5), PreparedMedia::Kind::still, {7, 5}},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        write(assetsPath + u'/' + name, c.bytes);
        const PreparedMedia prepared = runSync(media.prepare(MemeBackground::photo(name), assets));
        // Photos are used in place: the prepared URL points into the assets folder, not into the
        // cache.
        EXPECT_EQ(prepared, (PreparedMedia{c.kind, QUrl::fromLocalFile(assetsPath + u'/' + name), c.size})) << c.name;
    }

    write(folder.filePath(QStringLiteral("outside.jpg")), MediaFixtures::jpeg(8, 8));
    // A missing name and a name climbing out of the assets folder both fail, even though
    // outside.jpg exists one level up.
    for (const char* name : {"missing.jpg", "../outside.jpg"})
        EXPECT_EQ(failureOf(media, MemeBackground::photo(QString::fromLatin1(name)), assets),
                  QStringLiteral("Unreadable picture: ") + QString::fromLatin1(name));
}

TEST_F(MediaRepositoryTest, VideosAreMeasuredUpright)
{
    ASSERT_TRUE(MediaFixtures::writeVideo(assetsPath + QStringLiteral("/upright.mov"), 64, 48, 90));
    ASSERT_TRUE(MediaFixtures::writeVideo(assetsPath + QStringLiteral("/flat.mp4"), 64, 48, 0));
    ASSERT_TRUE(MediaFixtures::writeSoundOnly(assetsPath + QStringLiteral("/sound.m4a")));
    write(assetsPath + QStringLiteral("/notes.mov"), "not a movie");

    // A 90° display matrix turns the 64×48 movie into 48×64. With 0° the size is kept.
    EXPECT_EQ(runSync(media.prepare(MemeBackground::video(QStringLiteral("upright.mov")), assets)),
              (PreparedMedia{PreparedMedia::Kind::video, QUrl::fromLocalFile(assetsPath + QStringLiteral("/upright.mov")), PixelSize{48, 64}}));
    EXPECT_EQ(runSync(media.prepare(MemeBackground::video(QStringLiteral("flat.mp4")), assets)).pixelSize, (PixelSize{64, 48}));

    try {
        runSync(media.prepare(MemeBackground::video(QStringLiteral("sound.m4a")), assets));
        ADD_FAILURE() << "a sound was taken for a video";
    } catch (const APIError& error) {
        // A container with sound but no video track is a decoding error that names the file.
        EXPECT_EQ(error, APIError::decoding(QStringLiteral("No video in sound.m4a")));
    }
    // Plain text under a movie name, a missing file and a name leaving the assets folder each
    // throw MediaLoadingError.
    for (const char* name : {"notes.mov", "missing.mov", "../upright.mov"})
        EXPECT_THROW(runSync(media.prepare(MemeBackground::video(QString::fromLatin1(name)), assets)), DataLayer::MediaLoadingError) << name;
}

TEST_F(MediaRepositoryTest, DefaultCacheLiesInCaches)
{
    const auto paths = Platform::Paths::inside(folder.filePath(QStringLiteral("home")));
    const auto repository = MediaRepositoryImpl::makeDefault(paths, std::make_shared<Platform::NetworkHttp>());
    // makeDefault puts the cache under the platform caches folder and creates that folder.
    // TemplateMedia itself is left to be made later.
    EXPECT_EQ(repository->cacheDirectory(), paths.caches() + QStringLiteral("/TemplateMedia"));
    EXPECT_TRUE(QFileInfo(paths.caches()).isDir());
    EXPECT_FALSE(QFileInfo::exists(repository->cacheDirectory()));
}

} // namespace
