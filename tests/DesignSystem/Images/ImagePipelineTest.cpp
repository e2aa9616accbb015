/*
 * Runs ImagePipeline against a loopback server, using the real NetworkHttp and a URL cache in a
 * temporary folder. Each test gets a fresh server and folder from the fixture. Tests count the
 * requests the server saw for each path. They check request sharing for concurrent loads and
 * memory entries keyed by URL and size. They also check failure kinds, scheme refusal, the on-disk
 * URL cache across pipelines, GIF thinning and the memory limit.
 */
#include "DesignSystem/Fixtures/Pictures.h"
#include "DesignSystem/Images/ImageLoadError.h"
#include "DesignSystem/Images/ImagePipeline.h"
#include "Platform/Http.h"
#include "Support/Kit/LoopbackServer.h"
#include "Support/Kit/RunSync.h"
#include "Support/Kit/TemporaryFolder.h"

#include <gtest/gtest.h>

using namespace DesignSystem;
using DesignSystemFixtures::gif;
using DesignSystemFixtures::picture;
using TestKit::runSync;
using TestKit::ServedAnswer;

namespace {

class ImagePipelineTest : public testing::Test {
protected:
    // Every pipeline made here uses the same cache folder, so a later pipeline sees what an
    // earlier one stored on disk.
    std::shared_ptr<ImagePipeline> makePipeline(ImagePipeline::Configuration configuration = {})
    {
        return std::make_shared<ImagePipeline>(std::make_shared<Platform::NetworkHttp>(),
                                               ImagePipeline::cacheFolder(caches.path()), configuration);
    }

    // Counts the served requests whose path matches exactly.
    qsizetype requestsTo(const QByteArray& path) const
    {
        qsizetype count = 0;
        for (const TestKit::ServedRequest& request : server.requests())
            count += request.path == path ? 1 : 0;
        return count;
    }

    // A PNG-typed answer, with a Cache-Control header only when one is given.
    static ServedAnswer pictureAnswer(QByteArray body, QByteArray cacheControl = {})
    {
        ServedAnswer answer;
        answer.body = std::move(body);
        answer.headers = {{"Content-Type", "image/png"}};
        if (!cacheControl.isEmpty())
            answer.headers.append({"Cache-Control", cacheControl});
        return answer;
    }

    // Runs the task and returns its error of type Error. Other exception kinds propagate, and a
    // success throws runtime_error so that the test fails.
    template<typename Error>
    static Error failureOf(Support::Task<LoadedImage> task)
    {
        try {
            runSync(std::move(task));
        } catch (const Error& error) {
            return error;
        }
        throw std::runtime_error("the load did not fail as expected");
    }

    TestKit::LoopbackServer server;
    TestKit::TemporaryFolder caches;
};

} // namespace

TEST_F(ImagePipelineTest, ConcurrentLoadsOfOneURLShareOneRequestAndOneImage)
{
    server.script("GET", "/cat.png", pictureAnswer(picture(QSize(400, 300))));
    auto pipeline = makePipeline();
    const QUrl url = server.url("/cat.png");

    // Both loads start before either runs, so the in-flight count of 1 shows that the second
    // joined the first.
    auto first = pipeline->image(url, 200);
    auto second = pipeline->image(url, 200);
    EXPECT_EQ(pipeline->inFlightCount(), 1);
    const LoadedImage a = runSync(std::move(first));
    const LoadedImage b = runSync(std::move(second));

    EXPECT_EQ(requestsTo("/cat.png"), 1);
    EXPECT_EQ(a, b);
    // 400×300 bounded at 200 becomes 200×150.
    EXPECT_EQ(a.image->size(), QSizeF(200, 150));
    EXPECT_EQ(pipeline->inFlightCount(), 0);
    EXPECT_EQ(pipeline->memoryEntryCount(), 1);
    EXPECT_TRUE(pipeline->hasMemoryEntry(ImagePipeline::cacheKey(url, 200)));

    // Later calls are answered from memory.
    EXPECT_EQ(runSync(pipeline->image(url, 200)), a);
    EXPECT_EQ(requestsTo("/cat.png"), 1);
}

TEST_F(ImagePipelineTest, AnotherSizeIsAnotherEntryDecodedFromTheSameDownload)
{
    server.script("GET", "/cat.png", pictureAnswer(picture(QSize(400, 300))));
    auto pipeline = makePipeline();
    const QUrl url = server.url("/cat.png");

    // The second size needs no new request, yet it is a separate memory entry.
    const LoadedImage large = runSync(pipeline->image(url, 200));
    const LoadedImage small = runSync(pipeline->image(url, 40));
    EXPECT_EQ(large.image->size(), QSizeF(200, 150));
    EXPECT_EQ(small.image->size(), QSizeF(40, 30));
    EXPECT_EQ(pipeline->memoryEntryCount(), 2);
    EXPECT_EQ(requestsTo("/cat.png"), 1);
    EXPECT_NE(ImagePipeline::cacheKey(url, 200), ImagePipeline::cacheKey(url, 40));
    // The key is the URL text, "#", and the size.
    EXPECT_EQ(ImagePipeline::cacheKey(url, 200), url.toString() + QStringLiteral("#200"));
}

TEST_F(ImagePipelineTest, FailuresLeaveNothingInFlightSoARetryRequestsAgain)
{
    struct Case {
        QByteArray path;
        ServedAnswer answer;
        ImageLoadError::Kind kind;
    };
    // Status 404 and 500 give BadServerResponse. A body that is no picture, or an empty one, gives
    // CannotDecodeContentData.
    const Case cases[] = {
        {"/missing.png", ServedAnswer{404, {}, "not here"}, ImageLoadError::Kind::BadServerResponse},
        {"/broken.png", ServedAnswer{500, {}, {}}, ImageLoadError::Kind::BadServerResponse},
        {"/garbage.png", pictureAnswer("these bytes are no picture"), ImageLoadError::Kind::CannotDecodeContentData},
        {"/empty.png", pictureAnswer({}), ImageLoadError::Kind::CannotDecodeContentData},
    };
    auto pipeline = makePipeline();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.constData());
        server.script("GET", c.path, c.answer);
        const QUrl url = server.url(c.path);
        auto first = pipeline->image(url, 100);
        // The joined load shares the first one's failure.
        auto joined = pipeline->image(url, 100);
        EXPECT_EQ(failureOf<ImageLoadError>(std::move(first)).kind(), c.kind);
        EXPECT_EQ(failureOf<ImageLoadError>(std::move(joined)).kind(), c.kind);
        EXPECT_EQ(pipeline->inFlightCount(), 0);
        EXPECT_EQ(requestsTo(c.path), 1);

        // After a failure nothing is in flight or in memory, so a retry reaches the server again.
        EXPECT_EQ(failureOf<ImageLoadError>(pipeline->image(url, 100)).kind(), c.kind);
        EXPECT_EQ(requestsTo(c.path), 2);
        EXPECT_EQ(pipeline->memoryEntryCount(), 0);
    }
    // Each kind maps to a fixed numeric code.
    EXPECT_EQ(ImageLoadError(ImageLoadError::Kind::BadServerResponse).code(), -1011);
    EXPECT_EQ(ImageLoadError(ImageLoadError::Kind::CannotDecodeContentData).code(), -1016);
}

TEST_F(ImagePipelineTest, TransportFailuresPassThroughUnchanged)
{
    auto pipeline = makePipeline();
    // A closed port gives cannotConnectToHost as a TransportError, not wrapped in ImageLoadError.
    const QUrl closed(QStringLiteral("http://127.0.0.1:%1/x.png").arg(TestKit::LoopbackServer::closedPort()));
    EXPECT_EQ(failureOf<Platform::TransportError>(pipeline->image(closed, 100)).code(),
              Platform::TransportError::cannotConnectToHost);
    EXPECT_EQ(pipeline->inFlightCount(), 0);
}

TEST_F(ImagePipelineTest, PicturesPastTheCapOrUndecodableAreTransportFailuresAndNotCached)
{
    // A body one byte over maximumDownloadBytes fails with dataLengthExceedsMaximum.
    server.script("GET", "/huge.png", ServedAnswer{.generatedBytes = ImagePipeline::maximumDownloadBytes + 1});
    // The gzip header over a non-gzip body fails content decoding, even though max-age=600 would
    // allow caching.
    ServedAnswer undecodable = pictureAnswer("not gzip", "max-age=600");
    undecodable.headers.append(std::pair<QByteArray, QByteArray>("Content-Encoding", "gzip"));
    server.script("GET", "/broken.png", undecodable);
    auto pipeline = makePipeline();
    EXPECT_EQ(failureOf<Platform::TransportError>(pipeline->image(server.url("/huge.png"), 100)).code(),
              Platform::TransportError::dataLengthExceedsMaximum);
    EXPECT_EQ(failureOf<Platform::TransportError>(pipeline->image(server.url("/broken.png"), 100)).code(),
              Platform::TransportError::cannotDecodeContentData);
    EXPECT_EQ(pipeline->inFlightCount(), 0);
    // A fresh pipeline on the same folder fails the same way, showing the failed answer was not
    // stored.
    EXPECT_EQ(failureOf<Platform::TransportError>(makePipeline()->image(server.url("/broken.png"), 100)).code(),
              Platform::TransportError::cannotDecodeContentData)
        << "nothing was kept in the URL cache";
}

TEST_F(ImagePipelineTest, RefusesEverythingButHttpsAndLoopbackHttp)
{
    struct Case {
        QString url;
        int code;
    };
    // file, qrc, data and ftp are unsupported. Plain http to a host that is not loopback is
    // insecure.
    const Case cases[] = {
        {QStringLiteral("file:///etc/passwd"), Platform::TransportError::unsupportedURL},
        {QStringLiteral("qrc:/qt-project.org/imports/DesignSystem/icons/photo.svg"), Platform::TransportError::unsupportedURL},
        {QStringLiteral("data:image/png;base64,iVBORw0KGgo="), Platform::TransportError::unsupportedURL},
        {QStringLiteral("ftp://example.com/a.png"), Platform::TransportError::unsupportedURL},
        {QStringLiteral("http://example.com/a.png"), Platform::TransportError::insecureConnection},
    };
    auto pipeline = makePipeline();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        EXPECT_EQ(failureOf<Platform::TransportError>(pipeline->image(QUrl(c.url), 100)).code(), c.code);
        EXPECT_EQ(pipeline->inFlightCount(), 0);
    }
    // Each refusal happens before any request reaches the server.
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(ImagePipelineTest, TheURLCacheAnswersANewPipelineWithoutTheNetwork)
{
    // max-age=0 is still stored and answers a new pipeline without a request. The no-store answer
    // is fetched again.
    server.script("GET", "/kept.png", pictureAnswer(picture(QSize(30, 30)), "max-age=0"));
    server.script("GET", "/private.png", pictureAnswer(picture(QSize(30, 30)), "no-store"));
    runSync(makePipeline()->image(server.url("/kept.png"), 100));
    runSync(makePipeline()->image(server.url("/private.png"), 100));

    auto later = makePipeline();
    EXPECT_EQ(runSync(later->image(server.url("/kept.png"), 100)).image->size(), QSizeF(30, 30));
    runSync(later->image(server.url("/private.png"), 100));
    EXPECT_EQ(requestsTo("/kept.png"), 1);
    EXPECT_EQ(requestsTo("/private.png"), 2);
}

TEST_F(ImagePipelineTest, AnimatedGifsStayAnimatedAndLongOnesAreThinned)
{
    // 91 frames at 4 cs are thinned to 46 frames, each playing 8 cs.
    server.script("GET", "/long.gif", pictureAnswer(gif(QSize(20, 10), 91, 4)));
    const LoadedImage loaded = runSync(makePipeline()->image(server.url("/long.gif"), 100));
    ASSERT_TRUE(loaded.isAnimated());
    EXPECT_EQ(loaded.image->frames().size(), 46);
    EXPECT_NEAR(loaded.image->duration(), 46 * 0.08, 1e-9);
}

TEST_F(ImagePipelineTest, PicturesOverTheMemoryLimitAreNotKeptInMemory)
{
    server.script("GET", "/big.png", pictureAnswer(picture(QSize(100, 100))));
    // The limit is one byte under 100 × 100 × 4 = 40000, so the 40000-byte picture is not kept in
    // memory.
    auto pipeline = makePipeline(ImagePipeline::Configuration{100 * 100 * 4 - 1, {}});
    runSync(pipeline->image(server.url("/big.png"), 100));
    EXPECT_EQ(pipeline->memoryEntryCount(), 0);
    // The URL cache still spares the network.
    runSync(pipeline->image(server.url("/big.png"), 100));
    EXPECT_EQ(requestsTo("/big.png"), 1);
}
