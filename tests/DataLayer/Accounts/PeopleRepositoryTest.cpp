/*
 * Checks PeopleRepositoryImpl against a LoopbackAPI, which records each request and serves canned
 * answers. The fixture builds the repository on the loop's api and credentials, so `loop.signIn`
 * changes what the repository sends. A table of wire cases checks, for every operation, the
 * method, path, query or JSON body and the decoded result. Other tests check four things:
 * account-bound calls fail before any request goes out when nobody is signed in; follower-list
 * answers of null, malformed text or an HTTP failure become empty lists or errors; and server
 * refusals keep their status code and message.
 */
#include "DataLayer/Accounts/PeopleRepositoryImpl.h"

#include "DataLayer/Api/Envelope.h"
#include "DataLayer/Kit/ApiErrorOf.h"
#include "DataLayer/Kit/LoopbackAPI.h"
#include "Support/Kit/RunSync.h"

#include <functional>
#include <gtest/gtest.h>

using namespace DataLayer;
using TestKit::LoopbackAPI;
using TestKit::runSync;
using Domain::ReportReason;

namespace {

// A success envelope without data; calls that return nothing accept it, and the "blocked" and
// "search signed out" list reads decode it to an empty list.
const QByteArray okStatus = R"({"status":{"code":200}})";
// Success envelope whose rows mix good and bad entries; list mappings drop the null account, the
// bare 7 and the empty id, but keep the numeric id 6 as "6", so the expected ids are "5,6".
const QByteArray rows = R"({"status":{"code":200},"data":[{"account":{"id":"5","username":"bo"}},{"account":null},
                               7,{"account":{"id":""}},{"account":{"id":6}}]})";

// Flattens a decoded list into one comparable string, e.g. accounts 5 and 6 give "5,6"; an empty
// list gives "".
QString ids(const QList<Domain::Account>& accounts)
{
    QStringList list;
    for (const auto& account : accounts)
        list.append(account.id);
    return list.join(u',');
}

// Each TEST_F gets a fresh loop and repository, so served answers and sign-in never leak between
// tests.
class PeopleRepositoryTest : public ::testing::Test {
protected:
    LoopbackAPI loop;
    PeopleRepositoryImpl repository{loop.api, loop.credentials};
};

} // namespace

TEST_F(PeopleRepositoryTest, OperationsOnTheWire)
{
    // Cases whose expected query or body carries "42" are the ones run signed in. "followers" gets
    // a bare array rather than an envelope and keeps only "5": null, 3, the empty id and {} are
    // dropped. The search text "Bo & Al" is sent unchanged, and page_size is "0".
    const QList<TestKit::WireCase<PeopleRepositoryImpl>> cases = {
        {"follow", true, "POST", "follower/add.php", okStatus,
         [](auto& r) { runSync(r.follow("5")); return QString("done"); }, {},
         R"({"account_id":"42","follower_account_id":"5"})", "done"},
        {"unfollow", true, "POST", "follower/delete.php", okStatus,
         [](auto& r) { runSync(r.unfollow("5")); return QString("done"); }, {},
         R"({"account_id":"42","follower_account_id":"5"})", "done"},
        {"followers", false, "GET", "follower/get_followers.php",
         R"([{"account":{"id":"5"}},{"account":null},3,{"account":{"id":""}},{}])",
         [](auto& r) { return ids(runSync(r.followers("9", "Bo & Al"))); },
         {{"account_id", "9"}, {"search_text", "Bo & Al"}, {"page_size", "0"}}, nullptr, "5"},
        {"following", true, "GET", "follower/get_following.php", R"([{"account":{"id":"5"}},{"account":{"id":6}}])",
         [](auto& r) { return ids(runSync(r.following("9"))); },
         {{"account_id", "9"}, {"search_text", ""}, {"page_size", "0"}}, nullptr, "5,6"},
        {"suggestions", true, "GET", "follower/suggestions.php", rows,
         [](auto& r) { return ids(runSync(r.suggestions())); }, {{"account_id", "42"}}, nullptr, "5,6"},
        {"search signed in", true, "GET", "account/search.php",
         R"({"status":{"code":200},"data":[{"id":"5","does_viewer_follow":1},{"id":"6"},{"id":"0"},"x"]})",
         [](auto& r) {
             // Rows become id plus "+" or "-" for the follow flag: "5" with does_viewer_follow 1
             // gives "5+", "6" without it gives "6-", and id "0" and the string "x" are dropped,
             // so the expected value is "5+,6-".
             QStringList people;
             for (const auto& person : runSync(r.search("bo+")))
                 people.append(person.account.id + (person.follows ? "+" : "-"));
             return people.join(u',');
         },
         {{"search_query", "bo+"}, {"request_follow_status", "1"}, {"account_id", "42"}}, nullptr, "5+,6-"},
        {"search signed out", false, "GET", "account/search.php", okStatus,
         [](auto& r) { return QString::number(runSync(r.search("bo")).size()); },
         {{"search_query", "bo"}, {"request_follow_status", "1"}}, nullptr, "0"},
        {"accounts by address", false, "POST", "account/get_accounts_by_emails.php", rows,
         [](auto& r) { return ids(runSync(r.accounts({"b@x.com", "a@x.com"}))); }, {},
         R"({"emails":["b@x.com","a@x.com"]})", "5,6"},
        {"no addresses", false, "POST", "account/get_accounts_by_emails.php", R"({"status":{"code":200},"data":null})",
         [](auto& r) { return ids(runSync(r.accounts({}))); }, {}, R"({"emails":[]})", ""},
        {"block", true, "POST", "account/block.php", okStatus,
         [](auto& r) { runSync(r.block("5")); return QString("done"); }, {},
         R"({"account_id":"42","ban_account_id":"5"})", "done"},
        {"unblock", true, "POST", "account/unblock.php", okStatus,
         [](auto& r) { runSync(r.unblock("5")); return QString("done"); }, {},
         R"({"account_id":"42","ban_account_id":"5"})", "done"},
        {"blocked", true, "GET", "account/get_blocked_accounts.php", okStatus,
         [](auto& r) { return ids(runSync(r.blocked())); }, {{"account_id", "42"}}, nullptr, ""},
        {"report without note", true, "POST", "account/report.php", okStatus,
         [](auto& r) { runSync(r.report("5", ReportReason::impersonation, std::nullopt)); return QString("done"); }, {},
         R"({"account_id":"5","reason":"impersonation","reporter_account_id":"42"})", "done"},
        {"report with empty note", true, "POST", "account/report.php", okStatus,
         [](auto& r) { runSync(r.report("5", ReportReason::spam, QString(""))); return QString("done"); }, {},
         R"({"account_id":"5","reason":"spam","reporter_account_id":"42","note":""})", "done"},
    };
    // Serves each case's answer, runs its call and compares request and result with the table.
    TestKit::checkWireCases(loop, repository, cases);
}

TEST_F(PeopleRepositoryTest, ActingAsNobodyIsRefusedBeforeAnythingIsSent)
{
    // Only the calls that need the signed-in account are listed; followers, following, search and
    // accounts also run signed out in the table above.
    const std::function<void()> acts[] = {
        [&] { runSync(repository.follow("5")); },      [&] { runSync(repository.unfollow("5")); },
        [&] { runSync(repository.suggestions()); },    [&] { runSync(repository.block("5")); },
        [&] { runSync(repository.unblock("5")); },     [&] { runSync(repository.blocked()); },
        [&] { runSync(repository.report("5", ReportReason::other, std::nullopt)); },
    };
    // Each refusal is the same server-style 403 "No account" error rather than a transport error.
    for (const auto& act : acts)
        EXPECT_EQ(TestKit::apiErrorOf(act), APIError::server(403, QString("No account")));
    // The refusal happens locally: the loopback server saw no request at all.
    EXPECT_TRUE(loop.server.requests().isEmpty());
}

TEST_F(PeopleRepositoryTest, FollowerListAnswers)
{
    // A literal JSON null, even padded with spaces and line breaks, means an empty follower list,
    // not an error.
    for (const QByteArray& none : {QByteArray("null"), QByteArray(" \n null\r\n ")}) {
        loop.answer("GET", "follower/get_followers.php", none);
        EXPECT_TRUE(runSync(repository.followers("9")).isEmpty());
    }
    // An empty body, an object instead of an array, and text with a stray non-UTF-8 byte each fail
    // as decoding errors.
    for (const QByteArray& broken : {QByteArray(), QByteArray("{}"), QByteArray("nul\xff")}) {
        loop.answer("GET", "follower/get_followers.php", broken);
        EXPECT_EQ(TestKit::apiErrorOf([&] { runSync(repository.followers("9")); }).kind(), APIError::Kind::decoding);
    }
    // A 500 status wins over a body that would decode ("[]"), so the HTTP error is reported.
    loop.answer("GET", "follower/get_followers.php", "[]", 500);
    EXPECT_EQ(TestKit::apiErrorOf([&] { runSync(repository.followers("9")); }), APIError::http(500));
}

TEST_F(PeopleRepositoryTest, RefusalsKeepTheServersWords)
{
    loop.signIn();
    // An envelope whose status code is not 200 becomes a server error carrying the envelope's
    // "result" text unchanged.
    loop.answer("POST", "follower/add.php", R"({"status":{"code":409,"result":"Already following"}})");
    EXPECT_EQ(TestKit::apiErrorOf([&] { runSync(repository.follow("5")); }),
              APIError::server(409, QString("Already following")));
    loop.answer("GET", "follower/suggestions.php", R"({"status":{"code":500,"result":"Later"}})");
    EXPECT_EQ(TestKit::apiErrorOf([&] { runSync(repository.suggestions()); }), APIError::server(500, QString("Later")));
}
