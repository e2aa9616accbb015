/*
 * Exercises DaroduvAPI against a loopback HTTP server that plays scripted answers and records
 * every request. Each test builds a client for a base URL and calls alias or remoteConfig
 * synchronously. It then checks either the recorded path, headers and JSON body, or the error
 * raised: its kind, status, code and texts. Transport rules are covered as well: which base URLs
 * are accepted, which redirects are followed, the size and encoding limits on replies, and a
 * timeout driven by the test clock instead of wall time.
 */
#include "DaroduvKitCore/DaroduvAPI.h"
#include "KitTestSupport.h"
#include "Support/Async/Spawn.h"
#include "Support/Kit/LoopbackServer.h"
#include "Support/Kit/RunSync.h"
#include "Support/Kit/TestClock.h"

#include <QJsonDocument>
#include <QTest>
#include <gtest/gtest.h>

using namespace DaroduvKitCore;
using namespace std::chrono_literals;
using KitTest::kitError;
using TestKit::LoopbackServer;
using TestKit::ServedAnswer;
using TestKit::runSync;

namespace {

const QString apiKey = QStringLiteral("sk_test_0123456789abcdef");

class DaroduvAPITest : public ::testing::Test {
protected:
    // Every client shares the fixture's HTTP stack and clock, app version 2.3.0 and platform Linux
    // 6.1. Only the base URL and the build vary, and the build defaults to 42.
    std::unique_ptr<DaroduvAPI> makeAPI(const QUrl& base, QString build = QStringLiteral("42"))
    {
        return std::make_unique<DaroduvAPI>(base, apiKey, http,
                                            AppInfo{QStringLiteral("2.3.0"), std::move(build), QStringLiteral("Linux 6.1")},
                                            clock, clock);
    }

    std::shared_ptr<TestKit::TestClock> clock = std::make_shared<TestKit::TestClock>();
    // The HTTP stack runs on the test clock, so request timeouts fire only when a test advances
    // it, as the last test relies on.
    std::shared_ptr<Platform::NetworkHttp> http = std::make_shared<Platform::NetworkHttp>(clock, clock);
    LoopbackServer server;
};

} // namespace

TEST_F(DaroduvAPITest, RequestsCarryTheKitsHeadersUnderTheBaseURL)
{
    const QByteArray anonymous = "$VossaAnonymousID:0f8fad5b-d9cb-469f-a165-70867728950e";
    const QByteArray escaped = "%24VossaAnonymousID%3A0f8fad5b-d9cb-469f-a165-70867728950e";
    // The $ and : of the anonymous id must reach the server percent-encoded, and the /kit route
    // shows that a base path is kept as a prefix.
    server.script("POST", "/v1/customers/" + escaped + "/alias", KitTest::statusOnly(204));
    server.script("POST", "/kit/v1/customers/bob/alias", KitTest::statusOnly(204));

    // Base URLs with and without a trailing slash must give the same request path.
    runSync(makeAPI(server.url("/"))->alias(QString::fromUtf8(anonymous), QStringLiteral("bob")));
    runSync(makeAPI(server.url(""))->alias(QString::fromUtf8(anonymous), QStringLiteral("bob")));
    runSync(makeAPI(server.url("/kit"))->alias(QStringLiteral("bob"), QStringLiteral("carol")));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[0].path, requests[1].path);
    const TestKit::ServedRequest& request = requests[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.header("Authorization"), "Bearer " + apiKey.toUtf8());
    EXPECT_EQ(request.header("Content-Type"), QByteArray("application/json"));
    EXPECT_EQ(request.header("X-Vossa-Platform"), QByteArray("Linux 6.1"));
    EXPECT_EQ(request.header("X-Vossa-SDK-Version"), QByteArray("1.12.1"));
    EXPECT_EQ(request.header("X-App-Version"), QByteArray("2.3.0"));
    EXPECT_EQ(request.header("X-App-Build"), QByteArray("42"));
    // The country header is left out altogether, not sent empty.
    EXPECT_EQ(request.header("X-Vossa-Country"), std::nullopt);
    EXPECT_EQ(QJsonDocument::fromJson(request.body).object(), (QJsonObject{{"newAppUserId", "bob"}}));
    EXPECT_EQ(requests[2].path, "/kit/v1/customers/bob/alias");

    // Reserved ASCII characters are percent-encoded and the unreserved ones stay as they are. é
    // stays as raw UTF-8, while a character outside the Basic Multilingual Plane is encoded as its
    // four UTF-8 bytes.
    EXPECT_EQ(DaroduvAPI::escapedPathComponent(QStringLiteral("a/b c?d#e%f+g~h_i.j-k\u00e9")),
              "a%2Fb%20c%3Fd%23e%25f%2Bg~h_i.j-k\u00e9");
    EXPECT_EQ(DaroduvAPI::escapedPathComponent(QStringLiteral("\U0001F600")), "%F0%9F%98%80");
}

TEST_F(DaroduvAPITest, FailedStatusesBecomeServerErrors)
{
    // Four answers, used in order by the four alias calls: a JSON error code, an HTML page, bytes
    // that are not valid text, and a code with a message.
    server.script("POST", "/v1/customers/u/alias",
                  QList<ServedAnswer>{ServedAnswer::json(R"({"error":{"code":"not_found"}})", 404),
                                      ServedAnswer::json("<html>bad gateway</html>", 502),
                                      ServedAnswer::json("\xff\xfe", 500),
                                      ServedAnswer::json(R"({"error":{"code":"taken","message":"Already linked"}})", 409)});
    auto api = makeAPI(server.url("/"));
    auto alias = [&] { runSync(api->alias(QStringLiteral("u"), QStringLiteral("v"))); };
    auto error = kitError(alias);
    // A JSON error body gives the code, and the whole body is kept as the server message.
    EXPECT_EQ(error->status(), 404);
    EXPECT_EQ(error->code(), "not_found");
    EXPECT_EQ(error->serverMessage(), R"({"error":{"code":"not_found"}})");
    error = kitError(alias);
    // Without a JSON code, the code is http_ followed by the status.
    EXPECT_EQ(error->code(), "http_502");
    EXPECT_EQ(error->serverMessage(), "<html>bad gateway</html>");
    error = kitError(alias);
    // A body that is not valid text leaves the server message empty.
    EXPECT_EQ(error->serverMessage(), "");
    error = kitError(alias);
    // With both a code and a message, the description gives the status, the code in parentheses
    // and then the message.
    EXPECT_EQ(error->errorDescription(), "Server error 409 (taken): Already linked");
}

TEST_F(DaroduvAPITest, ConfigRequestSendsTheBuildAndDecodesTheReply)
{
    KitTest::CapturedLog log;
    server.script("POST", "/v1/customers/u/config",
                  QList<ServedAnswer>{ServedAnswer::json(R"({"params":{"a":1},"experiments":{"e":"v"}})"),
                                      ServedAnswer::json(R"({"experiments":{}})")});
    // The first reply decodes. The second has no params, so it fails as an invalid response and
    // writes exactly one error-level log line starting with decode failed.
    const RemoteConfigResponse reply = runSync(makeAPI(server.url("/"))->remoteConfig(QStringLiteral("u")));
    EXPECT_EQ(reply.experiments.value(QStringLiteral("e")), "v");
    const auto error = kitError([&] { runSync(makeAPI(server.url("/"), QStringLiteral("1.2"))->remoteConfig(QStringLiteral("u"))); });
    EXPECT_EQ(error->kind(), DaroduvError::Kind::invalidResponse);
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines()[0].message.startsWith(QStringLiteral("decode failed: ")));
    EXPECT_EQ(log.lines()[0].level, DaroduvLogLevel::error);

    // Only a plain integer build is sent, as a number: 42 gives {"build":42}, while 1.2, an empty
    // build and +7x all send {}.
    for (const QString& build : {QString(), QStringLiteral("+7x")})
        kitError([&] { runSync(makeAPI(server.url("/"), build)->remoteConfig(QStringLiteral("u"))); });
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 4);
    EXPECT_EQ(QJsonDocument::fromJson(requests[0].body).object(), (QJsonObject{{"build", 42}}));
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(requests[i].body, "{}");
}

TEST_F(DaroduvAPITest, OnlySecureOrLoopbackBaseURLsAndSameOriginRedirects)
{
    LoopbackServer other;
    other.script("POST", "/v1/customers/u/alias", KitTest::statusOnly(204));
    // A redirect to the second loopback server, which is a different origin, must fail as a
    // network error without reaching it. A redirect to a relative path on the same origin is
    // followed.
    server.script("POST", "/v1/customers/u/alias", ServedAnswer::redirect(307, other.url("/v1/customers/u/alias").toEncoded()));
    server.script("POST", "/old/v1/customers/u/alias", ServedAnswer::redirect(308, "/v1/customers/x/alias"));
    server.script("POST", "/v1/customers/x/alias", KitTest::statusOnly(204));

    KitTest::CapturedLog log;
    auto error = kitError([&] { runSync(makeAPI(server.url("/"))->alias(QStringLiteral("u"), QStringLiteral("v"))); });
    EXPECT_EQ(error->kind(), DaroduvError::Kind::network);
    EXPECT_TRUE(other.requests().isEmpty());
    runSync(makeAPI(server.url("/old"))->alias(QStringLiteral("u"), QStringLiteral("v")));
    EXPECT_EQ(server.requests().last().path, "/v1/customers/x/alias");

    // Refused bases: plain http to a non-loopback host, a non-HTTP scheme, credentials in the URL
    // and a query string; each fails as a network error.
    for (const char* base : {"http://example.com/", "ftp://127.0.0.1/", "https://user:pw@example.com/", "https://example.com/?q=1"}) {
        const auto refused = kitError([&] { runSync(makeAPI(QUrl(QString::fromLatin1(base)))->alias(QStringLiteral("u"), QStringLiteral("v"))); });
        EXPECT_EQ(refused->kind(), DaroduvError::Kind::network) << base;
    }
    // Neither texts nor log lines name the server or the key.
    const auto closed = kitError([&] {
        // A loopback port with nothing listening gives a connection failure, whose description is
        // checked below along with the redirect error and the log.
        runSync(makeAPI(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(LoopbackServer::closedPort())))
                    ->alias(QStringLiteral("u"), QStringLiteral("v")));
    });
    for (const QString& text : {closed->errorDescription(), error->errorDescription(), log.all()}) {
        EXPECT_FALSE(text.contains(QStringLiteral("127.0.0.1"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("example.com"))) << text.toStdString();
        EXPECT_FALSE(text.contains(apiKey)) << text.toStdString();
    }
}

TEST_F(DaroduvAPITest, RepliesPastTheCapOrUndecodableAreNetworkFailures)
{
    // One answer is one byte over maximumAnswerBytes; the other declares gzip encoding for a body
    // that is not gzip data. Both must fail as network errors.
    server.script("POST", "/v1/customers/u/alias",
                  {ServedAnswer{.generatedBytes = DaroduvAPI::maximumAnswerBytes + 1},
                   ServedAnswer{200, {{"Content-Type", "application/json"}, {"Content-Encoding", "gzip"}}, "{}"}});
    auto api = makeAPI(server.url("/"));
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto error = kitError([&] { runSync(api->alias(QStringLiteral("u"), QStringLiteral("v"))); });
        EXPECT_EQ(error->kind(), DaroduvError::Kind::network) << attempt;
    }
}

TEST_F(DaroduvAPITest, ASilentServerTimesOutOnTheClock)
{
    // A stalled answer holds the request open, so only the client's own timeout can end it.
    TestKit::ServedAnswer silent;
    silent.stall = true;
    server.script("POST", "/v1/customers/u/alias", silent);
    auto api = makeAPI(server.url("/"));
    std::optional<DaroduvError> failure;
    // The call runs as a spawned coroutine so the test can move the clock while it is pending; a
    // caught DaroduvError is written through the pointer.
    Support::spawn([](DaroduvAPI* client, std::optional<DaroduvError>* out) -> Support::Task<void> {
        try {
            co_await client->alias(QStringLiteral("u"), QStringLiteral("v"));
        } catch (const DaroduvError& error) {
            *out = error;
        }
    }(api.get(), &failure));
    // Waiting for the request to arrive makes the clock advances below count from a request
    // already in flight.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 1; }));
    // The timeout is 20 s of test-clock time: nothing has failed at 19 s, and the next second
    // raises the timeout error.
    clock->advance(19s);
    TestKit::drainEvents();
    EXPECT_FALSE(failure.has_value());
    clock->advance(1s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return failure.has_value(); }));
    EXPECT_EQ(failure->errorDescription(), "Network error: The request timed out.");
    server.releaseStalls();
}
