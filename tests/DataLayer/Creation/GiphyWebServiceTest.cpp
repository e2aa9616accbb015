/*
 * Tests the Giphy client against a loopback server, along with the mapping of decoded lists into
 * templates and stickers. Requests are built from a base URL, the API key and a page number.
 * Answers pass through transport checks, the HTTP status and JSON decoding, and failures surface
 * as APIError. Decoded lists are mapped separately into templates and stickers, each with its own
 * rule for skipping rows and for whether another page exists.
 */
#include "DataLayer/Creation/GiphyWebService.h"

#include "DataLayer/Api/APIError.h"
#include "DataLayer/Api/Envelope.h"
#include "Support/Kit/LoopbackServer.h"
#include "Support/Kit/RunSync.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using DataLayer::APIError;
using DataLayer::GiphyListDTO;
using DataLayer::GiphyWebService;
using TestKit::runSync;

namespace {

// Keys in `extra` overwrite the basic ones. Passing "images" replaces the whole images object,
// which is how a row gets a fixed_width rendition.
QJsonObject gif(const QString& id, const QJsonObject& original, const QJsonObject& extra = {})
{
    QJsonObject object{{"id", id}, {"images", QJsonObject{{"original", original}}}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

QJsonObject rendition(const QString& url) { return QJsonObject{{"url", url}}; }

QByteArray answer(const QJsonArray& data, std::optional<int> totalCount = std::nullopt)
{
    QJsonObject object{{"data", data}};
    if (totalCount)
        object.insert("pagination", QJsonObject{{"total_count", *totalCount}, {"count", data.size()}});
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

GiphyListDTO decode(const QByteArray& bytes) { return DataLayer::decodeJSON<GiphyListDTO>(bytes); }

// Each row has id i and a distinct https URL, for pages of a chosen length.
QJsonArray rows(int count)
{
    QJsonArray data;
    for (int i = 0; i < count; ++i)
        data.append(gif(QString::number(i), rendition(QStringLiteral("https://media.example/%1.gif").arg(i))));
    return data;
}

class GiphyWebServiceTest : public ::testing::Test {
protected:
    TestKit::LoopbackServer server;
    std::shared_ptr<Platform::Http> http = std::make_shared<Platform::NetworkHttp>();

    GiphyWebService service(const QString& key = QStringLiteral("KEY")) const
    {
        // Every service from the fixture points at the loopback server and shares one Http
        // instance.
        return GiphyWebService(key, http, GiphyWebService::baseURL(server.url()));
    }
};

TEST_F(GiphyWebServiceTest, RequestsCarryTheSortedQuery)
{
    server.script("GET", "/v1/stickers/search", TestKit::ServedAnswer::json(answer(rows(1))));
    server.script("GET", "/v1/gifs/trending", TestKit::ServedAnswer::json(answer(rows(1))));

    runSync(service().search(GiphyWebService::Kind::stickers, QStringLiteral(" funny cats&x=1"), 3));
    runSync(service(QString()).trending(GiphyWebService::Kind::gifs, 0));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].method, "GET");
    // Page 3 with a page size of 25 gives offset 75. Items are sorted by name, and the search text
    // is fully percent-encoded, so its "&" and "=" cannot add query items.
    EXPECT_EQ(requests[0].target,
              "/v1/stickers/search?api_key=KEY&limit=25&offset=75&q=%20funny%20cats%26x%3D1&rating=pg-13");
    // A build without a key still sends the item, empty.
    EXPECT_EQ(requests[1].target, "/v1/gifs/trending?api_key=&limit=25&offset=0&rating=pg-13");
}

TEST_F(GiphyWebServiceTest, FailuresBecomeAPIErrors)
{
    struct Case {
        TestKit::ServedAnswer served;
        APIError expected;
    };
    const QList<Case> cases{
        {TestKit::ServedAnswer::json("{\"data\": []}", 429), APIError::http(429)},
        {TestKit::ServedAnswer::json("{\"data\": null}"), APIError::decoding({})},
        {TestKit::ServedAnswer::json("{\"data\": [], \"pagination\": 3}"), APIError::decoding({})},
        {TestKit::ServedAnswer::json("<html>"), APIError::decoding({})},
        {TestKit::ServedAnswer{200, {{"Content-Encoding", "gzip"}}, "{\"data\": []}"},
         APIError::transport(Platform::TransportError::cannotDecodeContentData)},
        {TestKit::ServedAnswer{.generatedBytes = GiphyWebService::maximumAnswerBytes + 1},
         APIError::transport(Platform::TransportError::dataLengthExceedsMaximum)},
    };
    for (const Case& c : cases) {
        server.script("GET", "/v1/gifs/trending", c.served);
        try {
            runSync(service().trending(GiphyWebService::Kind::gifs, 0));
            ADD_FAILURE() << "no failure for " << c.served.body.toStdString();
        } catch (const APIError& error) {
            EXPECT_EQ(error.kind(), c.expected.kind()) << c.served.body.toStdString();
            // Decoding errors carry details from the parser, so only their kind is compared.
            if (c.expected.kind() != APIError::Kind::decoding) {
                EXPECT_EQ(error, c.expected);
            }
        }
    }

    const GiphyWebService unreachable(QStringLiteral("KEY"), http,
                                      GiphyWebService::baseURL(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(TestKit::LoopbackServer::closedPort()))));
    try {
        runSync(unreachable.trending(GiphyWebService::Kind::gifs, 0));
        ADD_FAILURE() << "no failure";
    } catch (const APIError& error) {
        EXPECT_EQ(error, APIError::transport(Platform::TransportError::cannotConnectToHost));
        // The error text must not reveal the API key from the query.
        EXPECT_FALSE(QString::fromUtf8(error.what()).contains(QStringLiteral("KEY")));
    }
}

TEST(GiphyMappingTest, TemplatesAndStickersFromGIFs)
{
    const QByteArray bytes = answer({
        gif("full", QJsonObject{{"url", "http://media.example/a.gif"}, {"width", "480"}, {"height", "270"}},
            QJsonObject{{"title", "A title"}, {"images", QJsonObject{{"original", QJsonObject{{"url", "http://media.example/a.gif"}, {"width", "480"}, {"height", "270"}}},
                                                                     {"fixed_width", rendition("https://media.example/a-small.gif")}}}}),
        gif("slugged", QJsonObject{{"url", " https://media.example/b.gif\n"}, {"width", 0}, {"height", 10}},
            QJsonObject{{"title", ""}, {"slug", "b-slug"}}),
        gif("local", rendition("http://127.0.0.1:8080/c.gif")),
        QJsonObject{{"id", "no-images"}},
        gif("no-url", QJsonObject{{"width", 3}}),
        gif("blank", rendition("  ")),
    });
    const GiphyListDTO list = decode(bytes);
    // Decoding keeps all six rows; filtering happens only in the mapping.
    EXPECT_EQ(list.data.size(), 6);

    // Templates skip rows without images, without a URL, or with a blank URL, which leaves full,
    // slugged and local.
    const auto templates = DataLayer::mapGIFTemplates(list, 0);
    ASSERT_EQ(templates.templates.size(), 3);
    const Domain::Template& full = templates.templates[0];
    EXPECT_EQ(full.source, Domain::Template::Source::giphy(QStringLiteral("full")));
    EXPECT_EQ(full.title, QStringLiteral("A title"));
    // The http media URL becomes https. The loopback one below stays http, so the upgrade does not
    // apply to that host.
    EXPECT_EQ(full.imageURL, QUrl(QStringLiteral("https://media.example/a.gif")));
    EXPECT_EQ(full.thumbnailURL, QUrl(QStringLiteral("https://media.example/a-small.gif")));
    // Width and height given as strings are parsed as numbers.
    EXPECT_EQ(full.pixelSize, (Domain::PixelSize{480, 270}));
    EXPECT_TRUE(full.isAnimated);
    EXPECT_EQ(full.useCount, 0);
    const Domain::Template& slugged = templates.templates[1];
    // An empty title falls back to the slug. The URL is trimmed of whitespace, the thumbnail falls
    // back to the image, and a zero width gives no size.
    EXPECT_EQ(slugged.title, QStringLiteral("b-slug"));
    EXPECT_EQ(slugged.imageURL, QUrl(QStringLiteral("https://media.example/b.gif")));
    EXPECT_EQ(slugged.thumbnailURL, slugged.imageURL);
    EXPECT_EQ(slugged.pixelSize, std::nullopt);
    EXPECT_EQ(templates.templates[2].title, QString());
    EXPECT_EQ(templates.templates[2].imageURL, QUrl(QStringLiteral("http://127.0.0.1:8080/c.gif")));

    const auto stickers = DataLayer::mapGIFStickers(list, 0);
    // Stickers keep only full and local; slugged, whose URL carries surrounding whitespace, is not
    // among them. The sticker image URL keeps the original http scheme.
    ASSERT_EQ(stickers.stickers.size(), 2);
    EXPECT_EQ(stickers.stickers[0], (Domain::GiphySticker{QStringLiteral("full"), QUrl(QStringLiteral("https://media.example/a-small.gif")),
                                                          QUrl(QStringLiteral("http://media.example/a.gif"))}));
    EXPECT_EQ(stickers.stickers[1].id, QStringLiteral("local"));
    EXPECT_EQ(stickers.stickers[1].previewURL, stickers.stickers[1].imageURL);
}

TEST(GiphyMappingTest, HasMoreRules)
{
    struct Case {
        const char* name;
        int rows;
        std::optional<int> total;
        int page;
        bool templatesMore;
        bool stickersMore;
    };
    const QList<Case> cases{
        {"total beyond the page", 25, 60, 1, true, true},
        {"total reached", 25, 60, 2, false, false},
        {"no total, short page", 3, std::nullopt, 0, true, false},
        {"no total, full page", 25, std::nullopt, 0, true, true},
        {"empty page", 0, std::nullopt, 0, false, false},
        {"short page under a large total", 24, 1000, 0, true, false},
    };
    for (const Case& c : cases) {
        const GiphyListDTO list = decode(answer(rows(c.rows), c.total));
        EXPECT_EQ(DataLayer::mapGIFTemplates(list, c.page).hasMore, c.templatesMore) << c.name;
        EXPECT_EQ(DataLayer::mapGIFStickers(list, c.page).hasMore, c.stickersMore) << c.name;
    }
}

} // namespace
