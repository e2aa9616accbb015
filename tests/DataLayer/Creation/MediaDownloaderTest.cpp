/*
 * Tests the downloader, which fetches a URL into the given temporary folder under a fresh UUID
 * name that keeps the URL's extension. A 2xx status is stored. Other statuses raise an APIError
 * naming the file, and transport failures raise the transport error itself. In every failure case
 * nothing is left in the folder, so partial data never survives.
 */
#include "DataLayer/Creation/MediaDownloader.h"

#include "DataLayer/Api/APIError.h"
#include "Support/Ids.h"
#include "Support/Kit/LoopbackServer.h"
#include "Support/Kit/RunSync.h"
#include "Support/Kit/TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using DataLayer::APIError;
using DataLayer::MediaDownloader;
using TestKit::runSync;

namespace {

class MediaDownloaderTest : public ::testing::Test {
protected:
    TestKit::TemporaryFolder folder;
    TestKit::LoopbackServer server;
    QString temporary = folder.filePath(QStringLiteral("tmp"));
    // The temporary folder is not created in advance, so tests can check whether it gets created.
    MediaDownloader downloader{std::make_shared<Platform::NetworkHttp>(), temporary};
};

TEST_F(MediaDownloaderTest, WritesANewFileNamedByAUUID)
{
    server.script("GET", "/m/abc.gif", TestKit::ServedAnswer{200, {}, "GIF89a"});
    // 299 is still a success status. The URL has no extension, so the suffix falls back to jpg.
    server.script("GET", "/m/picture", TestKit::ServedAnswer{299, {}, "bytes"});

    const QUrl first = runSync(downloader.download(server.url("/m/abc.gif")));
    const QUrl second = runSync(downloader.download(server.url("/m/abc.gif")));
    // Each download gets its own file even for the same URL.
    EXPECT_NE(first, second);
    for (const QUrl& url : {first, second}) {
        const QFileInfo file(url.toLocalFile());
        EXPECT_EQ(file.absolutePath(), QFileInfo(temporary).absoluteFilePath());
        EXPECT_TRUE(Support::Ids::parse(file.completeBaseName()));
        EXPECT_EQ(file.suffix(), QStringLiteral("gif"));
        QFile content(file.filePath());
        ASSERT_TRUE(content.open(QIODevice::ReadOnly));
        EXPECT_EQ(content.readAll(), QByteArray("GIF89a"));
    }
    EXPECT_EQ(QFileInfo(runSync(downloader.download(server.url("/m/picture"))).toLocalFile()).suffix(), QStringLiteral("jpg"));
}

TEST_F(MediaDownloaderTest, StatusesOutsideSuccessFail)
{
    for (const int status : {300, 404, 500}) {
        server.script("GET", "/m/abc.mp4", TestKit::ServedAnswer{status, {}, "no"});
        try {
            runSync(downloader.download(server.url("/m/abc.mp4")));
            ADD_FAILURE() << "status " << status << " was accepted";
        } catch (const APIError& error) {
            // The message names the last path component of the URL.
            EXPECT_EQ(error, APIError::server(status, QStringLiteral("Couldn't download abc.mp4")));
            EXPECT_EQ(error.serverReason(), QStringLiteral("Couldn't download abc.mp4"));
        }
    }
    // A refused status never creates the temporary folder.
    EXPECT_FALSE(QFileInfo::exists(temporary));
}

TEST_F(MediaDownloaderTest, AnswersThatAreNotWholeLeaveNoFile)
{
    TestKit::ServedAnswer undecodable{200, {{"Content-Encoding", "gzip"}}, "hello"};
    server.script("GET", "/m/broken.mp4", undecodable);
    server.script("GET", "/m/cut.mp4", TestKit::ServedAnswer{.dropConnection = true});
    server.script("GET", "/m/huge.mp4", TestKit::ServedAnswer{.generatedBytes = MediaDownloader::maximumBytes + 1});
    const struct {
        const char* path;
        int code;
    } cases[] = {
        {"/m/broken.mp4", Platform::TransportError::cannotDecodeContentData},
        {"/m/cut.mp4", Platform::TransportError::networkConnectionLost},
        {"/m/huge.mp4", Platform::TransportError::dataLengthExceedsMaximum},
    };
    for (const auto& c : cases) {
        try {
            runSync(downloader.download(server.url(c.path)));
            ADD_FAILURE() << c.path << " was stored";
        } catch (const Platform::TransportError& error) {
            EXPECT_EQ(error.code(), c.code) << c.path;
        }
    }
    // Hidden files are counted too, so an unfinished partial file would also fail this check.
    EXPECT_TRUE(QDir(temporary).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(MediaDownloaderTest, LargeMediaStreamToTheFile)
{
    // 8 MiB sent chunked must arrive whole, in exactly one file.
    constexpr qint64 size = 8 << 20;
    server.script("GET", "/m/long.mp4", TestKit::ServedAnswer{.generatedBytes = size, .chunked = true});
    const QString file = runSync(downloader.download(server.url("/m/long.mp4"))).toLocalFile();
    EXPECT_EQ(QFileInfo(file).size(), size);
    EXPECT_EQ(QDir(temporary).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

} // namespace
