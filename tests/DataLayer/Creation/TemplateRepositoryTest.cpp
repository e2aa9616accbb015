/*
 * Checks the template repository against a scripted API. The tests cover the path, query, body and
 * cache policy each call sends, how replies become template pages, and which failures surface or
 * are swallowed. Helpers build template rows either as bare arrays or wrapped in a status
 * envelope, so the same rows can feed both reply shapes. The fixture shares one credentials store
 * with its repository, so calling signIn changes what later calls send. One test puts the real
 * caching client between the repository and the API, and the last drives GIF search through a
 * loopback server.
 */
#include "DataLayer/Creation/TemplateRepositoryImpl.h"

#include "DataLayer/Api/APIError.h"
#include "DataLayer/Api/CachingMemeAPI.h"
#include "DataLayer/Kit/ScriptedMemeAPI.h"
#include "Support/Kit/LoopbackServer.h"
#include "Support/Kit/RunSync.h"
#include "Support/Kit/TemporaryFolder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using DataLayer::APICredentials;
using DataLayer::APICredentialsStore;
using DataLayer::APIError;
using DataLayer::APIRequest;
using DataLayer::JSONValue;
using DataLayer::TemplateRepositoryImpl;
using Domain::TemplatePage;
using TestKit::runSync;
using Policy = APIRequest::CachePolicy;

namespace {

const QString libraryPath = QStringLiteral("get_createable_memes.php");
const QString rankedPath = QStringLiteral("creation/templates.php");

// Builds a template row with an id and a title; the picture address is left out when withPicture
// is false.
QJsonObject row(int id, bool withPicture = true)
{
    QJsonObject object{{"id", id}, {"title", QStringLiteral("Template %1").arg(id)}};
    if (withPicture)
        object.insert("image_url", QStringLiteral("https://media.example/%1.jpg").arg(id));
    return object;
}

QByteArray bare(const QJsonArray& rows) { return QJsonDocument(rows).toJson(QJsonDocument::Compact); }

// Wraps rows in the status envelope that the ranked, favourite and review endpoints answer with; a
// non-200 code makes the server refuse.
QByteArray enveloped(const QJsonArray& rows, int code = 200)
{
    return QJsonDocument(QJsonObject{{"status", QJsonObject{{"code", code}, {"result", "Oops"}}}, {"data", rows}})
        .toJson(QJsonDocument::Compact);
}

// Rows 1 to badOnes lack an id, the next withoutPicture rows lack a picture, and the rest are
// complete; for example, rows(25, 0, 2) gives rows 1 and 2 without a picture and 23 complete rows.
QJsonArray rows(int count, int badOnes = 0, int withoutPicture = 0)
{
    QJsonArray list;
    for (int i = 1; i <= count; ++i) {
        if (i <= badOnes)
            list.append(QJsonObject{{"title", "no id"}});
        else
            list.append(row(i, i > badOnes + withoutPicture));
    }
    return list;
}

const QByteArray statusOK = R"({"status": {"code": 200, "result": "Success"}})";

class TemplateRepositoryTest : public ::testing::Test {
protected:
    std::shared_ptr<TestKit::ScriptedMemeAPI> api = std::make_shared<TestKit::ScriptedMemeAPI>();
    std::shared_ptr<APICredentialsStore> credentials = std::make_shared<APICredentialsStore>();
    // The GIF service is built with a null HTTP client; none of this fixture's tests search for
    // GIFs.
    TemplateRepositoryImpl repository{api, DataLayer::GiphyWebService(QStringLiteral("K"), nullptr), credentials};

    // Stores account 501 with a token; later calls read it from the shared store.
    void signIn() { credentials->set(APICredentials{QStringLiteral("501"), QStringLiteral("token"), 9}); }
};

TEST_F(TemplateRepositoryTest, LibraryPagesAskWithOrWithoutTheAccount)
{
    api->answer(libraryPath, bare(rows(2)));
    runSync(repository.libraryTemplates(0));
    signIn();
    // The signed-out request carries no account_id; once signed in, account 501 is added after
    // sort and page.
    runSync(repository.libraryTemplates(3));

    EXPECT_EQ(api->requests(),
              (QList<APIRequest>{
                  APIRequest::get(libraryPath, {{"sort", "used"}, {"page", "0"}}, Policy::fallBackToCache),
                  APIRequest::get(libraryPath, {{"sort", "used"}, {"page", "3"}, {"account_id", "501"}}, Policy::fallBackToCache),
              }));
}

TEST_F(TemplateRepositoryTest, AFullPageOfRowsMayHaveMore)
{
    struct Case {
        const char* name;
        QJsonArray rows;
        qsizetype templates;
        bool hasMore;
    };
    // rows(25, 3) loses rows 1 to 3 for lacking an id, leaving 22 templates and no further page.
    // rows(25, 0, 2) drops its two pictureless rows yet still reports more. So rows without an id
    // do not count toward a full page of 25, while rows without a picture do.
    const QList<Case> cases{
        {"three rows unreadable", rows(25, 3), 22, false},
        {"two rows without a picture", rows(25, 0, 2), 23, true},
        {"a short page", rows(24), 24, false},
        {"empty", QJsonArray{}, 0, false},
    };
    for (const Case& c : cases) {
        api->answer(libraryPath, bare(c.rows));
        const TemplatePage library = runSync(repository.libraryTemplates(1));
        EXPECT_EQ(library.templates.size(), c.templates) << c.name;
        EXPECT_EQ(library.hasMore, c.hasMore) << c.name;

        // The same rows inside the status envelope must give an equal page from the ranked
        // endpoint.
        api->answer(rankedPath, enveloped(c.rows));
        const TemplatePage ranked = runSync(repository.rankedTemplates(Domain::TemplateSort::new_, 2));
        EXPECT_EQ(ranked, library) << c.name;
    }
    // TemplateSort::new_ is sent as sort=new, with the page number as text.
    EXPECT_EQ(api->requests(rankedPath).last(),
              APIRequest::get(rankedPath, {{"sort", "new"}, {"page", "2"}}, Policy::fallBackToCache));

    // A refused envelope throws APIError even though it carries rows.
    api->answer(rankedPath, enveloped(rows(3), 500));
    EXPECT_THROW(runSync(repository.rankedTemplates(Domain::TemplateSort::trending, 0)), APIError);
}

TEST_F(TemplateRepositoryTest, SavedFirstPagesComeWithoutARequest)
{
    // With nothing saved, there is no first page.
    EXPECT_EQ(runSync(repository.savedLibraryTemplates()), std::nullopt);

    struct Case {
        const char* name;
        QByteArray copy;
        std::optional<qsizetype> templates;
    };
    // An empty or unreadable saved copy also gives no page at all, rather than an empty page.
    for (const Case& c : {Case{"a page", bare(rows(3)), 3}, Case{"an empty list", bare({}), std::nullopt},
                          Case{"no longer readable", "{\"rows\": 1}", std::nullopt}}) {
        api->setSavedCopy(libraryPath, c.copy);
        const auto saved = runSync(repository.savedLibraryTemplates());
        EXPECT_EQ(saved ? std::optional<qsizetype>(saved->templates.size()) : std::nullopt, c.templates) << c.name;
    }
    api->setSavedCopy(rankedPath, enveloped(rows(2)));
    EXPECT_EQ(runSync(repository.savedRankedTemplates(Domain::TemplateSort::popular))->templates.size(), 2);
    // Saved pages come from the stored copy alone, so no request is recorded.
    EXPECT_TRUE(api->requests().isEmpty());
}

TEST_F(TemplateRepositoryTest, SavedFirstPageBehindTheCachingClient)
{
    TestKit::TemporaryFolder folder;
    signIn();
    // A real response cache lives in a temporary folder and is sealed with a fresh random 32-byte
    // key.
    auto cache = std::make_shared<DataLayer::ResponseCache>(folder.path(), Platform::SecretBox(Platform::randomBytes(32)));
    auto caching = std::make_shared<DataLayer::CachingMemeAPI>(api, cache, credentials);
    TemplateRepositoryImpl cached(caching, DataLayer::GiphyWebService(QStringLiteral("K"), nullptr), credentials);

    api->answer(libraryPath, bare(rows(4)));
    const TemplatePage first = runSync(cached.libraryTemplates(0));
    // The saved first page equals the fetched one, and the caching client sent only the fetch to
    // the inner API.
    EXPECT_EQ(runSync(cached.savedLibraryTemplates()), first);
    EXPECT_EQ(api->requests().size(), 1);

    // Another account has no saved page.
    credentials->set(APICredentials{QStringLiteral("777"), std::nullopt, 1});
    EXPECT_EQ(runSync(cached.savedLibraryTemplates()), std::nullopt);
}

TEST_F(TemplateRepositoryTest, AccountListsNeedASignedInAccount)
{
    // While signed out, both account lists are empty and setFavorite throws a 403 "No account"
    // error, all without a request.
    EXPECT_TRUE(runSync(repository.favorites()).isEmpty());
    EXPECT_TRUE(runSync(repository.submittedTemplates()).isEmpty());
    try {
        runSync(repository.setFavorite(true, 12));
        ADD_FAILURE() << "favourited without an account";
    } catch (const APIError& error) {
        EXPECT_EQ(error, APIError::server(403, QStringLiteral("No account")));
    }
    EXPECT_TRUE(api->requests().isEmpty());

    signIn();
    api->answer(QStringLiteral("favorite_template/get.php"), enveloped(rows(2)));
    api->answer(QStringLiteral("favorite_template/add.php"), statusOK);
    // The delete reply is a refusal, so removing the favourite must throw with its code and text.
    api->answer(QStringLiteral("favorite_template/delete.php"), R"({"status": {"code": 500, "result": "Nope"}})");
    EXPECT_EQ(runSync(repository.favorites()).size(), 2);
    runSync(repository.setFavorite(true, 12));
    try {
        runSync(repository.setFavorite(false, 12));
        ADD_FAILURE() << "a refusal was taken for success";
    } catch (const APIError& error) {
        EXPECT_EQ(error, APIError::server(500, QStringLiteral("Nope")));
    }
    // The account id is sent as a string and the template id as a number.
    const APIRequest::Body body{{"account_id", JSONValue(QStringLiteral("501"))}, {"creatable_meme_id", JSONValue(qint64(12))}};
    EXPECT_EQ(api->requests(QStringLiteral("favorite_template/add.php")),
              QList<APIRequest>{APIRequest::post(QStringLiteral("favorite_template/add.php"), body)});
    EXPECT_EQ(api->requests(QStringLiteral("favorite_template/delete.php")).size(), 1);
    EXPECT_EQ(api->requests(QStringLiteral("favorite_template/get.php")).first(),
              APIRequest::get(QStringLiteral("favorite_template/get.php"), {{"account_id", "501"}}, Policy::fallBackToCache));
}

TEST_F(TemplateRepositoryTest, ListsWithoutPages)
{
    api->answer(QStringLiteral("creation/promoted_memes.php"), bare(rows(2)));
    api->answer(QStringLiteral("creation/search.php"), bare(rows(1)));
    // Review-queue rows come enveloped, while promoted and search rows are bare.
    api->answer(QStringLiteral("templates/get.php"), enveloped(rows(3)));
    // The second topic's label is only spaces, so that pack is dropped, and the first label is
    // trimmed to Cats.
    api->answer(QStringLiteral("creation/topics.php"),
                R"({"status": {"code": 200}, "data": [{"id": 4, "label": " Cats ", "memes": [{"id": "m1", "template": {"id": 3, "image_url": "https://media.example/3.jpg"}, "captions": ["a"]}]}, {"id": 5, "label": "   "}]})");

    EXPECT_EQ(runSync(repository.promotedTemplates()).size(), 2);
    EXPECT_EQ(runSync(repository.searchLibrary(QStringLiteral(" cat "))).size(), 1);
    EXPECT_EQ(runSync(repository.reviewQueue(1)).size(), 3);
    const auto packs = runSync(repository.topics());
    ASSERT_EQ(packs.size(), 1);
    EXPECT_EQ(packs.first().label, QStringLiteral("Cats"));

    // Promoted templates send an empty account_id when signed out, search text keeps its spaces,
    // and of these four requests only the review queue uses networkOnly.
    EXPECT_EQ(api->requests(),
              (QList<APIRequest>{
                  APIRequest::get(QStringLiteral("creation/promoted_memes.php"), {{"account_id", ""}}, Policy::fallBackToCache),
                  APIRequest::get(QStringLiteral("creation/search.php"), {{"query", " cat "}}, Policy::fallBackToCache),
                  APIRequest::get(QStringLiteral("templates/get.php"), {{"page", "1"}}, Policy::networkOnly),
                  APIRequest::get(QStringLiteral("creation/topics.php"), {}, Policy::fallBackToCache),
              }));
}

TEST_F(TemplateRepositoryTest, WritesSendTheirBodies)
{
    api->answer(QStringLiteral("templates/add.php"), statusOK);
    // The review replies carry 500 and 401, and the use report is not JSON, yet the calls below
    // are expected to finish without throwing.
    api->answer(QStringLiteral("templates/review.php"), R"({"status": {"code": 500}})");
    api->answer(QStringLiteral("templates/review_template.php"), R"({"status": {"code": 401}})");
    api->answer(QStringLiteral("creation/textbox/add.php"), statusOK);
    api->answer(QStringLiteral("creation/use.php"), "not even JSON");

    // 100 bytes become 136 base64 characters, and the request must carry them on a single line.
    const QByteArray picture(100, '\xFF');
    runSync(repository.submit(picture, QStringLiteral(" My title "), true));
    runSync(repository.vote(true, 7));
    runSync(repository.decide(true, 7, std::nullopt, true));
    runSync(repository.addTextBox(Domain::TemplateTextBox{0.1, 0.2, 0.5, 0.25, 0, std::nullopt, std::nullopt, std::nullopt}, 7));
    runSync(repository.recordUse(7, Domain::TemplateUseKind::share));

    const auto requests = api->requests();
    ASSERT_EQ(requests.size(), 5);
    // The title is sent untrimmed, and account_id is null because no one is signed in.
    EXPECT_EQ(requests[0], APIRequest::post(QStringLiteral("templates/add.php"),
                                            {{"image_data", JSONValue(QString::fromLatin1(picture.toBase64()))},
                                             {"title", JSONValue(QStringLiteral(" My title "))},
                                             {"needs_approval", JSONValue(true)},
                                             {"account_id", JSONValue::null()}}));
    EXPECT_FALSE(requests[0].body->constFind(QStringLiteral("image_data"))->text().contains(u'\n'));
    // Votes and decisions go out as form posts rather than JSON bodies.
    EXPECT_EQ(requests[1], APIRequest::postForm(QStringLiteral("templates/review.php"),
                                                {{"approve", JSONValue(true)}, {"creatable_id", JSONValue(qint64(7))},
                                                 {"account_id", JSONValue::null()}}));
    // A decision with no title sends an empty title string and passes the demote flag through.
    EXPECT_EQ(requests[2], APIRequest::postForm(QStringLiteral("templates/review_template.php"),
                                                {{"approve", JSONValue(true)}, {"creatable_id", JSONValue(qint64(7))},
                                                 {"demote_position", JSONValue(true)}, {"title", JSONValue(QString())},
                                                 {"account_id", JSONValue::null()}}));
    // The box's missing font, colour and text go as nulls, and the zero point size goes as a
    // number.
    EXPECT_EQ(requests[3], APIRequest::post(QStringLiteral("creation/textbox/add.php"),
                                            {{"creatable_id", JSONValue(qint64(7))}, {"x_ratio", JSONValue::number(0.1)},
                                             {"y_ratio", JSONValue::number(0.2)}, {"width_ratio", JSONValue::number(0.5)},
                                             {"height_ratio", JSONValue::number(0.25)}, {"font_name", JSONValue::null()},
                                             {"point_size", JSONValue::number(0)}, {"text_color", JSONValue::null()},
                                             {"text", JSONValue::null()}}));
    EXPECT_EQ(requests[4], APIRequest::post(QStringLiteral("creation/use.php"),
                                            {{"template_id", JSONValue(qint64(7))}, {"kind", JSONValue(QStringLiteral("share"))}}));

    // A report that cannot be sent is swallowed; a refused submission is not.
    api->fail(QStringLiteral("creation/use.php"), APIError::transport(-1009));
    runSync(repository.recordUse(7, Domain::TemplateUseKind::save));
    api->answer(QStringLiteral("templates/add.php"), R"({"status": {"code": 413, "result": "Too big"}})");
    EXPECT_THROW(runSync(repository.submit(picture, QString(), false)), APIError);
}

TEST(TemplateRepositoryGIFTest, GIFPagesComeFromTheGIFService)
{
    TestKit::LoopbackServer server;
    server.script("GET", "/v1/gifs/search", TestKit::ServedAnswer::json(R"({"data": [{"id": "g", "images": {"original": {"url": "https://media.example/g.gif"}}}]})"));
    auto api = std::make_shared<TestKit::ScriptedMemeAPI>();
    TemplateRepositoryImpl repository(api,
                                      DataLayer::GiphyWebService(QStringLiteral("K"), std::make_shared<Platform::NetworkHttp>(),
                                                                 DataLayer::GiphyWebService::baseURL(server.url())),
                                      std::make_shared<APICredentialsStore>());
    // Page 1 asks for offset 25, and the spaces around the query are kept and percent-encoded.
    const TemplatePage page = runSync(repository.searchGIFs(QStringLiteral(" dogs "), 1));
    ASSERT_EQ(page.templates.size(), 1);
    EXPECT_EQ(page.templates.first().source, Domain::Template::Source::giphy(QStringLiteral("g")));
    EXPECT_TRUE(page.hasMore);
    EXPECT_EQ(server.requests().first().query, "api_key=K&limit=25&offset=25&q=%20dogs%20&rating=pg-13");
    // GIF search never touches the meme API.
    EXPECT_TRUE(api->requests().isEmpty());
}

} // namespace
