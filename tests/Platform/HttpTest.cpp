#include "Platform/Http.h"
#include "Support/Kit/LoopbackServer.h"
#include "Support/Kit/RunSync.h"
#include "Support/Kit/TestClock.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

using namespace Platform;
using TestKit::LoopbackServer;
using TestKit::ServedAnswer;

namespace {

int transportCode(const std::function<void()>& run)
{
    try {
        run();
    } catch (const TransportError& error) {
        return error.code();
    }
    ADD_FAILURE() << "no transport error";
    return 0;
}

HttpRequest requestTo(const QUrl& url, QByteArray method = "GET")
{
    HttpRequest request;
    request.url = url;
    request.method = std::move(method);
    return request;
}

class HttpTest : public ::testing::Test {
protected:
    std::shared_ptr<TestKit::TestClock> clock = std::make_shared<TestKit::TestClock>();
    NetworkHttp http{clock, clock};
    LoopbackServer server;
};

} // namespace

TEST_F(HttpTest, AnswersWithAnyStatusCarryStatusHeadersAndBody)
{
    ServedAnswer created = ServedAnswer::json(R"({"ok":true})", 201);
    created.headers.append(std::pair<QByteArray, QByteArray>("X-Extra", "1"));
    server.script("GET", "/ok", created);
    server.script("GET", "/empty", ServedAnswer{.status = 204});
    server.script("GET", "/missing", ServedAnswer::json("{}", 404));
    server.script("GET", "/broken", ServedAnswer::json("oops", 500));

    const HttpResponse ok = TestKit::runSync(http.send(requestTo(server.url("/ok"))));
    EXPECT_EQ(ok.status, 201);
    EXPECT_EQ(ok.body, R"({"ok":true})");
    EXPECT_EQ(ok.header("x-extra"), QByteArray("1"));
    EXPECT_EQ(ok.header("content-type"), QByteArray("application/json"));

    const HttpResponse empty = TestKit::runSync(http.send(requestTo(server.url("/empty"))));
    EXPECT_EQ(empty.status, 204);
    EXPECT_TRUE(empty.body.isEmpty());
    EXPECT_EQ(TestKit::runSync(http.send(requestTo(server.url("/missing")))).status, 404);
    const HttpResponse broken = TestKit::runSync(http.send(requestTo(server.url("/broken"))));
    EXPECT_EQ(broken.status, 500);
    EXPECT_EQ(broken.body, "oops");
}

TEST_F(HttpTest, SendsMethodHeadersAndBodyAsGiven)
{
    server.script("POST", "/p", ServedAnswer{});
    HttpRequest post = requestTo(server.url("/p?b=%2B&a=1"), "POST");
    post.headers = {{"Content-Type", "application/json"}, {"AccountId", "17"}};
    post.body = "{}";
    TestKit::runSync(http.send(post));
    HttpRequest empty = post;
    empty.body = QByteArray();
    TestKit::runSync(http.send(empty));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/p?b=%2B&a=1");
    EXPECT_EQ(requests[0].header("accountid"), QByteArray("17"));
    EXPECT_EQ(requests[0].body, "{}");
    EXPECT_EQ(requests[1].body, "");
    EXPECT_EQ(requests[1].header("Content-Length"), QByteArray("0"));
    EXPECT_EQ(requests[1].header("Cookie"), std::nullopt);
}

TEST_F(HttpTest, TransportFailuresCarryTheirCodes)
{
    server.script("GET", "/drop", ServedAnswer{.dropConnection = true});
    const QUrl refused = QUrl("http://127.0.0.1:" + QString::number(LoopbackServer::closedPort()) + "/x");
    EXPECT_EQ(transportCode([&] { TestKit::runSync(http.send(requestTo(refused))); }),
              TransportError::cannotConnectToHost);
    EXPECT_EQ(transportCode([&] { TestKit::runSync(http.send(requestTo(server.url("/drop")))); }),
              TransportError::networkConnectionLost);

    struct Case {
        const char* url;
        int code;
    };
    const Case refusedURLs[] = {
        {"http://example.com/x", TransportError::insecureConnection},
        {"http://10.0.0.1/x", TransportError::insecureConnection},
        {"file:///etc/passwd", TransportError::unsupportedURL},
        {"data:text/plain,hi", TransportError::unsupportedURL},
        {"qrc:/x", TransportError::unsupportedURL},
        {"/relative", TransportError::badURL},
        {"https:///nohost", TransportError::badURL},
    };
    for (const Case& c : refusedURLs) {
        EXPECT_EQ(transportCode([&] { TestKit::runSync(http.send(requestTo(QUrl(c.url)))); }), c.code) << c.url;
        EXPECT_FALSE(isAllowedRemoteURL(QUrl(c.url))) << c.url;
    }
    EXPECT_TRUE(isAllowedRemoteURL(QUrl("https://example.com/x")));
    EXPECT_TRUE(isAllowedRemoteURL(QUrl("http://localhost:8080/x")));
    EXPECT_TRUE(isAllowedRemoteURL(QUrl("http://[::1]/x")));
    EXPECT_EQ(server.requests().size(), 1) << "refused URLs never reach the wire";
}

TEST_F(HttpTest, AStalledAnswerTimesOutOnTheClockNotAsACancellation)
{
    server.script("GET", "/stall", ServedAnswer{.stall = true});
    HttpRequest request = requestTo(server.url("/stall"));
    request.idleLimit = std::chrono::seconds(15);
    auto task = http.send(request);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 1; }));
    clock->advance(std::chrono::seconds(14));
    TestKit::drainEvents();
    EXPECT_FALSE(task.isReady());
    clock->advance(std::chrono::seconds(1));
    EXPECT_EQ(transportCode([&] { TestKit::runSync(std::move(task)); }), TransportError::timedOut);
    EXPECT_EQ(clock->sleeperCount(), 0u);
}

TEST_F(HttpTest, CancellingMidFlightEndsWithCancellation)
{
    server.script("GET", "/stall", ServedAnswer{.stall = true});
    Support::CancelSource source;
    auto task = http.send(requestTo(server.url("/stall")), source.token());
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 1; }));
    source.cancel();
    EXPECT_THROW(TestKit::runSync(std::move(task)), Support::CancellationError);
    EXPECT_EQ(clock->sleeperCount(), 0u) << "the idle watch ends with the exchange";

    Support::CancelSource early;
    early.cancel();
    EXPECT_THROW(TestKit::runSync(http.send(requestTo(server.url("/stall")), early.token())),
                 Support::CancellationError);
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(HttpTest, RedirectsKeepOriginBoundHeadersOnlyWithinTheOrigin)
{
    LoopbackServer elsewhere; // another port: another origin
    server.script("GET", "/start", ServedAnswer::redirect(302, "/same"));
    server.script("GET", "/same", ServedAnswer::redirect(307, elsewhere.url("/away").toEncoded()));
    elsewhere.script("GET", "/away", ServedAnswer::redirect(301, server.url("/back").toEncoded()));
    server.script("GET", "/back", ServedAnswer::json("done"));

    HttpRequest request = requestTo(server.url("/start"));
    request.headers = {{"AccountId", "17"}, {"AccessToken", "secret"}, {"AppVersion", "1.0"}};
    request.originBoundHeaders = {"AccountId", "AccessToken"};
    const HttpResponse response = TestKit::runSync(http.send(request));
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "done");
    EXPECT_EQ(response.url, server.url("/back"));

    const auto here = server.requests();
    ASSERT_EQ(here.size(), 3);
    EXPECT_EQ(here[1].header("AccessToken"), QByteArray("secret")) << "same origin keeps them";
    const auto away = elsewhere.requests();
    ASSERT_EQ(away.size(), 1);
    EXPECT_EQ(away[0].header("AccountId"), std::nullopt);
    EXPECT_EQ(away[0].header("AccessToken"), std::nullopt);
    EXPECT_EQ(away[0].header("AppVersion"), QByteArray("1.0"));
    EXPECT_EQ(here[2].header("AccessToken"), std::nullopt) << "once dropped, never sent again";

    // A request that must stay on its origin refuses the hop away, and nothing reaches the other server.
    request.followsRedirectsToOtherOrigins = false;
    EXPECT_EQ(transportCode([&] { TestKit::runSync(http.send(request)); }), TransportError::insecureConnection);
    EXPECT_EQ(elsewhere.requests().size(), 1);
    EXPECT_EQ(server.requests().size(), 5) << "same-origin hops are still followed";
}

TEST_F(HttpTest, RedirectRules)
{
    server.script("POST", "/form", ServedAnswer::redirect(303, "/result"));
    server.script("GET", "/result", ServedAnswer::json("r"));
    server.script("POST", "/keep", ServedAnswer::redirect(307, "/kept"));
    server.script("POST", "/kept", ServedAnswer::json("k"));
    server.script("GET", "/loop", ServedAnswer::redirect(302, "/loop"));
    server.script("GET", "/down", ServedAnswer::redirect(302, "http://example.com/"));
    server.script("GET", "/file", ServedAnswer::redirect(302, "file:///etc/passwd"));

    HttpRequest post = requestTo(server.url("/form"), "POST");
    post.headers = {{"Content-Type", "application/json"}};
    post.body = "{\"a\":1}";
    EXPECT_EQ(TestKit::runSync(http.send(post)).body, "r");
    post.url = server.url("/keep");
    EXPECT_EQ(TestKit::runSync(http.send(post)).body, "k");
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 4);
    EXPECT_EQ(requests[1].method, "GET");
    EXPECT_EQ(requests[1].body, "");
    EXPECT_EQ(requests[1].header("Content-Type"), std::nullopt);
    EXPECT_EQ(requests[3].method, "POST");
    EXPECT_EQ(requests[3].body, "{\"a\":1}");

    EXPECT_EQ(transportCode([&] { TestKit::runSync(http.send(requestTo(server.url("/loop")))); }),
              TransportError::tooManyRedirects);
    EXPECT_EQ(server.requests().size(), 4 + 1 + NetworkHttp::maximumRedirects);
    EXPECT_EQ(transportCode([&] { TestKit::runSync(http.send(requestTo(server.url("/down")))); }),
              TransportError::insecureConnection);
    EXPECT_EQ(transportCode([&] { TestKit::runSync(http.send(requestTo(server.url("/file")))); }),
              TransportError::unsupportedURL);
}
