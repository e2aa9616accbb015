/*
 * Runs the sample HTTP server inside the test process on a loopback port and points the app's real
 * API client, Giphy service, repositories and use cases at it. The tests check that the promoted
 * list, searches and GIF browsing match the catalogue, and that its pictures can be prepared as
 * still and animated media. `SetUp` installs the routes before binding, because the routes read
 * `origin` only once the port is known. A separate test shows that `SampleCatalog` draws each
 * picture lazily, only once, and shares the bytes across threads and copies.
 */
#include "DataLayer/Api/APICredentials.h"
#include "DataLayer/Api/URLSessionMemeAPI.h"
#include "DataLayer/Creation/GiphyWebService.h"
#include "DataLayer/Creation/MediaRepositoryImpl.h"
#include "DataLayer/Creation/TemplateRepositoryImpl.h"
#include "Domain/Memes/TemplateUseCasesImpl.h"
#include "Platform/Http.h"
#include "Support/Kit/RunSync.h"
#include "Support/Kit/TemporaryFolder.h"
#include "tools/sample-server/SampleCatalog.h"
#include "tools/sample-server/SampleRoutes.h"

#include <QDir>
#include <gtest/gtest.h>
#include <httplib.h>
#include <thread>

namespace {

// The sample server in this process, and the app's own data road (client, repositories, use cases) against it:
// what the demo relies on.
class SampleServerTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The origin callback reads `origin` when a request is served, so URLs in responses carry
        // the port assigned just below.
        SampleServer::installRoutes(server, catalog(), [this] { return origin; }, nullptr);
        // `bind_to_any_port` returns a negative value on failure, which the assertion catches
        // before anything else starts.
        const int port = server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        origin = QStringLiteral("http://127.0.0.1:%1").arg(port);
        // `listen_after_bind` blocks until `stop`, so it runs on its own thread; `TearDown` stops
        // the server and joins that thread.
        listening = std::thread([this] { server.listen_after_bind(); });

        auto http = std::make_shared<Platform::NetworkHttp>();
        auto credentials = std::make_shared<DataLayer::APICredentialsStore>();
        // The meme API and the Giphy service both point at the same local origin, so no request
        // leaves the machine.
        auto api = std::make_shared<DataLayer::URLSessionMemeAPI>(
            DataLayer::URLSessionMemeAPI::baseURL(QUrl(origin)), QStringLiteral("1.0"), credentials, http);
        DataLayer::GiphyWebService giphy(QStringLiteral("sample"), http, DataLayer::GiphyWebService::baseURL(QUrl(origin)));
        templates = std::make_shared<Domain::TemplateUseCasesImpl>(
            std::make_shared<DataLayer::TemplateRepositoryImpl>(api, giphy, credentials));
        // Downloaded media is cached in this test's own temporary folder.
        media = std::make_shared<DataLayer::MediaRepositoryImpl>(cache.path(), http);
    }

    void TearDown() override
    {
        // `stop` makes `listen_after_bind` return; without it, the join below would wait forever.
        server.stop();
        if (listening.joinable())
            listening.join();
    }

    // Function-local statics build one catalogue per process on first use and share it with every
    // test. `scratch` is constructed first, so it is destroyed after the catalogue that draws into
    // it.
    static const SampleServer::SampleCatalog& catalog()
    {
        static const TestKit::TemporaryFolder scratch;
        static const SampleServer::SampleCatalog made = SampleServer::SampleCatalog::make(scratch.path());
        return made;
    }

    httplib::Server server;
    std::thread listening;
    QString origin;
    TestKit::TemporaryFolder cache;
    std::shared_ptr<Domain::TemplateUseCases> templates;
    std::shared_ptr<DataLayer::MediaRepositoryImpl> media;
};

TEST_F(SampleServerTest, ServesTheCataloguesTheGridAsksFor)
{
    // `runSync` waits for the asynchronous result, so the checks below see a finished list.
    const QList<Domain::Template> promoted = TestKit::runSync(templates->promoted());
    ASSERT_EQ(promoted.size(), catalog().memes().size());
    EXPECT_EQ(promoted[0].title, "Sunrise Over Hills");
    EXPECT_EQ(promoted[0].pixelSize, (Domain::PixelSize{600, 450}));
    // The image URL points back at this server, which is what lets `prepare` download it later.
    EXPECT_EQ(promoted[0].imageURL, QUrl(origin + "/media/sunrise.jpg"));
    EXPECT_FALSE(promoted[0].isAnimated);

    const Domain::TemplatePage cats = TestKit::runSync(templates->search(Domain::TemplateKind::memes, "cat", 0));
    ASSERT_EQ(cats.templates.size(), 1);
    EXPECT_EQ(cats.templates[0].title, "Sleepy Cat");

    const Domain::TemplatePage gifs = TestKit::runSync(templates->browse(Domain::TemplateKind::gifs, 0));
    ASSERT_EQ(gifs.templates.size(), catalog().gifs().size());
    // A single page holds every GIF in the catalogue, so there is no further page.
    EXPECT_FALSE(gifs.hasMore);
    for (const Domain::Template& gif : gifs.templates)
        EXPECT_TRUE(gif.isAnimated) << gif.title.toStdString();
    const Domain::TemplatePage hearts = TestKit::runSync(templates->search(Domain::TemplateKind::gifs, "heart", 0));
    ASSERT_EQ(hearts.templates.size(), 1);
    EXPECT_EQ(hearts.templates[0].title, "Pulsing Heart");
}

TEST_F(SampleServerTest, ServesPicturesTheEditorCanPrepare)
{
    const QList<Domain::Template> promoted = TestKit::runSync(templates->promoted());
    ASSERT_FALSE(promoted.isEmpty());
    // `prepare` downloads the template's image through the shared HTTP client and reads its pixel
    // size from the file.
    const Domain::PreparedMedia still =
        TestKit::runSync(media->prepare(Domain::MemeBackground::fromTemplate(promoted[0]), QUrl::fromLocalFile(cache.path())));
    EXPECT_EQ(still.kind, Domain::PreparedMedia::Kind::still);
    EXPECT_EQ(still.pixelSize, (Domain::PixelSize{600, 450}));

    const Domain::TemplatePage gifs = TestKit::runSync(templates->browse(Domain::TemplateKind::gifs, 0));
    ASSERT_FALSE(gifs.templates.isEmpty());
    const Domain::PreparedMedia moving = TestKit::runSync(
        media->prepare(Domain::MemeBackground::fromTemplate(gifs.templates[0]), QUrl::fromLocalFile(cache.path())));
    // The first GIF in the browse results must come back as animated media, not as a still frame.
    EXPECT_EQ(moving.kind, Domain::PreparedMedia::Kind::animated);
}

} // namespace

TEST(SampleCatalog, DrawsEachPictureOnceWhenFirstAskedFor)
{
    const TestKit::TemporaryFolder scratch;
    const SampleServer::SampleCatalog catalog = SampleServer::SampleCatalog::make(scratch.path());
    // An unknown name gives no file and draws nothing.
    EXPECT_EQ(catalog.media(QStringLiteral("no-such.jpg")), std::nullopt);
    // Building the catalogue writes nothing; pictures are drawn only when first asked for.
    EXPECT_TRUE(QDir(scratch.path()).entryList(QDir::Files).isEmpty()); // nothing drawn yet

    // Threads asking at once for one GIF all get the one drawing.
    std::vector<std::optional<SampleServer::MediaFile>> answers(4);
    // Four threads ask for the same GIF at once, to test that concurrent first requests draw it
    // only once.
    std::vector<std::thread> askers;
    for (auto& answer : answers)
        askers.emplace_back([&catalog, &answer] { answer = catalog.media(QStringLiteral("bouncing-ball.gif")); });
    for (auto& asker : askers)
        asker.join();
    ASSERT_TRUE(answers[0]);
    // The bytes start with the GIF file signature.
    EXPECT_TRUE(answers[0]->bytes.startsWith("GIF8"));
    for (const auto& answer : answers) {
        ASSERT_TRUE(answer);
        // `isSharedWith` means every answer points at one buffer, so the GIF was drawn once, not
        // once per thread.
        EXPECT_TRUE(answer->bytes.isSharedWith(answers[0]->bytes));
    }
    // A copy of the catalogue shares what was drawn.
    const SampleServer::SampleCatalog copy = catalog;
    // A copy of the catalogue returns the same buffer, which shows copies share what was already
    // drawn.
    EXPECT_TRUE(copy.media(QStringLiteral("bouncing-ball.gif"))->bytes.isSharedWith(answers[0]->bytes));
}
