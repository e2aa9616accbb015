#include "DataLayer/Creation/MediaDownloader.h"

#include "DataLayer/Api/APIError.h"
#include "Support/Ids.h"
#include "Support/Kit/LoopbackServer.h"
#include "Support/Kit/RunSync.h"
#include "Support/Kit/TemporaryFolder.h"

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
    MediaDownloader downloader{std::make_shared<Platform::NetworkHttp>(), temporary};
};

TEST_F(MediaDownloaderTest, WritesANewFileNamedByAUUID)
{
    server.script("GET", "/m/abc.gif", TestKit::ServedAnswer{200, {}, "GIF89a"});
    server.script("GET", "/m/picture", TestKit::ServedAnswer{299, {}, "bytes"});

    const QUrl first = runSync(downloader.download(server.url("/m/abc.gif")));
    const QUrl second = runSync(downloader.download(server.url("/m/abc.gif")));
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
            EXPECT_EQ(error, APIError::server(status, QStringLiteral("Couldn't download abc.mp4")));
            EXPECT_EQ(error.serverReason(), QStringLiteral("Couldn't download abc.mp4"));
        }
    }
    EXPECT_FALSE(QFileInfo::exists(temporary));
}

} // namespace
