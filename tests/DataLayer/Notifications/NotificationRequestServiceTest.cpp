/*
 * Checks NotificationRequestService, which sends notification requests to notifications/send.php.
 * One test checks the JSON body and the AccessToken header for each request kind, signed in and
 * signed out. Another checks that an envelope refusal, an HTTP failure and an unreachable server
 * never throw, and that the captured Qt log holds neither "secret-token" nor the message text. The
 * last checks that post returns while its request is still held.
 */
#include "DataLayer/Notifications/NotificationRequestService.h"

#include "DataLayer/Kit/LoopbackAPI.h"
#include "DataLayer/Kit/ScriptedMemeAPI.h"
#include "Support/Kit/RunSync.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace DataLayer;
using TestKit::LoopbackAPI;
using TestKit::runSync;
using Domain::NotificationRequest;

namespace {

// Messages caught by captureLog while it is the installed Qt message handler; the test clears it
// before use.
QStringList capturedLog;

void captureLog(QtMsgType, const QMessageLogContext&, const QString& message)
{
    capturedLog.append(message);
}

} // namespace

TEST(NotificationRequestService, BodiesOnTheWire)
{
    LoopbackAPI loop;
    loop.answer("POST", "notifications/send.php", R"({"status":{"code":200}})");
    auto service = std::make_shared<NotificationRequestService>(loop.api, loop.credentials);
    // Kinds go out as type codes: comment 0, reply 15, follower 5, message 8. Only comments and
    // replies carry mentioned_accounts, and only a reply adds meme_id. Signed out, the body sends
    // user_id 0 and account_id null rather than leaving the field off.
    const struct {
        bool signedIn;
        NotificationRequest request;
        const char* body;
    } cases[] = {
        {true, {NotificationRequest::Comment{"m1", "hi @bo", {{"bo", "5"}}}},
         R"({"user_id":7,"account_id":"42","type":0,"content_id":"m1","message":"hi @bo",
             "mentioned_accounts":{"bo":"5"}})"},
        {true, {NotificationRequest::Reply{"c1", "m1", "yes", {{"al", "6"}, {"bo", "5"}}}},
         R"({"user_id":7,"account_id":"42","type":15,"content_id":"c1","message":"yes",
             "mentioned_accounts":{"al":"6","bo":"5"},"meme_id":"m1"})"},
        {true, {NotificationRequest::Comment{"m1", "", {}}},
         R"({"user_id":7,"account_id":"42","type":0,"content_id":"m1","message":"","mentioned_accounts":{}})"},
        {true, {NotificationRequest::Follower{"5", "ann followed you"}},
         R"({"user_id":7,"account_id":"42","type":5,"content_id":"5","message":"ann followed you"})"},
        {false, {NotificationRequest::Message{"t1", "hello"}},
         R"({"user_id":0,"account_id":null,"type":8,"content_id":"t1","message":"hello"})"},
    };
    // Each case sets its own sign-in state, and the AccessToken header must be present exactly
    // when the case is signed in.
    for (const auto& c : cases) {
        if (c.signedIn)
            loop.signIn("42", 7);
        else
            loop.credentials->set(std::nullopt);
        runSync(service->send(c.request));
        const auto request = loop.take();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.path, LoopbackAPI::path("notifications/send.php"));
        EXPECT_EQ(request.header("AccessToken").has_value(), c.signedIn);
        EXPECT_EQ(LoopbackAPI::body(request), LoopbackAPI::json(c.body)) << c.body;
    }
}

TEST(NotificationRequestService, FailuresNeverReachTheCallerAndTheLogHoldsNoSecret)
{
    LoopbackAPI loop;
    loop.signIn("42", 7);
    auto service = std::make_shared<NotificationRequestService>(loop.api, loop.credentials);
    const NotificationRequest request{NotificationRequest::Message{"t1", "private words"}};

    capturedLog.clear();
    // The previous handler is restored before the checks, so Qt messages after the three sends are
    // not captured.
    const QtMessageHandler previous = qInstallMessageHandler(captureLog);
    loop.answer("POST", "notifications/send.php", R"({"status":{"code":500,"result":"No"}})");
    EXPECT_NO_THROW(runSync(service->send(request)));
    loop.answer("POST", "notifications/send.php", "", 500);
    EXPECT_NO_THROW(runSync(service->send(request)));
    // A local port with nothing listening, so the third send fails without any reply.
    const QUrl nowhere("http://127.0.0.1:" + QString::number(TestKit::LoopbackServer::closedPort()));
    auto unreachable = std::make_shared<URLSessionMemeAPI>(URLSessionMemeAPI::baseURL(nowhere), "1", loop.credentials, loop.http);
    EXPECT_NO_THROW(runSync(NotificationRequestService(unreachable, loop.credentials).send(request)));
    qInstallMessageHandler(previous);

    // The failures must have logged something, yet no captured line may hold the token string or
    // the message text.
    ASSERT_FALSE(capturedLog.isEmpty());
    for (const QString& line : capturedLog) {
        EXPECT_FALSE(line.contains("secret-token")) << line.toStdString();
        EXPECT_FALSE(line.contains("private words")) << line.toStdString();
    }
}

TEST(NotificationRequestService, PostReturnsBeforeTheRequestIsSent)
{
    auto api = std::make_shared<TestKit::ScriptedMemeAPI>();
    api->answer("notifications/send.php", "{}");
    // hold keeps the request waiting, so the check right after post sees it still unsent.
    api->hold("notifications/send.php");
    auto service = std::make_shared<NotificationRequestService>(api, std::make_shared<APICredentialsStore>());
    service->post(NotificationRequest{NotificationRequest::Follower{"5", "hi"}});
    // post has returned while its request waits; once it is released and events are drained,
    // exactly one request has been made.
    EXPECT_EQ(api->waiting("notifications/send.php"), 1);
    api->release("notifications/send.php");
    TestKit::drainEvents();
    EXPECT_EQ(api->requests().size(), 1);
}
