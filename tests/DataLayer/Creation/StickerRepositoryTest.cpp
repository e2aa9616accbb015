/*
 * Checks how the sticker repository chooses its list. It uses the server's list of sticker
 * addresses when that list is usable. Otherwise it falls back to the .png files in a shipped
 * folder. The tests also check how links to shipped stickers are built from a published address.
 * Each fixture writes four empty files into a temporary folder and shares a scripted API that
 * records every request it receives. A last test drives the GIF service's sticker pages through a
 * loopback server and reads back the query strings it sent.
 */
#include "DataLayer/Creation/StickerRepositoryImpl.h"

#include "DataLayer/Api/APIError.h"
#include "DataLayer/Kit/ScriptedMemeAPI.h"
#include "Support/Kit/LoopbackServer.h"
#include "Support/Kit/RunSync.h"
#include "Support/Kit/TemporaryFolder.h"

#include <QFile>
#include <gtest/gtest.h>

using DataLayer::APIError;
using DataLayer::APIRequest;
using DataLayer::StickerRepositoryImpl;
using Domain::StickerSource;
using TestKit::runSync;

namespace {

const QString stickersPath = QStringLiteral("stickers/get.php");

class StickerRepositoryTest : public ::testing::Test {
protected:
    TestKit::TemporaryFolder shipped;
    std::shared_ptr<TestKit::ScriptedMemeAPI> api = std::make_shared<TestKit::ScriptedMemeAPI>();

    void SetUp() override
    {
        // Only the names matter, so the files stay empty; A.PNG beside a.png shows the extension
        // match ignores case, and c.gif is there to be left out.
        for (const char* name : {"b.png", "A.PNG", "c.gif", "a.png"}) {
            QFile file(shipped.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }

    // The expected shipped list is the three .png names in code-point order, so upper-case A.PNG
    // sorts before a.png, and c.gif is absent.
    QList<StickerSource> shippedList() const
    {
        return {StickerSource::bundled(QStringLiteral("A.PNG")), StickerSource::bundled(QStringLiteral("a.png")),
                StickerSource::bundled(QStringLiteral("b.png"))};
    }
};

TEST_F(StickerRepositoryTest, ServerListInItsOrder)
{
    // The entry that is not a URL is dropped, while the other two keep the server's order, 2.png
    // before 1.png.
    api->answer(stickersPath, R"({"status": {"code": 200}, "data": ["https://cdn.example/2.png", "not a url", "https://cdn.example/1.png"]})");
    StickerRepositoryImpl repository(api, shipped.path());

    EXPECT_EQ(runSync(repository.stickers()),
              (QList<StickerSource>{StickerSource::remote(QUrl(QStringLiteral("https://cdn.example/2.png"))),
                                    StickerSource::remote(QUrl(QStringLiteral("https://cdn.example/1.png")))}));
    ASSERT_EQ(api->requests().size(), 1);
    // The single request is a GET with no query that may be answered from the response cache.
    EXPECT_EQ(api->requests().first(), APIRequest::get(stickersPath, {}, APIRequest::CachePolicy::fallBackToCache));
}

TEST_F(StickerRepositoryTest, ShippedStickersStandInForAnUnusableList)
{
    struct Case {
        const char* name;
        TestKit::ScriptedMemeAPI::Reply reply;
    };
    using Reply = TestKit::ScriptedMemeAPI::Reply;
    // Each reply below must make the whole server list unusable, so even the refused reply and the
    // mixed one, which each hold a good address, fall back to the shipped files.
    const QList<Case> cases{
        {"empty list", Reply::answer(R"({"status": {"code": 200}, "data": []})")},
        {"refused", Reply::answer(R"({"status": {"code": 500, "result": "down"}, "data": ["https://cdn.example/1.png"]})")},
        {"a number among the texts", Reply::answer(R"({"status": {"code": 200}, "data": ["https://cdn.example/1.png", 3]})")},
        {"nothing parses", Reply::answer(R"({"status": {"code": 200}, "data": ["", "a b"]})")},
        {"unreachable", Reply::fail(APIError::transport(-1004))},
        {"not JSON", Reply::answer("<html>")},
    };
    StickerRepositoryImpl repository(api, shipped.path());
    for (const Case& c : cases) {
        api->script(stickersPath, {c.reply});
        EXPECT_EQ(runSync(repository.stickers()), shippedList()) << c.name;
    }
}

TEST_F(StickerRepositoryTest, WithoutAShippedFolderOrAddressThereIsNothing)
{
    api->fail(stickersPath, APIError::transport(-1009));
    // With neither a shipped folder nor a reachable server the list is empty, and with no
    // published address there is no link for a shipped sticker.
    StickerRepositoryImpl repository(api);
    EXPECT_TRUE(runSync(repository.stickers()).isEmpty());
    EXPECT_EQ(repository.linkForBundled(QStringLiteral("a.png")), std::nullopt);

    StickerRepositoryImpl published(api, std::nullopt, QUrl(QStringLiteral("https://web.example/app")));
    // The link joins the published address, a fixed stickers folder path and the percent-encoded
    // file name, so the space in grin face.png becomes %20.
    EXPECT_EQ(published.linkForBundled(QStringLiteral("grin face.png")),
              QUrl(QStringLiteral("https://web.example/app/stickers/599511-smileys-flaticon-emojis/png/grin%20face.png")));
}

TEST(GiphyStickerRepositoryTest, PagesComeFromTheGIFService)
{
    TestKit::LoopbackServer server;
    const QByteArray full = [] {
        QByteArray rows;
        for (int i = 0; i < 25; ++i)
            rows += (i ? "," : "") + QStringLiteral(R"({"id": "s%1", "images": {"original": {"url": "https://media.example/%1.gif"}}})").arg(i).toUtf8();
        return "{\"data\": [" + rows + "], \"pagination\": {\"total_count\": 100}}";
    }();
    server.script("GET", "/v1/stickers/trending", TestKit::ServedAnswer::json(full));
    server.script("GET", "/v1/stickers/search", TestKit::ServedAnswer::json(R"({"data": []})"));
    // The base URL points the service at the loopback server, so its requests can be read back
    // afterwards.
    DataLayer::GiphyStickerRepositoryImpl repository(
        DataLayer::GiphyWebService(QStringLiteral("K"), std::make_shared<Platform::NetworkHttp>(),
                                   DataLayer::GiphyWebService::baseURL(server.url())));

    // Page 2 at 25 stickers per page asks for offset 50; 25 rows out of a total count of 100 are
    // expected to report more pages.
    const Domain::GiphyStickerPage page = runSync(repository.trendingStickers(2));
    EXPECT_EQ(page.stickers.size(), 25);
    EXPECT_EQ(page.stickers.first().id, QStringLiteral("s0"));
    EXPECT_TRUE(page.hasMore);
    // Leading spaces in the search text are sent as %20%20 rather than trimmed, and an empty data
    // list with no pagination gives the default page.
    EXPECT_EQ(runSync(repository.searchStickers(QStringLiteral("  cats"), 0)), Domain::GiphyStickerPage{});

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    // Both queries list their parameters in alphabetical order, with the key, limit, offset and
    // rating present in each.
    EXPECT_EQ(requests[0].query, "api_key=K&limit=25&offset=50&rating=pg-13");
    EXPECT_EQ(requests[1].query, "api_key=K&limit=25&offset=0&q=%20%20cats&rating=pg-13");
}

} // namespace
