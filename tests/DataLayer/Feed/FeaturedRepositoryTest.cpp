/*
 * Drives FeaturedRepositoryImpl against a LoopbackAPI that plays the server, then reads back each
 * request it served. The tests cover the shape of each call (method, path, query or JSON body,
 * AccessToken header), how replies are decoded, and which failures surface as which APIError.
 * Answers wrap data in a status envelope whose code can differ from the HTTP status, so the two
 * kinds of failure are tested separately. Seen marks are queued and sent only by flushPending.
 */
#include "DataLayer/Feed/FeaturedRepositoryImpl.h"

#include "DataLayer/Api/APIError.h"
#include "DataLayer/Kit/ApiErrorOf.h"
#include "DataLayer/Kit/LoopbackAPI.h"
#include "Support/Kit/RunSync.h"
#include "Support/Kit/TestClock.h"

#include <QJsonArray>
#include <functional>
#include <gtest/gtest.h>

using DataLayer::APIError;
using DataLayer::FeaturedRepositoryImpl;
using TestKit::apiErrorOf;
using TestKit::LoopbackAPI;
using TestKit::runSync;
using namespace std::chrono_literals;

namespace {

using Query = QMap<QString, QString>;

// Builds a status envelope, leaving out "data" when it is empty. For example, envelope("", 403)
// gives {"status": {"code": 403, "result": "Nope"}}, the message the 403 failure test expects.
QByteArray envelope(const QByteArray& data, int code = 200)
{
    return "{\"status\": {\"code\": " + QByteArray::number(code) + ", \"result\": \"Nope\"}" +
           (data.isEmpty() ? QByteArray() : ", \"data\": " + data) + "}";
}

class FeaturedRepositoryTest : public ::testing::Test {
protected:
    LoopbackAPI loopback;
    std::shared_ptr<TestKit::TestClock> clock = std::make_shared<TestKit::TestClock>(Support::Date::fromUnixSeconds(1600000000));
    // The same TestClock object is passed for both clock parameters, starting at Unix second
    // 1600000000.
    FeaturedRepositoryImpl repository{loopback.api, loopback.credentials, 5s, clock, clock};
};

} // namespace

TEST_F(FeaturedRepositoryTest, RequestsAndTheirAnswers)
{
    // Signs in as account "501" with user id 9. Only the account id appears in the requests below.
    loopback.signIn(QStringLiteral("501"), 9);
    // Only the first meme has both an id and an image_url. The other two rows are dropped, so the
    // digest below holds one meme.
    loopback.answer("GET", "featured/get.php",
                    envelope(R"({"id": 31, "memes": [{"id": 1, "image_url": "https://m.example/1.jpg"}, {"id": 2}, {"caption": 1}]})"));
    // The count comes as the string "4" and must still decode to the integer 4.
    loopback.answer("GET", "featured/unseen_count.php", envelope(R"({"unseen_count": "4"})"));
    // A negative wait is passed through unchanged as -5 and is not clamped.
    loopback.answer("GET", "featured/next_slot_time.php", envelope(R"({"time_until_next_slot": -5})"));
    // The non-boolean value "yes" must read as enabled.
    loopback.answer("GET", "featured/notification/get.php", envelope(R"({"enabled": "yes"})"));
    loopback.answer("POST", "featured/notification/add.php", envelope(""));
    loopback.answer("POST", "featured/notification/delete.php", envelope(""));
    // The ids 1 and "2" both decode as numbers, and isFull accepts 0 as well as true.
    loopback.answer("GET", "featured/slot_capacity.php", envelope(R"([{"id": 1, "count": 3, "isFull": 0}, {"id": "2", "count": 9, "isFull": true}])"));

    // With no digest id, the query still carries digest_id as an empty string, as the first
    // expected row shows.
    const auto first = runSync(repository.digest(std::nullopt));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->id, QStringLiteral("31"));
    ASSERT_EQ(first->memes.size(), 1);
    EXPECT_EQ(first->memes[0].id, QStringLiteral("1"));
    runSync(repository.digest(QStringLiteral("31")));
    EXPECT_EQ(runSync(repository.unseenCount()), 4);
    EXPECT_EQ(runSync(repository.secondsUntilNextDrop()), -5);
    EXPECT_TRUE(runSync(repository.notificationsEnabled()));
    runSync(repository.setNotificationsEnabled(true));
    runSync(repository.setNotificationsEnabled(false));
    EXPECT_EQ(runSync(repository.dropSlots()), (QList<Domain::FeaturedSlot>{{1, 3, false}, {2, 9, true}}));

    struct Expected {
        QByteArray method;
        QByteArray endpoint;
        Query query;
        QJsonObject body;
    };
    // next_slot_time is the only GET with no account_id. The two notification POSTs carry the
    // account in the JSON body rather than the query.
    const QList<Expected> expected{
        {"GET", "featured/get.php", {{"account_id", "501"}, {"digest_id", ""}}, {}},
        {"GET", "featured/get.php", {{"account_id", "501"}, {"digest_id", "31"}}, {}},
        {"GET", "featured/unseen_count.php", {{"account_id", "501"}}, {}},
        {"GET", "featured/next_slot_time.php", {}, {}},
        {"GET", "featured/notification/get.php", {{"account_id", "501"}}, {}},
        {"POST", "featured/notification/add.php", {}, {{"account_id", "501"}}},
        {"POST", "featured/notification/delete.php", {}, {{"account_id", "501"}}},
        {"GET", "featured/slot_capacity.php", {{"account_id", "501"}}, {}},
    };
    const auto requests = loopback.requests();
    ASSERT_EQ(requests.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(requests[i].method, expected[i].method) << i;
        EXPECT_EQ(requests[i].path, LoopbackAPI::path(expected[i].endpoint)) << i;
        EXPECT_EQ(LoopbackAPI::query(requests[i]), expected[i].query) << i;
        EXPECT_EQ(LoopbackAPI::body(requests[i]), expected[i].body) << i;
        // Every request carries the token that LoopbackAPI's sign-in provides.
        EXPECT_EQ(requests[i].header("AccessToken"), QByteArray("secret-token")) << i;
    }
}

TEST_F(FeaturedRepositoryTest, Failures)
{
    // Signed out: everything but the next drop time fails before a request.
    const APIError noAccount = APIError::server(403, "No account");
    // Each of these calls fails with the same 403 "No account" error, and the check below confirms
    // no request was sent.
    EXPECT_EQ(apiErrorOf([&] { runSync(repository.digest(std::nullopt)); }), noAccount);
    EXPECT_EQ(apiErrorOf([&] { runSync(repository.unseenCount()); }), noAccount);
    EXPECT_EQ(apiErrorOf([&] { runSync(repository.notificationsEnabled()); }), noAccount);
    EXPECT_EQ(apiErrorOf([&] { runSync(repository.setNotificationsEnabled(true)); }), noAccount);
    EXPECT_EQ(apiErrorOf([&] { runSync(repository.dropSlots()); }), noAccount);
    EXPECT_TRUE(loopback.requests().isEmpty());
    // next_slot_time runs even when signed out, and an envelope code of 404 yields nullopt rather
    // than an error.
    loopback.answer("GET", "featured/next_slot_time.php", envelope("", 404));
    EXPECT_EQ(runSync(repository.secondsUntilNextDrop()), std::nullopt) << "a refusal is no next drop";
    EXPECT_EQ(LoopbackAPI::query(loopback.onlyRequest()), Query{});

    loopback.signIn(QStringLiteral("501"), 9);
    struct Case {
        const char* name;
        QByteArray answer;
        int status;
        std::optional<APIError> error; // none: the digest is none
    };
    // An envelope code of 500 over HTTP 200 means there is no digest, while a 200 envelope without
    // data is a decoding error. An HTTP 502 outranks whatever the envelope says.
    const QList<Case> digests{
        {"no such drop", envelope("", 500), 200, std::nullopt},
        {"no data", envelope(""), 200, APIError::decoding("No data in a successful envelope")},
        {"HTTP failure", envelope("", 500), 502, APIError::http(502)},
    };
    for (const Case& c : digests) {
        loopback.answer("GET", "featured/get.php", c.answer, c.status);
        if (c.error)
            EXPECT_EQ(apiErrorOf([&] { runSync(repository.digest(std::nullopt)); }), *c.error) << c.name;
        else
            EXPECT_EQ(runSync(repository.digest(std::nullopt)), std::nullopt) << c.name;
    }
    // The digest id can be a string, and a meme without an image_url is dropped. This leaves an
    // empty list rather than an error.
    loopback.answer("GET", "featured/get.php", envelope(R"({"id": "d", "memes": [{"id": 7}]})"));
    EXPECT_EQ(runSync(repository.digest(std::nullopt)), (Domain::FeaturedDigest{"d", {}}));
    // A digest with no "memes" key also decodes to an empty list.
    loopback.answer("GET", "featured/get.php", envelope(R"({"id": "d"})"));
    EXPECT_EQ(runSync(repository.digest(std::nullopt)), (Domain::FeaturedDigest{"d", {}}));

    // The second slot lacks isFull, which fails the whole list with a decoding error instead of
    // skipping that row.
    loopback.answer("GET", "featured/slot_capacity.php", envelope(R"([{"id": 1, "count": 3, "isFull": 0}, {"id": 2, "count": 1}])"));
    EXPECT_EQ(apiErrorOf([&] { runSync(repository.dropSlots()); }).kind(), APIError::Kind::decoding);
    // Unlike a digest, slot capacity with no data is an empty list rather than a decoding error.
    loopback.answer("GET", "featured/slot_capacity.php", envelope(""));
    EXPECT_TRUE(runSync(repository.dropSlots()).isEmpty());
    loopback.answer("POST", "featured/notification/add.php", envelope("", 403));
    // The envelope code and its "result" text become the server error.
    EXPECT_EQ(apiErrorOf([&] { runSync(repository.setNotificationsEnabled(true)); }), APIError::server(403, "Nope"));
    // The reply uses "count" instead of "unseen_count", so decoding fails.
    loopback.answer("GET", "featured/unseen_count.php", envelope(R"({"count": 1})"));
    EXPECT_EQ(apiErrorOf([&] { runSync(repository.unseenCount()); }).kind(), APIError::Kind::decoding);
}

TEST_F(FeaturedRepositoryTest, SeenMarksGoOutOnceInBatches)
{
    loopback.answer("POST", "featured/view.php", envelope(""));
    // Marking while signed out still records the id. The flush then discards it without sending.
    runSync(repository.markSeen("gone")); // signed out: recorded, then dropped when sent
    runSync(repository.flushPending());
    EXPECT_TRUE(loopback.requests().isEmpty());

    loopback.signIn(QStringLiteral("501"), 9);
    runSync(repository.markSeen("a"));
    runSync(repository.markSeen("b"));
    runSync(repository.markSeen("a"));
    // "gone" was already used up by the signed-out flush and "a" is marked twice, so the one batch
    // below holds only "a" and "b", in first-marked order.
    runSync(repository.markSeen("gone"));
    runSync(repository.flushPending());
    const auto request = loopback.onlyRequest();
    EXPECT_EQ(request.path, LoopbackAPI::path("featured/view.php"));
    EXPECT_EQ(LoopbackAPI::body(request), (QJsonObject{{"account_id", "501"}, {"meme_ids", QJsonArray{"a", "b"}}}));
}
