/*
 * Drives the meme API client against a loopback HTTP server and checks the traffic it produces:
 * query and body encoding, headers taken from the credentials store, how statuses and transport
 * failures map to errors, cancellation, redirects and answer size limits. Each fixture test
 * scripts answers on the server, sends through a client built by the fixture, and blocks on
 * runSync. It then inspects the requests the server recorded. A test clock shared with the HTTP
 * layer lets timeouts fire without real waiting. The last test builds requests without a server to
 * check URL joining and time limits.
 */
#include "DataLayer/Api/APIError.h"
#include "DataLayer/Api/URLSessionMemeAPI.h"
#include "DataLayer/Kit/ApiErrorOf.h"
#include "Support/Json/JsonError.h"
#include "Support/Kit/LoopbackServer.h"
#include "Support/Kit/RunSync.h"
#include "Support/Kit/TestClock.h"

#include <QCoreApplication>
#include <cmath>
#include <QTest>
#include <gtest/gtest.h>

using namespace DataLayer;
using TestKit::LoopbackServer;
using TestKit::ServedAnswer;

namespace {

using TestKit::apiErrorOf;

// Server path prefix expected before every endpoint; path() prepends it when scripting and
// checking targets, and the last test checks that baseURL adds the same prefix to a bare host.
constexpr const char* base = "/api/drollhub/v3/";

class NetworkClientTest : public ::testing::Test {
protected:
    QByteArray path(const char* name) const { return QByteArray(base) + name; }
    // Builds a client on the server's URL with app version 1.4; by default it gets a fresh empty
    // store, so only tests that pass the shared credentials field see the changes they make to it.
    URLSessionMemeAPI client(std::shared_ptr<APICredentialsStore> store = std::make_shared<APICredentialsStore>())
    {
        return URLSessionMemeAPI(URLSessionMemeAPI::baseURL(server.url()), "1.4", std::move(store), http);
    }

    LoopbackServer server;
    std::shared_ptr<TestKit::TestClock> clock = std::make_shared<TestKit::TestClock>();
    // The same test clock fills both constructor slots, so advancing it moves the time the HTTP
    // layer is given.
    std::shared_ptr<Platform::NetworkHttp> http = std::make_shared<Platform::NetworkHttp>(clock, clock);
    std::shared_ptr<APICredentialsStore> credentials = std::make_shared<APICredentialsStore>();
};

} // namespace

TEST_F(NetworkClientTest, RequestLineHasTheSortedEscapedQuery)
{
    server.script("GET", path("feed/list.php"), ServedAnswer::json("[]"));
    auto api = client();
    // Parameters are given out of order and with characters that need escaping.
    const QByteArray body = TestKit::runSync(api.send(APIRequest::get(
        "feed/list.php", {{"z", "1"}, {"a", "2"}, {"amp", "x&y=z"}, {"plus", "a+b@x.com"}, {"space", "c d"},
                          {"acc", "é/"}})));
    EXPECT_EQ(body, "[]");
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, "GET");
    // Worked example: keys come out sorted a, acc, amp, plus, space, z; é becomes its UTF-8 bytes
    // %C3%A9, & and = inside a value become %26 and %3D, + becomes %2B and a space %20, while /
    // and @ are left as they are.
    EXPECT_EQ(requests[0].target,
              path("feed/list.php") + "?a=2&acc=%C3%A9/&amp=x%26y%3Dz&plus=a%2Bb@x.com&space=c%20d&z=1");
    EXPECT_EQ(requests[0].body, "");
    // A GET carries no body, so no Content-Type header is sent.
    EXPECT_EQ(requests[0].header("Content-Type"), std::nullopt);
}

TEST_F(NetworkClientTest, HeadersFollowTheCredentials)
{
    server.script("GET", path("a/b.php"), ServedAnswer::json("{}"));
    // Uses the shared store so each set() below changes what the next send reads; the first
    // request goes out with no credentials at all.
    auto api = client(credentials);
    TestKit::runSync(api.send(APIRequest::get("a/b.php")));
    // An account without a token; 99 is the user id that must not reach the wire.
    credentials->set(APICredentials{"17", std::nullopt, 99});
    TestKit::runSync(api.send(APIRequest::get("a/b.php")));
    credentials->set(APICredentials{"17", QString("tok"), 99});
    TestKit::runSync(api.send(APIRequest::get("a/b.php")));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3);
    for (const auto& request : requests) {
        EXPECT_EQ(request.header("Accept"), QByteArray("application/json"));
        EXPECT_EQ(request.header("AppVersion"), QByteArray("1.4"));
        EXPECT_EQ(request.header("UserId"), std::nullopt);
        // Scans every header value, not only a UserId header, for the user id.
        for (const auto& [name, value] : request.headers)
            EXPECT_NE(value, "99") << name.toStdString() << ": the user id is never sent";
    }
    EXPECT_EQ(requests[0].header("AccountId"), std::nullopt);
    EXPECT_EQ(requests[0].header("AccessToken"), std::nullopt);
    EXPECT_EQ(requests[1].header("AccountId"), QByteArray("17"));
    EXPECT_EQ(requests[1].header("AccessToken"), std::nullopt);
    EXPECT_EQ(requests[2].header("AccountId"), QByteArray("17"));
    EXPECT_EQ(requests[2].header("AccessToken"), QByteArray("tok"));
}

TEST_F(NetworkClientTest, EmptyJsonBodyIsAnObjectEmptyFormBodyIsNothing)
{
    server.script("POST", path("x/json.php"), ServedAnswer::json("{}"));
    server.script("POST", path("x/form.php"), ServedAnswer::json("{}"));
    auto api = client();
    // An empty JSON parameter list still serialises to {}, while an empty form sends an empty
    // body.
    TestKit::runSync(api.send(APIRequest::post("x/json.php", {})));
    TestKit::runSync(api.send(APIRequest::postForm("x/form.php", {})));
    // Form fields are sorted by name, true is written as 1 and the space as %20, giving
    // a=x%20y&b=1.
    TestKit::runSync(api.send(APIRequest::postForm("x/form.php", {{"b", true}, {"a", "x y"}})));
    // 0.5 is written as a plain number and é is left unescaped in the JSON text.
    TestKit::runSync(api.send(APIRequest::post("x/json.php", {{"n", JSONValue::number(0.5)}, {"s", "é"}})));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 4);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].header("Content-Type"), QByteArray("application/json"));
    EXPECT_EQ(requests[0].body, "{}");
    EXPECT_EQ(requests[1].header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    EXPECT_EQ(requests[1].body, "");
    EXPECT_EQ(requests[2].body, "a=x%20y&b=1");
    EXPECT_EQ(requests[3].body, R"({"n":0.5,"s":"é"})");
}

TEST_F(NetworkClientTest, StatusesOutside2xxAreHttpErrorsAndEmptyAnswersAreFine)
{
    server.script("GET", path("s/204.php"), ServedAnswer{.status = 204});
    // The body claims code 200, but the HTTP status 404 decides the result.
    server.script("GET", path("s/404.php"), ServedAnswer::json(R"({"status":{"code":200}})", 404));
    server.script("GET", path("s/500.php"), ServedAnswer::json("{}", 500));
    // Only 2xx succeeds: a 304 is reported as an HTTP error just like 404 and 500.
    server.script("GET", path("s/304.php"), ServedAnswer{.status = 304});
    auto api = client();
    // A 204 with no body resolves to an empty QByteArray rather than an error.
    EXPECT_EQ(TestKit::runSync(api.send(APIRequest::get("s/204.php"))), QByteArray());
    EXPECT_EQ(apiErrorOf([&] { TestKit::runSync(api.send(APIRequest::get("s/404.php"))); }), APIError::http(404));
    EXPECT_EQ(apiErrorOf([&] { TestKit::runSync(api.send(APIRequest::get("s/500.php"))); }), APIError::http(500));
    EXPECT_EQ(apiErrorOf([&] { TestKit::runSync(api.send(APIRequest::get("s/304.php"))); }), APIError::http(304));
}

TEST_F(NetworkClientTest, TransportFailuresAndCancellation)
{
    // A stall is a timeout once the request's limit passes on the clock.
    server.script("GET", path("slow/x.php"), ServedAnswer{.stall = true});
    auto api = client();
    // A 15-second limit instead of the default, so advancing the clock by exactly 15 seconds is
    // enough to trip it.
    auto stalled = api.send(APIRequest::get("slow/x.php", {}, APIRequest::CachePolicy::networkOnly, 15));
    // Waits until the server has the request, so the clock moves only once the request is in
    // flight.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 1; }));
    clock->advance(std::chrono::seconds(15));
    EXPECT_EQ(apiErrorOf([&] { TestKit::runSync(std::move(stalled)); }), APIError::transport(-1001));

    // A cancel mid-flight is a cancellation, not a transport error.
    Support::CancelSource source;
    // Uses the same stalling endpoint, so the request can only end through the cancel.
    auto cancelled = api.send(APIRequest::get("slow/x.php"), source.token());
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 2; }));
    source.cancel();
    EXPECT_THROW(TestKit::runSync(std::move(cancelled)), Support::CancellationError);

    // Nothing listens: cannot connect.
    const QUrl refused("http://127.0.0.1:" + QString::number(LoopbackServer::closedPort()));
    URLSessionMemeAPI nowhere(URLSessionMemeAPI::baseURL(refused), "1", credentials, http);
    EXPECT_EQ(apiErrorOf([&] { TestKit::runSync(nowhere.send(APIRequest::get("a/b.php"))); }), APIError::transport(-1004));
}

TEST_F(NetworkClientTest, NothingIsSentForABodyJsonCannotHold)
{
    auto api = client();
    // NaN and negative infinity have no JSON form, so send throws JsonError.
    EXPECT_THROW(TestKit::runSync(api.send(APIRequest::post("x/y.php", {{"n", JSONValue::number(std::nan(""))}}))),
                 Support::Json::JsonError);
    EXPECT_THROW(TestKit::runSync(api.send(APIRequest::post("x/y.php", {{"n", JSONValue::number(-INFINITY)}}))),
                 Support::Json::JsonError);
    // The server saw nothing, so serialisation fails before any connection is made.
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(NetworkClientTest, CredentialsNeverFollowARedirectToAnotherOrigin)
{
    LoopbackServer elsewhere;
    // The redirect target is a second loopback server on its own port, and so a different origin.
    server.script("GET", path("r/start.php"), ServedAnswer::redirect(302, elsewhere.url("/landing").toEncoded()));
    elsewhere.script("GET", "/landing", ServedAnswer::json("{}"));
    credentials->set(APICredentials{"17", QString("tok"), 1});
    auto api = client(credentials);
    EXPECT_EQ(TestKit::runSync(api.send(APIRequest::get("r/start.php"))), "{}");
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].header("AccessToken"), QByteArray("tok"));
    const auto away = elsewhere.requests();
    ASSERT_EQ(away.size(), 1);
    EXPECT_EQ(away[0].header("AccountId"), std::nullopt);
    EXPECT_EQ(away[0].header("AccessToken"), std::nullopt);
    // The app version still goes to the other origin; only AccountId and AccessToken are dropped.
    EXPECT_EQ(away[0].header("AppVersion"), QByteArray("1.4"));
}

TEST_F(NetworkClientTest, CredentialsThatWouldAddHeaderLinesAreNeverSent)
{
    server.script("GET", path("a/b.php"), ServedAnswer::json("{}"));
    auto api = client(credentials);
    // Each value would break a header line: CR LF, a bare LF and a NUL character.
    for (const APICredentials& smuggling : {APICredentials{"17\r\nX-Admin: 1", std::nullopt, 1},
                                            APICredentials{"17", QString("tok\nX-Admin: 1"), 1},
                                            APICredentials{QString("17") + QChar(0) + "1", std::nullopt, 1}}) {
        credentials->set(smuggling);
        EXPECT_EQ(apiErrorOf([&] { TestKit::runSync(api.send(APIRequest::get("a/b.php"))); }),
                  APIError::transport(Platform::TransportError::badURL));
    }
    // Refusal happens before sending, so no request reaches the server.
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(NetworkClientTest, AnswersThatCannotBeReadWholeAreTransportFailures)
{
    server.script("GET", path("z/broken.php"),
                  ServedAnswer{200, {{"Content-Type", "application/json"}, {"Content-Encoding", "gzip"}}, "hello"});
    // One byte past maximumAnswerBytes is enough to fail the read.
    server.script("GET", path("z/huge.php"), ServedAnswer{.generatedBytes = URLSessionMemeAPI::maximumAnswerBytes + 1});
    auto api = client();
    EXPECT_EQ(apiErrorOf([&] { TestKit::runSync(api.send(APIRequest::get("z/broken.php"))); }),
              APIError::transport(Platform::TransportError::cannotDecodeContentData));
    EXPECT_EQ(apiErrorOf([&] { TestKit::runSync(api.send(APIRequest::get("z/huge.php"))); }),
              APIError::transport(Platform::TransportError::dataLengthExceedsMaximum));
}

// No fixture: makeURLRequest builds a request without sending it, so a NetworkHttp with default
// arguments is enough.
TEST(NetworkClient, URLsAndTimeLimits)
{
    auto store = std::make_shared<APICredentialsStore>();
    URLSessionMemeAPI api(QUrl("https://api.example.com/api/drollhub/v3/"), "", store,
                          std::make_shared<Platform::NetworkHttp>());
    const auto request = api.makeURLRequest(APIRequest::get("account/privacy/get.php"));
    EXPECT_EQ(request.url, QUrl("https://api.example.com/api/drollhub/v3/account/privacy/get.php"));
    // With no limit given on the request, the idle limit defaults to 60 seconds.
    EXPECT_EQ(request.idleLimit, std::chrono::seconds(60));
    EXPECT_EQ(api.makeURLRequest(APIRequest::get("a.php", {}, APIRequest::CachePolicy::networkOnly, 15)).idleLimit,
              std::chrono::seconds(15));
    // Space, # and ? in an endpoint name are percent-encoded, so they stay in the path instead of
    // starting a fragment or a query.
    EXPECT_EQ(api.makeURLRequest(APIRequest::get("a b#?.php")).url.toEncoded(),
              "https://api.example.com/api/drollhub/v3/a%20b%23%3F.php");
    EXPECT_EQ(api.makeURLRequest(APIRequest::get("delete.php")).url.path(), "/api/drollhub/v3/delete.php");
    const auto headers = request.headers;
    // AppVersion is sent even when the version string is empty.
    EXPECT_TRUE(std::find(headers.begin(), headers.end(), std::pair<QByteArray, QByteArray>("AppVersion", "")) != headers.end())
        << "sent even when empty";

    URLSessionMemeAPI noSlash(QUrl("https://api.example.com/base"), "", store, std::make_shared<Platform::NetworkHttp>());
    // A base without a trailing slash is still joined with one, giving /base/a.php rather than
    // replacing base.
    EXPECT_EQ(noSlash.makeURLRequest(APIRequest::get("a.php")).url.path(), "/base/a.php");
    // baseURL keeps the scheme, host and port and appends the API path.
    EXPECT_EQ(URLSessionMemeAPI::baseURL(QUrl("https://api.example.com:8443")),
              QUrl("https://api.example.com:8443/api/drollhub/v3/"));
    EXPECT_EQ(URLSessionMemeAPI::productionBaseURL().scheme(), "https");
    EXPECT_EQ(URLSessionMemeAPI::productionBaseURL().path(), "/api/drollhub/v3/");
}
