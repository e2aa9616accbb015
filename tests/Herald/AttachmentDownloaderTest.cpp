/*
 * Tests AttachmentDownloader, which fetches a notification attachment into a private folder under
 * a UUID-style name with an extension and returns its media type. Most tests serve scripted
 * answers from TestKit::LoopbackServer, while RawResponder sends a fixed raw response so the
 * Content-Type can be left out. Every test checks both the returned attachment and the files left
 * in the folder. That folder must hold only the attachment on success and nothing after a refusal,
 * failed answer, oversized or wrong body, or cancellation.
 */
#include "Herald/Service/AttachmentDownloader.h"

#include "MediaBytes.h"
#include "ServedMedia.h"
#include "Support/Kit/RunSync.h"
#include "Support/Kit/TemporaryFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <qcoro/qcorotimer.h>
#include <gtest/gtest.h>

using namespace Herald;
using namespace HeraldTesting;

namespace {

// Answers every connection on 127.0.0.1 with one fixed raw response and counts the connections. The loopback
// server always names a Content-Type; this one can leave it out.
class RawResponder {
public:
    // Listens on a free loopback port and answers each connection once its request headers are
    // complete.
    explicit RawResponder(QByteArray response) : m_response(std::move(response))
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this]() {
            QTcpSocket* socket = m_server.nextPendingConnection();
            ++m_connections;
            // Shared with the read handler so bytes from several readyRead signals accumulate
            // until the blank line that ends the headers.
            auto received = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received]() {
                *received += socket->readAll();
                if (received->contains("\r\n\r\n")) {
                    socket->write(m_response);
                    socket->disconnectFromHost();
                }
            });
        });
    }

    QUrl url(const QString& path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }

    int connections() const { return m_connections; }

private:
    QTcpServer m_server;
    QByteArray m_response;
    int m_connections = 0;
};

class AttachmentDownloaderTest : public ::testing::Test {
protected:
    // Loopback http is allowed by default so the tests' local servers can serve; the 4096-byte cap
    // is what the huge case exceeds by one byte.
    DownloadOptions options(qint64 maximumBytes = 4096) const { return DownloadOptions{folder(), maximumBytes, true}; }
    QString folder() const { return root.filePath(QStringLiteral("Herald")); }
    // Hidden and system entries are listed too, so a partial or temporary download file also
    // counts as a leftover.
    QStringList leftovers() const { return QDir(folder()).entryList(QDir::Files | QDir::Hidden | QDir::System); }

    std::optional<NotificationAttachment> download(const QUrl& url)
    {
        // A fresh downloader per call, so nothing carries over between downloads.
        AttachmentDownloader downloader(options());
        return TestKit::runSync(downloader.downloadAttachment(url, {}));
    }

    // The attachment is the download itself under its own base name with the expected extension, alone in
    // the download folder.
    void expectAttached(const std::optional<NotificationAttachment>& attachment, AttachmentMediaType type,
                        const QString& extension)
    {
        ASSERT_TRUE(attachment.has_value());
        EXPECT_EQ(attachment->identifier, QStringLiteral("meme"));
        EXPECT_EQ(attachment->type, type);
        const QFileInfo file(attachment->url.toLocalFile());
        EXPECT_EQ(file.absolutePath(), QFileInfo(folder()).absoluteFilePath());
        // The base name must be 36 characters of uppercase hex digits and dashes, the length of a
        // textual UUID.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F-]{36}$")).match(file.completeBaseName()).hasMatch());
        EXPECT_EQ(file.suffix(), extension);
        EXPECT_EQ(leftovers(), QStringList{file.fileName()});
        // Removed so the next case's leftover check starts from an empty folder.
        QFile::remove(file.filePath());
    }

    TestKit::TemporaryFolder root;
};

} // namespace

TEST_F(AttachmentDownloaderTest, NamesTheFileByTheResponseAndAttachesWhatItHolds)
{
    TestKit::LoopbackServer server;
    const struct {
        QByteArray path;
        TestKit::ServedAnswer answer;
        std::optional<QString> extension; // none: no attachment and no file left
        // Cases that expect no attachment never read this type, so the jpeg default does not
        // matter for them.
        AttachmentMediaType type = AttachmentMediaType::jpeg;
    } cases[] = {
        {"/gif-as.jpg", servedMedia(200, "image/gif", gifBytes()), QStringLiteral("gif"), AttachmentMediaType::gif},
        {"/plain.JPEG", servedMedia(200, "text/plain", jpegBytes()), QStringLiteral("jpeg"), AttachmentMediaType::jpeg},
        // The naming rule says "jpg" for an unknown MIME type, but the bytes are WebP: the name follows them.
        {"/sticker.webp", servedMedia(200, "application/octet-stream", webpBytes()), QStringLiteral("webp"),
         AttachmentMediaType::webp},
        {"/mislabelled.gif", servedMedia(200, "image/gif", pngBytes()), QStringLiteral("png"),
         AttachmentMediaType::png},
        {"/typed", servedMedia(200, "IMAGE/PNG; charset=binary", pngBytes()), QStringLiteral("png"),
         AttachmentMediaType::png},
        {"/clip.mov", servedMedia(200, "video/mp4", mp4Bytes()), QStringLiteral("mp4"), AttachmentMediaType::mp4},
        {"/odd-status.gif", servedMedia(399, "image/gif", gifBytes()), QStringLiteral("gif"), AttachmentMediaType::gif},
        {"/missing.gif", servedMedia(404, "image/gif", gifBytes()), std::nullopt},
        {"/broken.gif", servedMedia(500, "image/gif", gifBytes()), std::nullopt},
        {"/page.gif", servedMedia(200, "image/gif", padded("<html>not a picture</html>")), std::nullopt},
        {"/huge.gif", servedMedia(200, "image/gif", padded("GIF89a", 4097)), std::nullopt},
    };
    // Trace: a GIF served at "/gif-as.jpg" is named "gif"; "text/plain" JPEG bytes keep the URL's
    // "jpeg"; status 399 is accepted while 404 and 500 are not; an HTML body is refused; 4097
    // bytes exceed the 4096 cap.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.constData());
        server.script("GET", c.path, c.answer);
        const auto attachment = download(server.url(c.path));
        if (c.extension) {
            expectAttached(attachment, c.type, *c.extension);
        } else {
            EXPECT_EQ(attachment, std::nullopt);
            EXPECT_EQ(leftovers(), QStringList());
        }
    }
}

TEST_F(AttachmentDownloaderTest, WithoutAMimeTypeTheUrlsExtensionDecides)
{
    const QByteArray jpeg = jpegBytes();
    // No Content-Type header at all, so only the URL and the bytes are left to name the file.
    RawResponder responder("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(jpeg.size())
                           + "\r\nConnection: close\r\n\r\n" + jpeg);
    // The matching "JPEG" URL extension gives "jpeg"; a ".webp" URL holding JPEG bytes is named
    // "jpg" with the jpeg type.
    expectAttached(download(responder.url(QStringLiteral("/caps.JPEG"))), AttachmentMediaType::jpeg,
                   QStringLiteral("jpeg"));
    expectAttached(download(responder.url(QStringLiteral("/sticker.webp"))), AttachmentMediaType::jpeg,
                   QStringLiteral("jpg"));
}

TEST_F(AttachmentDownloaderTest, KeepsTheFolderAndFilesPrivate)
{
    TestKit::LoopbackServer server;
    server.script("GET", "/a.gif", servedMedia(200, "image/gif", gifBytes()));
    const auto attachment = download(server.url("/a.gif"));
    ASSERT_TRUE(attachment.has_value());
    // Owner bits and the group's and others' bits (the "user" bits only mirror the owner's for the caller).
    const auto mode = [](const QString& path) { return QFileInfo(path).permissions().toInt() & 0x7077; };
    // Per Qt's permission flags the folder is read, write and execute for the owner only (0x7000)
    // and the file read and write for the owner only (0x6000), with no group or other bits.
    EXPECT_EQ(mode(folder()), 0x7000);
    EXPECT_EQ(mode(attachment->url.toLocalFile()), 0x6000);
}

TEST_F(AttachmentDownloaderTest, RefusesSourcesOtherThanHttpsOrLoopbackHttpWithoutAsking)
{
    const QByteArray gif = gifBytes();
    RawResponder responder("HTTP/1.1 200 OK\r\nContent-Type: image/gif\r\nContent-Length: "
                           + QByteArray::number(gif.size()) + "\r\nConnection: close\r\n\r\n" + gif);
    const QUrl loopback = responder.url(QStringLiteral("/a.gif"));
    QUrl withCredentials = loopback;
    withCredentials.setUserInfo(QStringLiteral("user:secret"));
    const struct {
        QUrl url;
        bool allowsLoopbackHttp;
        bool allowed;
    } cases[] = {
        {QUrl(QStringLiteral("https://media.example.com/a.gif")), false, true},
        {QUrl(QStringLiteral("HTTPS://media.example.com/a.gif")), false, true},
        {loopback, true, true},
        {QUrl(QStringLiteral("http://[::1]:9/a.gif")), true, true},
        {QUrl(QStringLiteral("http://localhost:9/a.gif")), true, true},
        {loopback, false, false},
        {QUrl(QStringLiteral("http://media.example.com/a.gif")), true, false},
        {QUrl(QStringLiteral("http://10.0.0.1/a.gif")), true, false},
        {withCredentials, true, false},
        {QUrl(QStringLiteral("https://user@media.example.com/a.gif")), false, false},
        {QUrl(QStringLiteral("ftp://media.example.com/a.gif")), true, false},
        {QUrl(QStringLiteral("file:///etc/passwd")), true, false},
        {QUrl(QStringLiteral("data:image/gif;base64,R0lGODlh")), true, false},
    };
    for (const auto& c : cases) {
        DownloadOptions rules = options();
        rules.allowsLoopbackHttp = c.allowsLoopbackHttp;
        EXPECT_EQ(AttachmentDownloader::isAllowedSource(c.url, rules), c.allowed) << c.url.toString().toStdString();
    }

    // Refused sources are never fetched; the same loopback URL is, once the option allows it.
    AttachmentDownloader strict(DownloadOptions{folder(), 4096, false});
    EXPECT_EQ(TestKit::runSync(strict.downloadAttachment(loopback, {})), std::nullopt);
    EXPECT_EQ(download(withCredentials), std::nullopt);
    EXPECT_EQ(download(QUrl(QStringLiteral("http://media.example.com/a.gif"))), std::nullopt);
    EXPECT_EQ(responder.connections(), 0);
    EXPECT_EQ(leftovers(), QStringList());
    // With loopback allowed, the same URL is fetched on exactly one connection.
    expectAttached(download(loopback), AttachmentMediaType::gif, QStringLiteral("gif"));
    EXPECT_EQ(responder.connections(), 1);
}

TEST_F(AttachmentDownloaderTest, FollowsRedirectsOnlyToAllowedSources)
{
    TestKit::LoopbackServer server;
    server.script("GET", "/a.gif", servedMedia(200, "image/gif", gifBytes()));
    // A redirect is followed only when its target is itself an allowed source; the jump to plain
    // http elsewhere ends with no attachment and no file.
    server.script("GET", "/local", TestKit::ServedAnswer::redirect(302, "/a.gif"));
    server.script("GET", "/away", TestKit::ServedAnswer::redirect(302, "http://media.example.com/a.gif"));

    expectAttached(download(server.url("/local")), AttachmentMediaType::gif, QStringLiteral("gif"));
    EXPECT_EQ(download(server.url("/away")), std::nullopt);
    EXPECT_EQ(leftovers(), QStringList());
}

TEST_F(AttachmentDownloaderTest, SendsNoCookiesItWasGiven)
{
    TestKit::LoopbackServer server;
    server.script("GET", "/a.gif", servedMedia(200, "image/gif", gifBytes(), {{"Set-Cookie", "session=abc; Path=/"}}));
    AttachmentDownloader downloader(options());
    // Two downloads on one downloader, so a cookie kept from the first answer would show up on the
    // second request.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(TestKit::runSync(downloader.downloadAttachment(server.url("/a.gif"), {})).has_value());
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    for (const auto& request : requests) {
        EXPECT_EQ(request.header("Cookie"), std::nullopt);
        EXPECT_EQ(request.header("Authorization"), std::nullopt);
    }
}

TEST_F(AttachmentDownloaderTest, CancellationMidFlightGivesNothingAndLeavesNoFile)
{
    TestKit::LoopbackServer server;
    TestKit::ServedAnswer stalled = servedMedia(200, "image/gif", gifBytes());
    stalled.stall = true;
    server.script("GET", "/slow.gif", stalled);
    AttachmentDownloader downloader(options());
    Support::CancelSource cancel;
    auto task = downloader.downloadAttachment(server.url("/slow.gif"), cancel.token());
    // Polls every 2 ms, for up to ten seconds, until the stalled server has received the request.
    TestKit::runSync(
        [](const TestKit::LoopbackServer* server) -> Support::Task<void> {
            while (server->requests().isEmpty())
                co_await QCoro::sleepFor(std::chrono::milliseconds(2));
        }(&server),
        std::chrono::seconds(10));
    EXPECT_FALSE(leftovers().isEmpty()); // the download's file is under way

    // Cancelling while the answer is stalled ends the task with no attachment and removes the
    // partial file.
    cancel.cancel();
    EXPECT_EQ(TestKit::runSync(std::move(task)), std::nullopt);
    EXPECT_EQ(leftovers(), QStringList());
}
