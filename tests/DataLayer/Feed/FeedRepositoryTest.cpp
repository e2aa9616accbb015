/*
 * Exercises FeedRepositoryImpl against a LoopbackAPI server: request shapes, page decoding and
 * hasMore, hidden memes that persist, account actions and their errors, batched votes and
 * impressions, and the locale-to-language list. Each repository gets options, a SettingsSuites
 * rooted in a temporary folder, and a TestClock. When a votes file path is given, unsent votes are
 * kept there. Those votes and hidden ids outlive a repository, so a second instance built over the
 * same folder sees them. Votes and impressions leave only through flushPending or, for votes left
 * in the file, after a page load.
 */
#include "DataLayer/Feed/FeedRepositoryImpl.h"

#include "DataLayer/Api/APIError.h"
#include "DataLayer/Kit/ApiErrorOf.h"
#include "DataLayer/Kit/LoopbackAPI.h"
#include "Support/Kit/RunSync.h"
#include "Support/Kit/TemporaryFolder.h"
#include "Support/Kit/TestClock.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using DataLayer::APIError;
using DataLayer::FeedRepositoryImpl;
using Domain::FeedKind;
using Domain::FeedPage;
using TestKit::apiErrorOf;
using TestKit::LoopbackAPI;
using TestKit::runSync;
using namespace std::chrono_literals;

namespace {

using Query = QMap<QString, QString>;

QByteArray row(const QString& id)
{
    return QStringLiteral(R"({"id": "%1", "image_url": "https://m.example/%1.jpg"})").arg(id).toUtf8();
}

const QByteArray statusOK = R"({"status": {"code": 200, "result": "Success"}})";

class FeedRepositoryTest : public ::testing::Test {
protected:
    // Points the vote file at votes.json inside the fixture's temporary folder, so a later make()
    // picks up what an earlier instance left.
    std::unique_ptr<FeedRepositoryImpl> make(QString locale = QStringLiteral("en_US"))
    {
        FeedRepositoryImpl::Options options{2s, 30s, folder.filePath("votes.json"), std::nullopt, std::move(locale)};
        return std::make_unique<FeedRepositoryImpl>(loopback.api, loopback.credentials, options, suites, clock);
    }

    QStringList ids(const FeedPage& page) const
    {
        QStringList list;
        for (const auto& meme : page.memes)
            list.append(meme.id);
        return list;
    }

    LoopbackAPI loopback;
    TestKit::TemporaryFolder folder;
    // Settings live under the temporary folder, which lets hidden memes survive from one
    // repository instance to the next in the restart test.
    Platform::SettingsSuites suites{Platform::Paths::inside(folder.path())};
    std::shared_ptr<TestKit::TestClock> clock = std::make_shared<TestKit::TestClock>();
};

} // namespace

TEST_F(FeedRepositoryTest, RequestsCarryTheirMethodPathQueryBodyAndCredentials)
{
    struct Case {
        const char* name;
        bool signedIn;
        std::function<Support::Task<void>(FeedRepositoryImpl&)> call;
        QByteArray method;
        QByteArray endpoint;
        Query query;
        QJsonObject body;
    };
    // Wraps a call that returns a Task of some value into a Task<void>, so every case fits the one
    // std::function type.
    auto ignore = [](auto task) -> Support::Task<void> { co_await std::move(task); };
    // Search sends user_id but no account_id. A signed-out report sends neither user nor account,
    // and fetching a template sends only its id. Ids like "1/../2" and "b/../c" must go through
    // unchanged.
    const QList<Case> cases{
        {"popular, signed out", false, [&](auto& r) { return ignore(r.page(FeedKind::popular, 0)); }, "GET",
         "memes/get_popular.php", {{"page", "0"}, {"user_id", "0"}}, {}},
        {"new, signed in", true, [&](auto& r) { return ignore(r.page(FeedKind::newest, 2)); }, "GET", "memes/get_new.php",
         {{"page", "2"}, {"user_id", "9"}, {"account_id", "501"}, {"language", "en_US,en"}}, {}},
        {"new, signed out", false, [&](auto& r) { return ignore(r.page(FeedKind::newest, 1)); }, "GET", "memes/get_new.php",
         {{"page", "1"}, {"user_id", "0"}, {"language", "en_US,en"}}, {}},
        {"following", true, [&](auto& r) { return ignore(r.page(FeedKind::following, 3)); }, "GET",
         "memes/get_following.php", {{"page", "3"}, {"user_id", "9"}, {"account_id", "501"}}, {}},
        {"search keeps the spaces and sends no account", true, [&](auto& r) { return ignore(r.search(" cat & dog ", 1)); },
         "GET", "memes/search.php", {{"search_term", " cat & dog "}, {"page", "1"}, {"user_id", "9"}}, {}},
        {"tag", false, [&](auto& r) { return ignore(r.memesTaggedWith(77, 0)); }, "GET", "tags/get_memes.php",
         {{"tag_id", "77"}, {"page", "0"}, {"user_id", "0"}}, {}},
        {"report with a note", true, [&](auto& r) { return r.report("1/../2", Domain::ReportReason::spam, "why & how"); },
         "GET", "report.php", {{"meme_id", "1/../2"}, {"reason", "spam"}, {"account_id", "501"}, {"note", "why & how"}}, {}},
        {"report signed out", false, [&](auto& r) { return r.report("m", Domain::ReportReason::other, std::nullopt); },
         "GET", "report.php", {{"meme_id", "m"}, {"reason", "other"}}, {}},
        {"withdraw a vote", true, [&](auto& r) { return r.removeVote("m/1"); }, "POST", "memes/remove_vote.php", {},
         QJsonObject{{"account_id", "501"}, {"meme_id", "m/1"}}},
        {"bookmark", true, [&](auto& r) { return r.setBookmarked(true, "m"); }, "POST", "bookmark/add.php", {},
         QJsonObject{{"account_id", "501"}, {"meme_id", "m"}}},
        {"unbookmark", true, [&](auto& r) { return r.setBookmarked(false, "m"); }, "POST", "bookmark/delete.php", {},
         QJsonObject{{"account_id", "501"}, {"meme_id", "m"}}},
        {"template", false, [&](auto& r) { return ignore(r.templateWithId(5)); }, "GET", "creation/get_creatable.php",
         {{"creatable_id", "5"}}, {}},
    };
    // Each case gets a fresh LoopbackAPI, so onlyRequest sees just that case's request. Every
    // endpoint is answered, so no call waits on a missing reply.
    for (const Case& c : cases) {
        LoopbackAPI server;
        server.answer("GET", "memes/get_popular.php", "[]");
        server.answer("GET", "memes/get_new.php", "[]");
        server.answer("GET", "memes/get_following.php", "[]");
        server.answer("GET", "memes/search.php", "[]");
        server.answer("GET", "tags/get_memes.php", "[]");
        // The report reply is not JSON, and the case still passes, so the report body is not
        // decoded.
        server.answer("GET", "report.php", "whatever");
        server.answer("POST", "memes/remove_vote.php", statusOK);
        server.answer("POST", "bookmark/add.php", statusOK);
        server.answer("POST", "bookmark/delete.php", statusOK);
        server.answer("GET", "creation/get_creatable.php",
                      R"({"status": {"code": 200}, "data": {"id": 5, "image_url": "https://m.example/t.jpg"}})");
        if (c.signedIn)
            server.signIn(QStringLiteral("501"), 9);
        // With no vote file (nullopt), the repository has nothing on disk to send, which keeps
        // each server to a single request.
        FeedRepositoryImpl repository(server.api, server.credentials, {2s, 30s, std::nullopt, std::nullopt, "en_US"},
                                      suites, clock);
        SCOPED_TRACE(c.name);
        try {
            runSync(c.call(repository));
        } catch (const std::exception& error) {
            ADD_FAILURE() << c.name << ": " << error.what();
        }

        const TestKit::ServedRequest request = server.onlyRequest();
        EXPECT_EQ(request.method, c.method) << c.name;
        EXPECT_EQ(request.path, LoopbackAPI::path(c.endpoint)) << c.name;
        EXPECT_EQ(LoopbackAPI::query(request), c.query) << c.name;
        EXPECT_EQ(LoopbackAPI::body(request), c.body) << c.name;
        // Both credential headers are present only when signed in, and absent rather than empty
        // when signed out.
        EXPECT_EQ(request.header("AccountId"), c.signedIn ? std::optional<QByteArray>("501") : std::nullopt) << c.name;
        EXPECT_EQ(request.header("AccessToken"), c.signedIn ? std::optional<QByteArray>("secret-token") : std::nullopt) << c.name;
    }
}

TEST_F(FeedRepositoryTest, PagesKeepTheGoodRowsAndJudgeMoreByTheRowsRead)
{
    auto repository = make();
    struct Case {
        const char* name;
        QByteArray answer;
        QStringList memes;
        bool hasMore;
    };
    // hasMore follows the rows that could be read, not the memes kept. Non-objects and rows
    // without an id are unreadable and do not count, while rows that are read but rejected (no
    // image, empty id) still count. In the first case, three rows are read and two are kept, so
    // hasMore is true. With only rejected rows, none are kept but hasMore stays true.
    const QList<Case> cases{
        {"rows, one unreadable and one rejected", "[" + row("1") + R"(, {"caption": 1}, {"id": "2"}, )" + row("3") + "]",
         {"1", "3"}, true},
        {"empty", "[]", {}, false},
        {"only unreadable rows", R"([1, "x", {"image_url": "https://m.example/a.jpg"}])", {}, false},
        {"only rejected rows", R"([{"id": "9"}, {"id": "", "image_url": "https://m.example/a.jpg"}])", {}, true},
    };
    for (const Case& c : cases) {
        loopback.answer("GET", "memes/get_popular.php", c.answer);
        loopback.answer("GET", "memes/search.php", c.answer);
        loopback.answer("GET", "tags/get_memes.php", c.answer);
        // The same answer is served to popular, search and tag pages, so all three must decode
        // pages the same way.
        for (const FeedPage& page : {runSync(repository->page(FeedKind::popular, 0)), runSync(repository->search("x", 0)),
                                     runSync(repository->memesTaggedWith(1, 0))}) {
            EXPECT_EQ(ids(page), c.memes) << c.name;
            EXPECT_EQ(page.hasMore, c.hasMore) << c.name;
        }
    }

    struct Failure {
        const char* name;
        QByteArray answer;
        int status;
        APIError::Kind kind;
    };
    // A feed page must be a bare array. An envelope or HTML fails decoding, and an HTTP 500 is an
    // http error even when the body is a valid empty array.
    for (const Failure& f : {Failure{"an envelope", R"({"status": {"code": 200}, "data": []})", 200, APIError::Kind::decoding},
                             Failure{"not JSON", "<html>", 200, APIError::Kind::decoding},
                             Failure{"a server failure", "[]", 500, APIError::Kind::http}}) {
        loopback.answer("GET", "memes/get_new.php", f.answer, f.status);
        EXPECT_EQ(apiErrorOf([&] { runSync(repository->page(FeedKind::newest, 0)); }).kind(), f.kind) << f.name;
    }
}

TEST_F(FeedRepositoryTest, ReportedAndForgottenMemesStayHiddenAlsoAfterARestart)
{
    loopback.answer("GET", "memes/get_popular.php", "[" + row("1") + "," + row("2") + "," + row("3") + "]");
    // The report gets an HTTP 500, yet meme 1 still ends up hidden, as the page below shows.
    loopback.answer("GET", "report.php", "", 500);
    {
        auto repository = make();
        EXPECT_EQ(apiErrorOf([&] { runSync(repository->report("1", Domain::ReportReason::nudity, std::nullopt)); }),
                  APIError::http(500));
        // forget hides meme 3 locally, with no request.
        runSync(repository->forget("3"));
        const FeedPage page = runSync(repository->page(FeedKind::popular, 0));
        EXPECT_EQ(ids(page), QStringList{"2"});
        // Two of the three rows are hidden, but all three were read, so hasMore stays true.
        EXPECT_TRUE(page.hasMore);
    }
    // A new instance over the same folder still hides memes 1 and 3, so the hidden ids are stored
    // in the settings rather than only in memory.
    auto restarted = make();
    EXPECT_EQ(ids(runSync(restarted->page(FeedKind::popular, 0))), QStringList{"2"});
    // The three requests are the failed report and two page loads.
    EXPECT_EQ(loopback.requests().size(), 3) << "forgetting tells the server nothing";
}

TEST_F(FeedRepositoryTest, AccountActionsAndTheirFailures)
{
    auto repository = make();
    // A bookmark while signed out fails with 403 before any request is made.
    EXPECT_EQ(apiErrorOf([&] { runSync(repository->setBookmarked(true, "m")); }), APIError::server(403, "No account"));
    runSync(repository->vote(Domain::VoteChoice::up, "m"));
    // Signed out, withdrawing the vote just drops it from the pending batch, leaving nothing to
    // send.
    runSync(repository->removeVote("m")); // signed out: only the pending vote goes
    EXPECT_TRUE(repository->votes()->pending().isEmpty());
    EXPECT_TRUE(loopback.requests().isEmpty());

    loopback.signIn(QStringLiteral("501"), 9);
    // HTTP 200 with envelope code 409 becomes a server error carrying the envelope's result text.
    loopback.answer("POST", "bookmark/add.php", R"({"status": {"code": 409, "result": "Already saved"}})");
    EXPECT_EQ(apiErrorOf([&] { runSync(repository->setBookmarked(true, "m")); }), APIError::server(409, "Already saved"));
    loopback.answer("POST", "memes/remove_vote.php", R"({"status": {"code": 500}})");
    // An envelope with a code but no result still gives a server error with that code.
    EXPECT_EQ(apiErrorOf([&] { runSync(repository->removeVote("m")); }).code(), 500);

    struct Case {
        const char* name;
        QByteArray answer;
        APIError error;
    };
    // A template without a picture, a refusing envelope and a successful envelope without data
    // each give their own APIError.
    for (const Case& c : {Case{"no picture", R"({"status": {"code": 200}, "data": {"id": 5}})", APIError::decoding("Template 5 has no picture")},
                          Case{"refused", R"({"status": {"code": 404, "result": "Gone"}})", APIError::server(404, "Gone")},
                          Case{"no data", R"({"status": {"code": 200}})", APIError::decoding("No data in a successful envelope")}}) {
        loopback.answer("GET", "creation/get_creatable.php", c.answer);
        EXPECT_EQ(apiErrorOf([&] { runSync(repository->templateWithId(5)); }), c.error) << c.name;
    }
    loopback.answer("GET", "creation/get_creatable.php", R"({"status": {"code": 200}, "data": {"id": 5, "title": "T", "image_url": "http://m.example/t.jpg"}})");
    const Domain::Template found = runSync(repository->templateWithId(5));
    EXPECT_EQ(found.title, QStringLiteral("T"));
    // An http image URL comes back upgraded to https.
    EXPECT_EQ(found.imageURL, QUrl("https://m.example/t.jpg"));
}

TEST_F(FeedRepositoryTest, VotesAndSeenMemesGoOutInBatches)
{
    // Both replies are plain text, and the flush does not fail on them.
    loopback.answer("POST", "memes/vote.php", "not read");
    loopback.answer("POST", "impressions/add.php", "not read");
    auto repository = make();

    // Signed out: votes go out with user 0 and a null account; seen memes are dropped.
    runSync(repository->vote(Domain::VoteChoice::up, "a"));
    // A later vote on the same meme replaces the earlier one: up then down leaves "a": false,
    // since up maps to true.
    runSync(repository->vote(Domain::VoteChoice::down, "a"));
    runSync(repository->vote(Domain::VoteChoice::up, "b/../c"));
    // Signed out, this impression is dropped, so the first flush sends only the vote batch.
    runSync(repository->recordImpression("a", Support::Date::fromUnixSeconds(1600000000.7)));
    runSync(repository->flushPending());
    TestKit::ServedRequest votes = loopback.onlyRequest();
    EXPECT_EQ(votes.method, "POST");
    EXPECT_EQ(votes.path, LoopbackAPI::path("memes/vote.php"));
    EXPECT_EQ(LoopbackAPI::body(votes),
              (QJsonObject{{"user_id", 0}, {"account_id", QJsonValue::Null}, {"votes", QJsonObject{{"a", false}, {"b/../c", true}}}}));

    loopback.signIn(QStringLiteral("501"), 9);
    runSync(repository->recordImpression("x", Support::Date::fromUnixSeconds(1600000000.7)));
    // Fractional seconds are dropped: 1600000000.7 is sent as 1600000000, and -0.5 as 0.
    runSync(repository->recordImpression("y", Support::Date::fromUnixSeconds(-0.5)));
    runSync(repository->vote(Domain::VoteChoice::up, "a"));
    runSync(repository->flushPending());
    const QList<TestKit::ServedRequest> requests = loopback.requests();
    // The three requests are the signed-out vote batch, this flush's votes, and then the
    // impressions, in that order.
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(LoopbackAPI::body(requests[1]),
              (QJsonObject{{"user_id", 9}, {"account_id", "501"}, {"votes", QJsonObject{{"a", true}}}}));
    EXPECT_EQ(requests[2].path, LoopbackAPI::path("impressions/add.php"));
    EXPECT_EQ(LoopbackAPI::body(requests[2]),
              (QJsonObject{{"account_id", "501"},
                           {"m_pair", QJsonArray{QJsonObject{{"meme_id", "x"}, {"timestamp", 1600000000}},
                                                 QJsonObject{{"meme_id", "y"}, {"timestamp", 0}}}}}));
}

TEST_F(FeedRepositoryTest, AFeedPageSendsVotesLeftFromAnEarlierRun)
{
    {
        auto earlier = make();
        // The instance is destroyed without a flush, so the down vote stays in votes.json for the
        // next instance.
        runSync(earlier->vote(Domain::VoteChoice::down, "old"));
    }
    const QString cacheFile = folder.filePath("votes.json");
    ASSERT_TRUE(QFile::exists(cacheFile));

    loopback.answer("GET", "memes/get_following.php", "[]");
    loopback.answer("POST", "memes/vote.php", "");
    auto repository = make();
    // Loading a feed page is what sends the votes left in the file, as the vote request below
    // shows. The clock is then advanced by zero before waiting for both requests.
    runSync(repository->page(FeedKind::following, 0));
    clock->advance(0s);
    ASSERT_TRUE(loopback.waitForRequests(2));
    // Once the leftover votes are sent, the file is removed. The wait allows up to ten seconds for
    // that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(cacheFile); }, 10000)) << "the sent votes leave the file";
    const auto requests = loopback.requests();
    // The page and the vote request may arrive in either order, so the vote request is picked by
    // its path.
    const auto votes = requests[0].path.endsWith("vote.php") ? requests[0] : requests[1];
    EXPECT_EQ(LoopbackAPI::body(votes)["votes"], (QJsonObject{{"old", false}}));
}

TEST(FeedRepositoryLanguages, LanguageListOfALocale)
{
    // Hyphens become underscores, and a script subtag or encoding suffix is dropped. Language and
    // region come first, followed by the bare language. "C", digits and the empty string give an
    // empty list.
    const QList<std::pair<QString, QString>> cases{
        {"en_US", "en_US,en"}, {"pt-BR", "pt_BR,pt"}, {"de", "de"}, {"zh-Hans-CN", "zh_CN,zh"}, {"es_419", "es_419,es"},
        {"fr_FR.UTF-8", "fr_FR,fr"}, {"", ""}, {"C", ""}, {"1234", ""},
    };
    for (const auto& [locale, list] : cases)
        EXPECT_EQ(FeedRepositoryImpl::languageList(locale), list) << locale.toStdString();
}
