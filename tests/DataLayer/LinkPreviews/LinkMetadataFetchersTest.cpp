/*
 * Tests the two link metadata fetchers and runWithin against a loopback server and a TestClock, so
 * time limits move only when the test advances the clock. The page fetcher is checked for which
 * title, picture and video mark it picks, how it decodes charsets, where it stops reading, its
 * time limit, and the redirects, addresses and answers it refuses. The oEmbed fetcher is checked
 * for the request it builds and for the answers that give nothing. runWithin is checked for
 * whichever of the answer and the limit comes first.
 */
#include "DataLayer/LinkPreviews/LinkPresentationFetcher.h"
#include "DataLayer/LinkPreviews/YouTubeOEmbedFetcher.h"

#include "DataLayer/Creation/MediaFixtures.h"
#include "Domain/Chat/YouTubeVideo.h"
#include "Support/Kit/Gate.h"
#include "Support/Kit/LoopbackServer.h"
#include "Support/Kit/RunSync.h"
#include "Support/Kit/TestClock.h"

#include <QTest>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace DataLayer;
using TestKit::LoopbackServer;
using TestKit::ServedAnswer;
using TestKit::runSync;
using namespace std::chrono_literals;

namespace {

// A 200 answer with the given Content-Type, UTF-8 HTML by default.
ServedAnswer html(QByteArray body, QByteArray contentType = "text/html; charset=utf-8")
{
    return ServedAnswer{.headers = {{"Content-Type", contentType}}, .body = std::move(body)};
}

class PageFetcherTest : public ::testing::Test {
protected:
    // Turns a path into a loopback URL and runs the fetch synchronously.
    std::optional<FetchedLinkMetadata> fetch(const QByteArray& path)
    {
        return runSync(fetcher.fetch(server.url(path)));
    }

    std::shared_ptr<TestKit::TestClock> clock = std::make_shared<TestKit::TestClock>();
    std::shared_ptr<Platform::NetworkHttp> http = std::make_shared<Platform::NetworkHttp>(clock, clock);
    LoopbackServer server;
    // A limit of 10 s; the final true lets it reach the loopback server, which a fetcher made
    // without it refuses.
    LinkPresentationFetcher fetcher{http, clock, 10s, true};
};

class OEmbedFetcherTest : public ::testing::Test {
protected:
    std::shared_ptr<TestKit::TestClock> clock = std::make_shared<TestKit::TestClock>();
    std::shared_ptr<Platform::NetworkHttp> http = std::make_shared<Platform::NetworkHttp>(clock, clock);
    LoopbackServer server;
    YouTubeOEmbedFetcher fetcher{http, server.url("/oembed")};
};

} // namespace

TEST_F(PageFetcherTest, TitlesPicturesAndVideoMarksFromThePage)
{
    const QByteArray png = MediaFixtures::png(8, 4);
    // og:title wins over twitter:title and title and is kept unstripped; the relative og:image is
    // resolved against the page and downloaded into imageData.
    server.script("GET", "/story", html(R"(<html><head><title>Plain</title><meta name="twitter:title" content="Tweet">
        <meta property="og:title" content=" Graph  title "><meta property="og:image" content="/pic.png"></head><body>x</body>)"));
    server.script("GET", "/pic.png", ServedAnswer{.headers = {{"Content-Type", "image/png"}}, .body = png});
    // twitter:title wins over title; the twitter:image path has no script, and twitter:player
    // marks the page as a video.
    server.script("GET", "/tweet", html(R"(<meta name="twitter:title" content="Tweet"><meta name="twitter:image" content="/missing.png">
        <meta name="twitter:player" content="https://v.example/e"><title>Plain</title>)"));
    server.script("GET", "/plain", html("<title>Plain</title>"));

    const auto story = fetch("/story");
    ASSERT_TRUE(story);
    EXPECT_EQ(story->title, QString(" Graph  title "));
    EXPECT_EQ(story->imageData, png);
    EXPECT_FALSE(story->isVideo);
    EXPECT_EQ(story->siteName, std::nullopt);
    EXPECT_EQ(story->remoteImageURL, std::nullopt);

    const auto tweet = fetch("/tweet");
    ASSERT_TRUE(tweet);
    EXPECT_EQ(tweet->title, QString("Tweet"));
    EXPECT_EQ(tweet->imageData, std::nullopt) << "a picture that is not there leaves the card without one";
    EXPECT_TRUE(tweet->isVideo);
    EXPECT_EQ(fetch("/plain"), (FetchedLinkMetadata{QString("Plain"), {}, {}, {}, false}));

    const auto requests = server.requests();
    // The first page request carries no cookie and no authorization.
    EXPECT_EQ(requests[0].header("Cookie"), std::nullopt);
    EXPECT_EQ(requests[0].header("Authorization"), std::nullopt);
}

TEST_F(PageFetcherTest, TheCharsetComesFromTheHeaderOrThePage)
{
    // The same word as a Latin-1 byte and as two UTF-8 bytes; the charset comes from the header,
    // or from the meta tag when the header gives none, and every page decodes alike.
    server.script("GET", "/latin", html("<title>Caf\xE9</title>", "text/html; charset=ISO-8859-1"));
    server.script("GET", "/latin-meta", html("<meta charset=\"iso-8859-1\"><title>Caf\xE9</title>", "text/html"));
    server.script("GET", "/utf8", html("<title>Caf\xC3\xA9</title>", "text/html; charset=UTF-8"));
    for (const char* path : {"/latin", "/latin-meta", "/utf8"}) {
        const auto found = fetch(path);
        ASSERT_TRUE(found) << path;
        EXPECT_EQ(found->title, QString::fromUtf8("Caf\xC3\xA9")) << path;
    }
}

TEST_F(PageFetcherTest, ReadingStopsAtOneMebibyteOrAfterTheHead)
{
    // The title that would win comes after the first MiB of a 5 MiB page.
    QByteArray huge = "<html><head><title>Early</title>";
    // Fills the page past 5 MiB, so the og:title that would otherwise win lies beyond the first
    // MiB and is never read.
    while (huge.size() < (5 << 20))
        huge += "<meta name=\"filler\" content=\"0123456789abcdef\">";
    huge += R"(<meta property="og:title" content="Late"></head>)";
    server.script("GET", "/huge", html(huge, "text/html"));
    const auto early = fetch("/huge");
    ASSERT_TRUE(early);
    EXPECT_EQ(early->title, QString("Early"));

    // So does one after the head, also when it arrives in the same piece.
    QByteArray headFirst = R"(<html><head><title>Head</title></HEAD><body><meta property="og:title" content="Body">)";
    // The head ends with an uppercase tag and is followed by 3 MiB, so the og:title in the body is
    // not taken.
    headFirst += QByteArray(3 << 20, 'b');
    server.script("GET", "/head-first", html(headFirst, "text/html"));
    EXPECT_EQ(fetch("/head-first")->title, QString("Head"));
}

TEST_F(PageFetcherTest, ASlowPageIsGivenUpAtTheLimit)
{
    // An answer that never comes until releaseStalls.
    server.script("GET", "/slow", ServedAnswer{.stall = true});
    auto task = fetcher.fetch(server.url("/slow"));
    // Waits for the request to arrive before moving the clock, so the limit's timer is already
    // running.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 1; }));
    // At 9 s the fetch is still open; one more second reaches the 10 s limit, which ends it with
    // nullopt rather than an error.
    clock->advance(9s);
    TestKit::drainEvents();
    EXPECT_FALSE(task.isReady());
    clock->advance(1s);
    EXPECT_EQ(runSync(std::move(task)), std::nullopt);
    // No sleeper is left on the clock after the limit fires.
    EXPECT_EQ(clock->sleeperCount(), 0u);
    // Frees the connection the server is still holding.
    server.releaseStalls();
}

TEST_F(PageFetcherTest, RedirectsAddressesAndAnswersThatGiveNothing)
{
    // /r0 through /r5 each redirect to the next number, and /r6 is the page: from /r1 that takes
    // five redirects, from /r0 six.
    for (int i = 0; i < 6; ++i)
        server.script("GET", "/r" + QByteArray::number(i), ServedAnswer::redirect(302, "/r" + QByteArray::number(i + 1)));
    server.script("GET", "/r6", html("<title>Arrived</title>"));
    EXPECT_EQ(fetch("/r1")->title, QString("Arrived")) << "five redirects are followed";
    EXPECT_EQ(fetch("/r0"), std::nullopt) << "the sixth is refused";

    // A private address and a link-local one are refused as redirect targets, as are an image, a
    // JSON answer and a 404 page.
    server.script("GET", "/to-private", ServedAnswer::redirect(302, "http://192.168.0.10/admin"));
    server.script("GET", "/to-metadata", ServedAnswer::redirect(301, "http://169.254.169.254/latest/meta-data/"));
    server.script("GET", "/picture", ServedAnswer{.headers = {{"Content-Type", "image/png"}}, .body = MediaFixtures::png(8, 4)});
    server.script("GET", "/json", ServedAnswer::json(R"({"title":"no page"})"));
    server.script("GET", "/untyped", ServedAnswer{.body = "<title>no type</title>"});
    server.script("GET", "/gone", ServedAnswer{.status = 404, .headers = {{"Content-Type", "text/html"}}, .body = "<title>Gone</title>"});
    for (const char* path : {"/to-private", "/to-metadata", "/picture", "/json", "/gone"})
        EXPECT_EQ(fetch(path), std::nullopt) << path;
    EXPECT_EQ(fetch("/untyped"), std::nullopt) << "text/plain is no page";

    // The ftp and file schemes and the fetcher without the loopback flag all give nullopt without
    // sending a single request.
    const qsizetype before = server.requests().size();
    EXPECT_EQ(runSync(fetcher.fetch(QUrl("ftp://127.0.0.1/x"))), std::nullopt);
    EXPECT_EQ(runSync(fetcher.fetch(QUrl("file:///etc/passwd"))), std::nullopt);
    LinkPresentationFetcher production{http, clock, 10s};
    EXPECT_EQ(runSync(production.fetch(server.url("/r6"))), std::nullopt) << "loopback only with the test flag";
    EXPECT_EQ(server.requests().size(), before);
}

TEST_F(OEmbedFetcherTest, VideosGetTheirTitleAndThumbnail)
{
    // Only the title is read; author_name is ignored.
    server.script("GET", "/oembed", ServedAnswer::json(R"({"title":"A song","author_name":"x"})"));
    const QUrl link("https://www.youtube.com/watch?v=dQw4w9WgXcQ&t=10s");
    const auto found = runSync(fetcher.fetch(link));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->title, QString("A song"));
    EXPECT_EQ(found->siteName, QString("YouTube"));
    // The thumbnail comes from the link's video id, with the t=10s parameter ignored, and the site
    // name is always "YouTube" here.
    EXPECT_EQ(found->remoteImageURL, Domain::YouTubeVideo{"dQw4w9WgXcQ"}.thumbnailURL());
    EXPECT_TRUE(found->isVideo);
    EXPECT_EQ(found->imageData, std::nullopt);
    const TestKit::ServedRequest request = server.requests().last();
    // The link travels as one escaped url value next to format=json, fully encoded.
    EXPECT_FALSE(request.query.contains('?')) << "the link is one escaped query value";
    const QUrlQuery query(QString::fromLatin1(request.query));
    EXPECT_EQ(query.queryItems(QUrl::FullyDecoded),
              (QList<std::pair<QString, QString>>{{"format", "json"}, {"url", link.toString(QUrl::FullyEncoded)}}));
    EXPECT_EQ(request.header("Accept"), QByteArray("application/json"));
}

TEST_F(OEmbedFetcherTest, AnswersThatGiveNothing)
{
    const QUrl link("https://youtu.be/dQw4w9WgXcQ");
    // An empty object still gives a card: no title, with the site name set.
    server.script("GET", "/oembed", ServedAnswer::json("{}"));
    const auto untitled = runSync(fetcher.fetch(link));
    ASSERT_TRUE(untitled);
    EXPECT_EQ(untitled->title, std::nullopt);
    EXPECT_EQ(untitled->siteName, QString("YouTube"));

    // A 404, text that is not JSON, an array and a non-string title each give nullopt.
    for (const ServedAnswer& answer : {ServedAnswer::json("{}", 404), ServedAnswer::json("<html>"), ServedAnswer::json("[1]"),
                                       ServedAnswer::json(R"({"title":5})")})
    {
        server.script("GET", "/oembed", answer);
        EXPECT_EQ(runSync(fetcher.fetch(link)), std::nullopt) << answer.body.constData();
    }
    const qsizetype before = server.requests().size();
    // A link with no YouTube video id sends nothing.
    EXPECT_EQ(runSync(fetcher.fetch(QUrl("https://vimeo.com/123"))), std::nullopt);
    EXPECT_EQ(server.requests().size(), before) << "no request for a link that is no video";
}

TEST(RunWithin, TheFirstOfAnswerAndLimitWins)
{
    const auto clock = std::make_shared<TestKit::TestClock>();
    TestKit::Gate<std::optional<FetchedLinkMetadata>> slowAnswer;
    bool cancelled = false;
    Support::CancelRegistration registration;
    // The lambdas are no coroutines: each hands back a gate's own task.
    auto slow = runWithin(12s,
                          [&](Support::CancelToken token) -> Support::Task<std::optional<FetchedLinkMetadata>> {
                              // The registration is kept outside the lambda so the cancel callback
                              // stays in place until the limit.
                              registration = token.onCancel([&cancelled] { cancelled = true; });
                              return slowAnswer.wait();
                          },
                          clock);
    // At 11 s the answer is still pending; at 12 s the limit wins with nullopt and the operation
    // is cancelled.
    clock->advance(11s);
    EXPECT_FALSE(slow.isReady());
    clock->advance(1s);
    EXPECT_EQ(runSync(std::move(slow)), std::nullopt);
    EXPECT_TRUE(cancelled) << "the operation is cancelled at the limit";
    slowAnswer.open(FetchedLinkMetadata{QString("late")}); // the late answer changes nothing

    const FetchedLinkMetadata quick{QString("quick")};
    // A gate that is already open answers at once with its value, before the limit.
    EXPECT_EQ(runSync(runWithin(12s, [&](Support::CancelToken) -> Support::Task<std::optional<FetchedLinkMetadata>> {
                                    TestKit::Gate<std::optional<FetchedLinkMetadata>> gate;
                                    gate.open(quick);
                                    return gate.wait();
                                }, clock)),
              quick);
    // An answer of nullopt passes through as nullopt, the same value a timeout gives.
    EXPECT_EQ(runSync(runWithin(12s, [&](Support::CancelToken) -> Support::Task<std::optional<FetchedLinkMetadata>> {
                                    TestKit::Gate<std::optional<FetchedLinkMetadata>> gate;
                                    gate.open(std::nullopt);
                                    return gate.wait();
                                }, clock)),
              std::nullopt);
    EXPECT_EQ(clock->sleeperCount(), 0u) << "an answer ends the timer";
}
