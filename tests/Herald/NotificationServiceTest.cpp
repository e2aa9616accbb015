/*
 * Tests how NotificationService calls each request's handler, using a FakeDownloader whose
 * downloads finish only when the test opens that call's gate. A handler is called exactly once.
 * That happens inside didReceive when userInfo names nothing to fetch, or after the download's
 * answer, or inside serviceExtensionTimeWillExpire. Expiry delivers the unchanged content and
 * cancels that request's token. An answer that arrives after expiry or after the service is
 * released delivers nothing, and its file is deleted. drainEvents after opening a gate lets the
 * waiting download resume before the checks run.
 */
#include "Herald/Service/NotificationService.h"

#include "FakeDownloader.h"
#include "MediaBytes.h"
#include "Support/Kit/RunSync.h"
#include "Support/Kit/TemporaryFolder.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace Herald;
using namespace HeraldTesting;

namespace {

NotificationRequest pushRequest(const QString& identifier, const QJsonObject& userInfo)
{
    // The identifier is part of the title, so overlapping requests can be told apart by their
    // delivered content.
    return NotificationRequest{identifier, NotificationContent{QStringLiteral("Title ") + identifier,
                                                               QStringLiteral("Subtitle"), QStringLiteral("Body"),
                                                               userInfo, {}}};
}

QJsonObject payloadWith(const QString& url)
{
    // Here att sits directly in userInfo, not under custom as in the process test's request.
    return QJsonObject{{QStringLiteral("att"), QJsonObject{{QStringLiteral("1"), url}}}};
}

class NotificationServiceTest : public ::testing::Test {
protected:
    // Records every call of one request's handler.
    struct Handler {
        // The function handed to the service captures this shared vector. The test can still read
        // the calls whatever the service does with its copy.
        std::shared_ptr<std::vector<NotificationContent>> calls = std::make_shared<std::vector<NotificationContent>>();
        ContentHandler function() const
        {
            return [calls = calls](NotificationContent content) { calls->push_back(std::move(content)); };
        }
    };

    // Writes real GIF bytes, so a test can tell whether the service kept or deleted the file it
    // was handed.
    NotificationAttachment attachmentFile(const QString& name)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(gifBytes());
        return NotificationAttachment{QStringLiteral("meme"), QUrl::fromLocalFile(path), AttachmentMediaType::gif};
    }

    TestKit::TemporaryFolder folder;
    // Declared before service, so it already exists when service's initializer passes it to
    // create.
    std::shared_ptr<FakeDownloader> downloader = std::make_shared<FakeDownloader>();
    std::shared_ptr<NotificationService> service = NotificationService::create(downloader);
};

} // namespace

TEST_F(NotificationServiceTest, DeliversAtOnceWithoutDownloadingWhenThePayloadNamesNothing)
{
    // Neither payload starts a download: the first names nothing, and the second names an ftp URL.
    const QJsonObject payloads[] = {
        QJsonObject{},
        QJsonObject{{QStringLiteral("att"), QJsonObject{{QStringLiteral("1"), QStringLiteral("ftp://x/a.gif")}}}},
    };
    for (const QJsonObject& payload : payloads) {
        Handler handler;
        const NotificationRequest request = pushRequest(QStringLiteral("A"), payload);
        service->didReceive(request, handler.function());
        // Checked without drainEvents, so delivery happens inside didReceive itself.
        ASSERT_EQ(handler.calls->size(), 1u);
        EXPECT_EQ(handler.calls->front(), request.content);
    }
    // Expiry after every request is delivered must neither call a handler again nor start
    // anything.
    service->serviceExtensionTimeWillExpire();
    EXPECT_TRUE(downloader->calls.empty());
}

TEST_F(NotificationServiceTest, DownloadThenExpiryDeliversOnceWithTheAttachment)
{
    Handler handler;
    const NotificationRequest request = pushRequest(QStringLiteral("A"), payloadWith(QStringLiteral("https://m.example/a.gif")));
    service->didReceive(request, handler.function());
    // The download starts inside didReceive, and the handler waits for its answer.
    ASSERT_EQ(downloader->calls.size(), 1u);
    EXPECT_EQ(downloader->calls[0].url, QUrl(QStringLiteral("https://m.example/a.gif")));
    EXPECT_TRUE(handler.calls->empty());

    const NotificationAttachment attachment = attachmentFile(QStringLiteral("a.gif"));
    downloader->calls[0].gate->open(attachment);
    // Opening the gate only resumes the waiting coroutine once events are drained.
    TestKit::drainEvents();
    ASSERT_EQ(handler.calls->size(), 1u);
    NotificationContent expected = request.content;
    expected.attachments = {attachment};
    EXPECT_EQ(handler.calls->front(), expected);

    // Expiry after delivery does nothing more: no second call, and the delivered attachment's file
    // is kept.
    service->serviceExtensionTimeWillExpire();
    TestKit::drainEvents();
    EXPECT_EQ(handler.calls->size(), 1u);
    EXPECT_TRUE(QFile::exists(attachment.url.toLocalFile()));
}

TEST_F(NotificationServiceTest, FailedDownloadDeliversTheUnchangedContent)
{
    Handler handler;
    const NotificationRequest request = pushRequest(QStringLiteral("A"), payloadWith(QStringLiteral("https://m.example/a.gif")));
    service->didReceive(request, handler.function());
    // A nullopt answer stands for a failed download.
    downloader->calls[0].gate->open(std::nullopt);
    TestKit::drainEvents();
    ASSERT_EQ(handler.calls->size(), 1u);
    EXPECT_EQ(handler.calls->front(), request.content);
}

TEST_F(NotificationServiceTest, ExpiryThenALateDownloadDeliversOnceWithoutTheAttachment)
{
    Handler handler;
    const NotificationRequest request = pushRequest(QStringLiteral("A"), payloadWith(QStringLiteral("https://m.example/a.gif")));
    service->didReceive(request, handler.function());

    // Checked without drainEvents, so expiry delivers at once, with no attachment, and cancels the
    // token.
    service->serviceExtensionTimeWillExpire();
    ASSERT_EQ(handler.calls->size(), 1u);
    EXPECT_EQ(handler.calls->front(), request.content);
    EXPECT_TRUE(downloader->calls[0].token.isCancelled());

    // The download's answer arrives anyway: nothing more is delivered and its file is not kept.
    const NotificationAttachment late = attachmentFile(QStringLiteral("late.gif"));
    downloader->calls[0].gate->open(late);
    TestKit::drainEvents();
    // A second expiry must not deliver again either.
    service->serviceExtensionTimeWillExpire();
    EXPECT_EQ(handler.calls->size(), 1u);
    EXPECT_FALSE(QFile::exists(late.url.toLocalFile()));
}

TEST_F(NotificationServiceTest, OverlappingRequestsEachGetTheirOwnContentOnce)
{
    Handler first;
    Handler second;
    const NotificationRequest a = pushRequest(QStringLiteral("A"), payloadWith(QStringLiteral("https://m.example/a.gif")));
    const NotificationRequest b = pushRequest(QStringLiteral("B"), payloadWith(QStringLiteral("https://m.example/b.gif")));
    service->didReceive(a, first.function());
    service->didReceive(b, second.function());
    // calls[0] belongs to A and calls[1] to B, in didReceive order.
    ASSERT_EQ(downloader->calls.size(), 2u);

    // The second request's download ends first and goes to the second request only.
    const NotificationAttachment forB = attachmentFile(QStringLiteral("b.gif"));
    downloader->calls[1].gate->open(forB);
    TestKit::drainEvents();
    EXPECT_TRUE(first.calls->empty());
    ASSERT_EQ(second.calls->size(), 1u);
    EXPECT_EQ(second.calls->front().title, QStringLiteral("Title B"));
    EXPECT_EQ(second.calls->front().attachments, QList<NotificationAttachment>{forB});
    // B's download finished, so expiry below must leave its token alone.
    EXPECT_FALSE(downloader->calls[1].token.isCancelled());

    // Expiry delivers the first one as it stands and leaves the delivered one alone.
    service->serviceExtensionTimeWillExpire();
    EXPECT_TRUE(downloader->calls[0].token.isCancelled());
    ASSERT_EQ(first.calls->size(), 1u);
    EXPECT_EQ(first.calls->front(), a.content);
    EXPECT_EQ(second.calls->size(), 1u);

    // A's answer after expiry is dropped, and neither handler is called again.
    downloader->calls[0].gate->open(attachmentFile(QStringLiteral("a.gif")));
    TestKit::drainEvents();
    EXPECT_EQ(first.calls->size(), 1u);
    EXPECT_EQ(second.calls->size(), 1u);
}

TEST_F(NotificationServiceTest, AReleasedServiceCancelsItsDownloadsAndDeliversNothing)
{
    Handler handler;
    service->didReceive(pushRequest(QStringLiteral("A"), payloadWith(QStringLiteral("https://m.example/a.gif"))),
                        handler.function());
    // Kept because the test still needs its token and gate after the service is gone.
    const auto call = downloader->calls[0];
    // The test's pointer is the last reference here, and the token must be cancelled as soon as it
    // goes.
    service.reset();
    EXPECT_TRUE(call.token.isCancelled());

    const NotificationAttachment late = attachmentFile(QStringLiteral("a.gif"));
    call.gate->open(late);
    TestKit::drainEvents();
    EXPECT_TRUE(handler.calls->empty());
    // Even with no service left, the late answer's file is not kept.
    EXPECT_FALSE(QFile::exists(late.url.toLocalFile()));
}
