#include "ContentCodings.h"
#include "Platform/Http.h"
#include "Support/Kit/LoopbackServer.h"
#include "Support/Kit/RunSync.h"
#include "Support/Kit/TemporaryFolder.h"
#include "Support/Kit/TestClock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>

using namespace Platform;
using TestKit::LoopbackServer;
using TestKit::ServedAnswer;
using ContentCodings::deflated;
using ContentCodings::gzipped;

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

namespace {

ServedAnswer encodedAnswer(QByteArray body, QByteArray coding = "deflate")
{
    ServedAnswer answer = ServedAnswer::json(std::move(body));
    answer.headers.append({"Content-Encoding", std::move(coding)});
    return answer;
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

TEST_F(HttpTest, BodiesThatAreNotWholeInTheirCodingAreTransportFailuresNotCutOffAnswers)
{
    const QByteArray json = "{\"ok\":true,\"items\":[1,2,3]}";
    QByteArray badCheck = deflated(json);
    badCheck[badCheck.size() - 1] = char(badCheck[badCheck.size() - 1] ^ 0x55);
    server.script("GET", "/not-gzip", encodedAnswer("hello", "gzip"));
    server.script("GET", "/json-labelled-gzip", encodedAnswer("{}", "gzip"));
    server.script("GET", "/not-deflate", encodedAnswer("plain text, not a zlib stream"));
    server.script("GET", "/cut-short", encodedAnswer(gzipped(json).chopped(9), "gzip"));
    server.script("GET", "/bad-check", encodedAnswer(badCheck));
    server.script("GET", "/trailing", encodedAnswer(deflated(json) + "junk"));
    server.script("GET", "/unknown-coding", encodedAnswer("whatever", "br"));
    for (const char* path :
         {"/not-gzip", "/json-labelled-gzip", "/not-deflate", "/cut-short", "/bad-check", "/trailing", "/unknown-coding"})
        EXPECT_EQ(transportCode([&] { TestKit::runSync(http.send(requestTo(server.url(path)))); }),
                  TransportError::cannotDecodeContentData)
            << path;

    server.script("GET", "/gzip", encodedAnswer(gzipped(json), "gzip"));
    server.script("GET", "/deflate", encodedAnswer(deflated(json)));
    server.script("GET", "/empty", [] {
        ServedAnswer answer = encodedAnswer({}, "gzip");
        answer.status = 204;
        return answer;
    }());
    const HttpResponse gzip = TestKit::runSync(http.send(requestTo(server.url("/gzip"))));
    EXPECT_EQ(gzip.body, json);
    EXPECT_EQ(gzip.header("Content-Encoding"), std::nullopt) << "the body is no longer encoded";
    EXPECT_EQ(TestKit::runSync(http.send(requestTo(server.url("/deflate")))).body, json);
    EXPECT_EQ(TestKit::runSync(http.send(requestTo(server.url("/empty")))).status, 204);
    EXPECT_EQ(server.requests().first().header("Accept-Encoding"), QByteArray("gzip, deflate"));
}

TEST_F(HttpTest, TheCapCountsDecodedBytes)
{
    // Well compressed, so a few kilobytes on the wire.
    const QByteArray spaces(12 << 20, ' ');
    server.script("GET", "/dense", encodedAnswer(deflated(spaces)));
    HttpRequest request = requestTo(server.url("/dense"));
    request.maximumBytes = 16 << 20;
    EXPECT_EQ(TestKit::runSync(http.send(request)).body, spaces) << "within the cap the whole body arrives";
    request.maximumBytes = 8 << 20;
    EXPECT_EQ(transportCode([&] { TestKit::runSync(http.send(request)); }), TransportError::dataLengthExceedsMaximum);
}

TEST_F(HttpTest, ErrorStatusesAreAnswersWhateverErrorQtNamesForThem)
{
    for (const int status : {400, 401, 403, 404, 405, 407, 409, 410, 418, 422, 429, 500, 501, 502, 503, 504}) {
        const QByteArray path = "/s" + QByteArray::number(status);
        server.script("GET", path, ServedAnswer::json("{\"e\":1}", status));
        const HttpResponse answer = TestKit::runSync(http.send(requestTo(server.url(path))));
        EXPECT_EQ(answer.status, status);
        EXPECT_EQ(answer.body, "{\"e\":1}") << status;
    }
}

TEST_F(HttpTest, HeadersWithLineBreaksOrNulAreRefusedBeforeAnythingIsSent)
{
    server.script("GET", "/h", ServedAnswer{});
    const std::pair<QByteArray, QByteArray> refused[] = {
        {"AccountId", "17\r\nX-Injected: 1"},
        {"AccountId", "17\nX-Injected: 1"},
        {"AccountId", "17\rX"},
        {"AccessToken", QByteArray("secret\0tail", 11)},
        {"X-Name\r\nX-Injected", "1"},
        {QByteArray("X\0Name", 6), "1"},
    };
    for (const auto& header : refused) {
        HttpRequest request = requestTo(server.url("/h"));
        request.headers = {{"Accept", "application/json"}, header};
        try {
            TestKit::runSync(http.send(request));
            ADD_FAILURE() << "sent " << header.first.toStdString();
        } catch (const TransportError& error) {
            EXPECT_EQ(error.code(), TransportError::badURL);
            EXPECT_FALSE(error.message().contains(u"secret")) << "values may be credentials";
            EXPECT_FALSE(error.message().contains(u"17"));
        }
        EXPECT_THROW(TestKit::runSync(http.download(request, QDir::temp().filePath("never-written"))), TransportError);
    }
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(QDir::temp().filePath("never-written")));
}

TEST_F(HttpTest, AByteCapEndsTheExchangeNearTheCap)
{
    constexpr qint64 cap = 1 << 20;
    server.script("GET", "/stated", ServedAnswer{.generatedBytes = cap + 1});
    server.script("GET", "/exact", ServedAnswer{.generatedBytes = cap, .chunked = true});
    // No length to judge by, and the rest never comes: only a cap checked while reading ends this.
    server.script("GET", "/endless", ServedAnswer{.generatedBytes = 64 * cap, .chunked = true, .stallAfterBytes = 2 * cap});
    server.script("GET", "/big-redirect", [] {
        ServedAnswer answer = ServedAnswer::redirect(302, "/exact");
        answer.body = QByteArray(cap - 10, 'r');
        return answer;
    }());

    const auto capped = [&](const char* path) {
        HttpRequest request = requestTo(server.url(path));
        request.maximumBytes = cap;
        return request;
    };
    EXPECT_EQ(transportCode([&] { TestKit::runSync(http.send(capped("/stated"))); }),
              TransportError::dataLengthExceedsMaximum);
    EXPECT_EQ(transportCode([&] { TestKit::runSync(http.send(capped("/endless")), std::chrono::seconds(5)); }),
              TransportError::dataLengthExceedsMaximum);
    EXPECT_EQ(TestKit::runSync(http.send(capped("/exact"))).body.size(), cap);
    EXPECT_EQ(TestKit::runSync(http.send(capped("/big-redirect"))).body.size(), cap) << "each answer has the cap";
    EXPECT_EQ(TestKit::runSync(http.send(requestTo(server.url("/stated")))).body.size(), cap + 1) << "no cap";
}

TEST_F(HttpTest, DownloadsStreamIntoTheFileAndLeaveItWholeOrUntouched)
{
    TestKit::TemporaryFolder folder;
    const QString file = folder.filePath("media/clip.mp4");
    constexpr qint64 size = 3 << 20;
    server.script("GET", "/clip", ServedAnswer{.generatedBytes = size, .chunked = true});
    server.script("GET", "/empty", ServedAnswer{.status = 200});
    server.script("GET", "/missing", ServedAnswer::json("not here", 404));
    server.script("GET", "/cut", ServedAnswer{.dropConnection = true});
    server.script("GET", "/broken", encodedAnswer("not deflate"));
    server.script("GET", "/huge", ServedAnswer{.generatedBytes = 2 * size, .chunked = true});

    const HttpResponse whole = TestKit::runSync(http.download(requestTo(server.url("/clip")), file));
    EXPECT_EQ(whole.status, 200);
    EXPECT_TRUE(whole.body.isEmpty());
    EXPECT_EQ(contentOf(file), QByteArray(size, 'x'));
    EXPECT_EQ(QFileInfo(file).permissions() & 0x0077, 0) << "owner only";

    // Failures and other statuses leave the file as it was, and nothing beside it.
    HttpRequest huge = requestTo(server.url("/huge"));
    huge.maximumBytes = size;
    EXPECT_EQ(transportCode([&] { TestKit::runSync(http.download(huge, file)); }),
              TransportError::dataLengthExceedsMaximum);
    EXPECT_EQ(transportCode([&] { TestKit::runSync(http.download(requestTo(server.url("/cut")), file)); }),
              TransportError::networkConnectionLost);
    EXPECT_EQ(transportCode([&] { TestKit::runSync(http.download(requestTo(server.url("/broken")), file)); }),
              TransportError::cannotDecodeContentData);
    EXPECT_EQ(TestKit::runSync(http.download(requestTo(server.url("/missing")), file)).status, 404);
    EXPECT_EQ(contentOf(file), QByteArray(size, 'x'));
    EXPECT_EQ(QDir(folder.filePath("media")).entryList(QDir::Files | QDir::Hidden), QStringList{"clip.mp4"});

    const QString empty = folder.filePath("media/empty.bin");
    EXPECT_EQ(TestKit::runSync(http.download(requestTo(server.url("/empty")), empty)).status, 200);
    EXPECT_TRUE(QFileInfo(empty).isFile());
    EXPECT_EQ(QFileInfo(empty).size(), 0);
}

TEST_F(HttpTest, ACancelledDownloadLeavesNoPartialFile)
{
    TestKit::TemporaryFolder folder;
    server.script("GET", "/slow", ServedAnswer{.generatedBytes = 4 << 20, .chunked = true, .stallAfterBytes = 1 << 20});
    Support::CancelSource source;
    auto task = http.download(requestTo(server.url("/slow")), folder.filePath("slow.bin"), source.token());
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 1; }));
    QTest::qWait(100); // let part of the body arrive (ordering only)
    source.cancel();
    EXPECT_THROW(TestKit::runSync(std::move(task)), Support::CancellationError);
    EXPECT_TRUE(folder.dir().entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(HttpTest, AnAnswerIsCutAtTheCapOrWhereTheReaderStops)
{
    constexpr qint64 cap = 1 << 20;
    server.script("GET", "/huge", ServedAnswer{.generatedBytes = 5 * cap});
    server.script("GET", "/huge-chunked", ServedAnswer{.generatedBytes = 5 * cap, .chunked = true, .stallAfterBytes = 2 * cap});
    server.script("GET", "/small", ServedAnswer{.body = "12345"});
    server.script("GET", "/page", ServedAnswer{.body = "<html><head></head><body>" + QByteArray(cap, 'b'), .chunked = true});

    for (const char* path : {"/huge", "/huge-chunked"}) {
        HttpRequest request = requestTo(server.url(path));
        request.maximumBytes = cap;
        request.cutsAtMaximum = true;
        const HttpResponse cut = TestKit::runSync(http.send(request), std::chrono::seconds(10));
        EXPECT_EQ(cut.status, 200) << path;
        EXPECT_EQ(cut.body.size(), cap) << path;
        EXPECT_TRUE(cut.isCut) << path;
    }
    HttpRequest small = requestTo(server.url("/small"));
    small.maximumBytes = cap;
    small.cutsAtMaximum = true;
    const HttpResponse whole = TestKit::runSync(http.send(small));
    EXPECT_EQ(whole.body, "12345");
    EXPECT_FALSE(whole.isCut);

    HttpRequest page = requestTo(server.url("/page"));
    qsizetype seen = 0;
    page.stopsAfter = [&seen](QByteArrayView piece) {
        seen += piece.size();
        return seen >= 10;
    };
    const HttpResponse stopped = TestKit::runSync(http.send(page));
    EXPECT_TRUE(stopped.isCut);
    EXPECT_LT(stopped.body.size(), cap) << "reading ended long before the end";
    EXPECT_TRUE(stopped.body.startsWith("<html><head>"));
}

TEST_F(HttpTest, TheTotalLimitCoversTheWholeExchange)
{
    // The idle limit (a minute) is far off; the total limit ends the exchange.
    server.script("GET", "/slow", ServedAnswer{.generatedBytes = 1 << 20, .chunked = true, .stallAfterBytes = 1000});
    HttpRequest request = requestTo(server.url("/slow"));
    request.totalLimit = std::chrono::seconds(10);
    auto task = http.send(request);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 1; }));
    clock->advance(std::chrono::seconds(9));
    TestKit::drainEvents();
    EXPECT_FALSE(task.isReady());
    clock->advance(std::chrono::seconds(1));
    EXPECT_EQ(transportCode([&] { TestKit::runSync(std::move(task)); }), TransportError::timedOut);
    server.releaseStalls();

    server.script("GET", "/quick", ServedAnswer{.body = "ok"});
    HttpRequest quick = requestTo(server.url("/quick"));
    quick.totalLimit = std::chrono::seconds(10);
    EXPECT_EQ(TestKit::runSync(http.send(quick)).body, "ok");
    EXPECT_EQ(clock->sleeperCount(), 0u) << "the limit's timer ends with the exchange";
}

TEST_F(HttpTest, RedirectsUpToTheRequestsOwnLimit)
{
    for (int i = 0; i < 6; ++i)
        server.script("GET", "/r" + QByteArray::number(i), ServedAnswer::redirect(302, "/r" + QByteArray::number(i + 1)));
    server.script("GET", "/r6", ServedAnswer{.body = "end"});
    HttpRequest five = requestTo(server.url("/r1"));
    five.maximumRedirects = 5;
    EXPECT_EQ(TestKit::runSync(http.send(five)).body, "end");
    HttpRequest six = requestTo(server.url("/r0"));
    six.maximumRedirects = 5;
    EXPECT_EQ(transportCode([&] { TestKit::runSync(http.send(six)); }), TransportError::tooManyRedirects);
}

TEST_F(HttpTest, ScreenedExchangesConnectOnlyToAdmittedAddresses)
{
    server.script("GET", "/page", ServedAnswer{.body = "hello"});
    server.script("GET", "/to-private", ServedAnswer::redirect(302, "http://10.1.2.3/x"));
    server.script("GET", "/to-link-local", ServedAnswer::redirect(302, "http://169.254.169.254/latest/meta-data"));
    server.script("GET", "/to-mapped", ServedAnswer::redirect(302, "http://[::ffff:192.168.1.1]/"));
    const QByteArray port = QByteArray::number(server.port());

    HttpRequest byName;
    byName.url = QUrl("http://user:secret@localhost:" + port + "/page");
    byName.destinations = HttpRequest::Destinations::publicOrLoopback;
    EXPECT_EQ(TestKit::runSync(http.send(byName)).body, "hello");
    const TestKit::ServedRequest served = server.requests().last();
    EXPECT_EQ(served.header("Host"), "localhost:" + port) << "the host is still named";
    EXPECT_EQ(served.header("Authorization"), std::nullopt) << "credentials in the link are dropped";

    for (const char* path : {"/to-private", "/to-link-local", "/to-mapped"}) {
        HttpRequest request = requestTo(server.url(path));
        request.allowsPlainHttp = true;
        request.destinations = HttpRequest::Destinations::publicOrLoopback;
        EXPECT_EQ(transportCode([&] { TestKit::runSync(http.send(request)); }), TransportError::addressNotAllowed)
            << path;
    }
    const qsizetype before = server.requests().size();
    byName.destinations = HttpRequest::Destinations::publicOnly;
    EXPECT_EQ(transportCode([&] { TestKit::runSync(http.send(byName)); }), TransportError::addressNotAllowed);
    HttpRequest literal = requestTo(server.url("/page"));
    literal.destinations = HttpRequest::Destinations::publicOnly;
    EXPECT_EQ(transportCode([&] { TestKit::runSync(http.send(literal)); }), TransportError::addressNotAllowed);
    EXPECT_EQ(server.requests().size(), before) << "refused before connecting";
}
