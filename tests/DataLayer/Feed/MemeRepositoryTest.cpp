/*
 * Tests MemeRepositoryImpl through the real network client and a loopback server, so each check
 * sees what actually goes over the wire. The first test runs a table of calls, each against a
 * fresh server that answers every endpoint, and checks the one request's method, path, decoded
 * query, JSON body and AccountId header. The second test feeds answers and failures through one
 * repository and checks the decoded results and the APIError values. The third covers addTags: one
 * create request per text, then a single update carrying the ids that were kept.
 */
#include "DataLayer/Feed/MemeRepositoryImpl.h"

#include "DataLayer/Api/APIError.h"
#include "DataLayer/Kit/ApiErrorOf.h"
#include "DataLayer/Kit/LoopbackAPI.h"
#include "Support/Kit/RunSync.h"

#include <QJsonArray>
#include <functional>
#include <gtest/gtest.h>

using DataLayer::APIError;
using DataLayer::MemeRepositoryImpl;
using Domain::MemeTag;
using TestKit::apiErrorOf;
using TestKit::LoopbackAPI;
using TestKit::runSync;

namespace {

using Query = QMap<QString, QString>;

// An envelope with code 200, used for endpoints where success needs nothing beyond the status.
const QByteArray statusOK = R"({"status": {"code": 200, "result": "Success"}})";

// Reduces accounts to their ids, keeping their order, so lists compare as plain strings and print
// readably on failure.
QStringList accountIds(const QList<Domain::Account>& accounts)
{
    QStringList ids;
    for (const auto& account : accounts)
        ids.append(account.id);
    return ids;
}

} // namespace

TEST(MemeRepositoryTest, RequestsCarryTheirMethodPathQueryAndBody)
{
    // signedIn decides whether the server signs in as account "501" with user 9, which the
    // expected query items, body fields and AccountId header depend on; an empty query or body
    // expects none at all.
    struct Case {
        const char* name;
        bool signedIn;
        std::function<Support::Task<void>(MemeRepositoryImpl&)> call;
        QByteArray method;
        QByteArray endpoint;
        Query query;
        QJsonObject body;
    };
    // Turns a task that has a result into a Task<void> so every case fits the same std::function;
    // the result is dropped because this test looks only at the request.
    auto ignore = [](auto task) -> Support::Task<void> { co_await std::move(task); };
    // For example, "meme, signed in" sends the id "1/../2" unchanged as a query value with user_id
    // 9 and account_id 501, while signed out it sends user_id "0" and no account_id; "mark repost"
    // sends the link with its space encoded as %20.
    const QList<Case> cases{
        {"meme, signed in", true, [&](auto& r) { return ignore(r.meme("1/../2")); }, "GET", "memes/get.php",
         {{"meme_id", "1/../2"}, {"user_id", "9"}, {"account_id", "501"}}, {}},
        {"meme, signed out", false, [&](auto& r) { return ignore(r.meme("m")); }, "GET", "memes/get.php",
         {{"meme_id", "m"}, {"user_id", "0"}}, {}},
        {"feedback", true, [&](auto& r) { return ignore(r.feedback("m")); }, "GET", "memes/feedback.php", {{"meme_id", "m"}}, {}},
        {"attached accounts", false, [&](auto& r) { return ignore(r.attachedAccounts("m")); }, "GET",
         "memes/attached_accounts.php", {{"meme_id", "m"}}, {}},
        {"private", true, [&](auto& r) { return r.setPrivate(true, "m"); }, "GET", "change_privacy.php",
         {{"private", "1"}, {"meme_id", "m"}}, {}},
        {"public", true, [&](auto& r) { return r.setPrivate(false, "m"); }, "GET", "change_privacy.php",
         {{"private", "0"}, {"meme_id", "m"}}, {}},
        {"comments", true, [&](auto& r) { return r.setCommentsDisabled(true, "m"); }, "POST", "memes/disable_comments.php",
         {}, {{"disable_comments", true}, {"meme_id", "m"}}},
        {"delete", true, [&](auto& r) { return r.deleteMeme("m"); }, "GET", "delete.php", {{"meme_id", "m"}}, {}},
        {"suggestions", false, [&](auto& r) { return ignore(r.suggestedTags({"b", "a"})); }, "POST",
         "tags/get_suggestions.php", {}, {{"words", QJsonArray{"b", "a"}}}},
        {"feature", true, [&](auto& r) { return r.feature("m"); }, "POST", "featured/add.php", {},
         {{"meme_id", "m"}, {"account_id", "501"}}},
        {"mark repost", true, [&](auto& r) { return r.markRepost("m", QUrl("https://x.example/a b?q=1")); }, "POST",
         "memes/mark_repost.php", {}, {{"meme_id", "m"}, {"account_id", "501"}, {"original_link", "https://x.example/a%20b?q=1"}}},
        {"unmark repost", true, [&](auto& r) { return r.unmarkRepost("m"); }, "POST", "memes/unmark_repost.php", {},
         {{"meme_id", "m"}, {"account_id", "501"}}},
    };
    for (const Case& c : cases) {
        // A fresh server for each case, so onlyRequest sees just this case's request.
        LoopbackAPI server;
        // result 1 is an answer that decodes to no meme without failing, so the meme cases end
        // quietly.
        server.answer("GET", "memes/get.php", R"({"result": 1})");
        server.answer("GET", "memes/feedback.php", R"({"status": {"code": 200}, "data": {}})");
        server.answer("GET", "memes/attached_accounts.php", statusOK);
        // Any body works for privacy and deletion, since those calls do not read the answer.
        server.answer("GET", "change_privacy.php", "not read");
        server.answer("GET", "delete.php", "not read");
        for (const char* post : {"memes/disable_comments.php", "featured/add.php", "memes/mark_repost.php", "memes/unmark_repost.php"})
            server.answer("POST", post, statusOK);
        server.answer("POST", "tags/get_suggestions.php", "[]");
        if (c.signedIn)
            server.signIn(QStringLiteral("501"), 9);
        MemeRepositoryImpl repository(server.api, server.credentials);
        try {
            // A throw is recorded as a failure, but the request checks below still run.
            runSync(c.call(repository));
        } catch (const std::exception& error) {
            ADD_FAILURE() << c.name << ": " << error.what();
        }
        const TestKit::ServedRequest request = server.onlyRequest();
        EXPECT_EQ(request.method, c.method) << c.name;
        EXPECT_EQ(request.path, LoopbackAPI::path(c.endpoint)) << c.name;
        EXPECT_EQ(LoopbackAPI::query(request), c.query) << c.name;
        EXPECT_EQ(LoopbackAPI::body(request), c.body) << c.name;
        // An absent header reads as nullopt, so signed-out calls must send no AccountId at all.
        EXPECT_EQ(request.header("AccountId"), c.signedIn ? std::optional<QByteArray>("501") : std::nullopt) << c.name;
    }
}

TEST(MemeRepositoryTest, AnswersAndTheirFailures)
{
    // One server and repository serve every check below; each later answer for an endpoint sets
    // what the next call to it gets.
    LoopbackAPI loopback;
    MemeRepositoryImpl repository(loopback.api, loopback.credentials);

    // id is the meme id expected, or nullopt for no meme; fails expects a decoding APIError
    // instead of any result.
    struct MemeCase {
        const char* name;
        QByteArray answer;
        std::optional<QString> id;
        bool fails = false;
    };
    // result "0" given as a string still counts as success; result 1 gives no meme even with
    // content; content without image_url is dropped to nullopt, while a caption of the wrong type,
    // or an envelope with no result and content, fails decoding.
    const QList<MemeCase> memes{
        {"found", R"({"result": "0", "content": {"id": 5, "image_url": "https://m.example/5.jpg"}})", "5"},
        {"refused with content", R"({"result": 1, "content": {"id": 5, "image_url": "https://m.example/5.jpg"}})", std::nullopt},
        {"no content", R"({"result": 0})", std::nullopt},
        {"rejected content", R"({"result": 0, "content": {"id": 5}})", std::nullopt},
        {"envelope", R"({"status": {"code": 200}, "data": {"id": 5}})", std::nullopt, true},
        {"unreadable content", R"({"result": 0, "content": {"id": 5, "caption": 3}})", std::nullopt, true},
    };
    for (const MemeCase& c : memes) {
        loopback.answer("GET", "memes/get.php", c.answer);
        if (c.fails) {
            // Only the kind is compared, so the message text is left open.
            EXPECT_EQ(apiErrorOf([&] { runSync(repository.meme("5")); }).kind(), APIError::Kind::decoding) << c.name;
            continue;
        }
        const auto meme = runSync(repository.meme("5"));
        EXPECT_EQ(meme ? std::optional<QString>(meme->id) : std::nullopt, c.id) << c.name;
    }

    // Voters with ids 1 and 2 are kept; id "0", an empty id, a voter without an account and the
    // bare 4 are dropped; a null list reads as empty and the string "7" reads as 7.
    loopback.answer("GET", "memes/feedback.php", R"({"status": {"code": 200}, "data": {
        "like_users": [{"account": {"id": 1}}, {"account": {"id": "0"}}, {"account": {"id": ""}}, {}, 4, {"account": {"id": 2}}],
        "dislike_users": null, "other_count": "7"}})");
    const Domain::MemeFeedback voters = runSync(repository.feedback("m"));
    EXPECT_EQ(accountIds(voters.likedBy), (QStringList{"1", "2"}));
    EXPECT_TRUE(voters.dislikedBy.isEmpty());
    EXPECT_EQ(voters.others, 7);
    loopback.answer("GET", "memes/feedback.php", R"({"status": {"code": 200}, "data": {"like_users": null, "dislike_users": null, "other_count": null}})");
    // All-null fields give the default feedback rather than a failure.
    EXPECT_EQ(runSync(repository.feedback("m")), Domain::MemeFeedback{});
    loopback.answer("GET", "memes/feedback.php", R"({"status": {"code": 200}})");
    // A 200 envelope that lacks data fails decoding with exactly this message.
    EXPECT_EQ(apiErrorOf([&] { runSync(repository.feedback("m")); }), APIError::decoding("No data in a successful envelope"));

    // The second entry's account is no object, so only account 3 survives.
    loopback.answer("GET", "memes/attached_accounts.php", R"({"status": {"code": 200}, "data": [{"account": {"id": 3}}, {"account": 1}]})");
    EXPECT_EQ(accountIds(runSync(repository.attachedAccounts("m"))), QStringList{"3"});
    loopback.answer("GET", "memes/attached_accounts.php", R"({"status": {"code": 500, "result": "Down"}})");
    // A non-200 code inside the envelope becomes a server error carrying the code and the result
    // text.
    EXPECT_EQ(apiErrorOf([&] { runSync(repository.attachedAccounts("m")); }), APIError::server(500, "Down"));

    // The server's verdict on privacy and deletion is not read; a failed exchange still fails.
    loopback.answer("GET", "change_privacy.php", R"({"status": {"code": 500}})");
    // A 500 inside the body does not throw, because the answer is never read.
    runSync(repository.setPrivate(true, "m"));
    loopback.answer("GET", "delete.php", "", 404);
    // The HTTP status itself still fails the call, even with an empty body.
    EXPECT_EQ(apiErrorOf([&] { runSync(repository.deleteMeme("m")); }), APIError::http(404));

    loopback.answer("POST", "memes/disable_comments.php", R"({"status": {"code": 401, "result": "Not yours"}})");
    // Unlike privacy, disabling comments reads the envelope, so its 401 surfaces as a server
    // error.
    EXPECT_EQ(apiErrorOf([&] { runSync(repository.setCommentsDisabled(true, "m")); }), APIError::server(401, "Not yours"));

    // Featuring and repost marks need an account and send nothing without one.
    const qsizetype before = loopback.requests().size();
    // Built locally from the missing account, since the request count stays unchanged.
    const APIError noAccount = APIError::server(403, "No account");
    EXPECT_EQ(apiErrorOf([&] { runSync(repository.feature("m")); }), noAccount);
    EXPECT_EQ(apiErrorOf([&] { runSync(repository.markRepost("m", QUrl("https://x.example"))); }), noAccount);
    EXPECT_EQ(apiErrorOf([&] { runSync(repository.unmarkRepost("m")); }), noAccount);
    EXPECT_EQ(loopback.requests().size(), before);

    loopback.answer("POST", "tags/get_suggestions.php",
                    R"([{"id": 5, "tagId": 9, "text": "nine"}, {"tagId": 9, "text": "again"}, {"id": 2, "text": "two"}])");
    // tagId wins over id, so the first entry gives 9; the second repeats 9 and is dropped; the
    // third has only id 2 and uses it.
    EXPECT_EQ(runSync(repository.suggestedTags({"x"})), (QList<MemeTag>{{9, "nine"}, {2, "two"}}));
}

TEST(MemeRepositoryTest, AddingTagsCreatesEachThenUpdatesTheMeme)
{
    LoopbackAPI loopback;
    MemeRepositoryImpl repository(loopback.api, loopback.credentials);
    // An empty list returns at once and sends nothing, even while signed out.
    EXPECT_TRUE(runSync(repository.addTags({}, "m")).isEmpty());
    EXPECT_TRUE(loopback.requests().isEmpty());

    // The sign-in supplies user 9, which each create body carries as user_id.
    loopback.signIn(QStringLiteral("501"), 9);
    using TestKit::ServedAnswer;
    // Three answers, taken in order, one per create request: id 5 is kept; id 0 is skipped
    // although a tagId is present; with no id, the tagId "8" given as a string is used.
    loopback.server.script("POST", LoopbackAPI::path("tags/create.php"),
                    {ServedAnswer::json(R"({"id": 5, "tagId": 9, "text": "Cats"})"),
                     ServedAnswer::json(R"({"id": 0, "tagId": 4, "text": "skipped"})"),
                     ServedAnswer::json(R"({"tagId": "8", "text": "dogs"})")});
    // The update's answer is not read.
    loopback.answer("POST", "memes/update_tags.php", "not read");
    // The tags returned carry the server's texts ("Cats", "dogs"), not the texts sent.
    EXPECT_EQ(runSync(repository.addTags({"cats", "nothing", "Dogs"}, "m")), (QList<MemeTag>{{5, "Cats"}, {8, "dogs"}}));
    const auto requests = loopback.requests();
    // Three create requests and then one update.
    ASSERT_EQ(requests.size(), 4);
    EXPECT_EQ(LoopbackAPI::body(requests[0]), (QJsonObject{{"tag_text", "cats"}, {"user_id", 9}}));
    EXPECT_EQ(LoopbackAPI::body(requests[1]), (QJsonObject{{"tag_text", "nothing"}, {"user_id", 9}}));
    EXPECT_EQ(requests[3].path, LoopbackAPI::path("memes/update_tags.php"));
    // Only the kept ids go to the update, in the order of the texts: 5, then 8.
    EXPECT_EQ(LoopbackAPI::body(requests[3]), (QJsonObject{{"tag_ids", QJsonArray{5, 8}}, {"meme_id", "m"}}));

    // No usable tag: no update. An unreadable answer or a failed exchange ends it with that failure.
    loopback.answer("POST", "tags/create.php", R"({"text": "no id"})");
    EXPECT_TRUE(runSync(repository.addTags({"a"}, "m")).isEmpty());
    // One create request and no update brings the total from four to five.
    EXPECT_EQ(loopback.requests().size(), 5);
    loopback.answer("POST", "tags/create.php", R"({"id": 3})");
    EXPECT_EQ(apiErrorOf([&] { runSync(repository.addTags({"a", "b"}, "m")); }).kind(), APIError::Kind::decoding);
    // The failure on "a" ends the call before "b" is sent, so only one more request arrives.
    EXPECT_EQ(loopback.requests().size(), 6);
}
