/*
 * Checks PrivacyRepositoryImpl's read and update of account privacy settings against a
 * LoopbackAPI. Reading maps a loosely typed answer onto AccountPrivacy and falls back to defaults.
 * Updating sends only the settings given and returns whatever the server answers. Signed-out calls
 * throw Domain::AccountError before anything is sent. Once signed in, a 404 on read means no
 * settings, while other HTTP and envelope failures surface as APIError values.
 */
#include "DataLayer/Accounts/PrivacyRepositoryImpl.h"

#include "DataLayer/Api/Envelope.h"
#include "DataLayer/Kit/ApiErrorOf.h"
#include "DataLayer/Kit/LoopbackAPI.h"
#include "Domain/Accounts/AccountError.h"
#include "Support/Kit/RunSync.h"

#include <gtest/gtest.h>

using namespace DataLayer;
using TestKit::LoopbackAPI;
using TestKit::runSync;
using Domain::AccountPrivacy;
using From = Domain::AccountPrivacy::MessagesFrom;

namespace {

// Wraps `data` in a success envelope; the bytes are spliced in verbatim, so they must already be
// valid JSON.
QByteArray privacyAnswer(const QByteArray& data)
{
    return R"({"status":{"code":200},"data":)" + data + "}";
}

class PrivacyRepositoryTest : public ::testing::Test {
protected:
    LoopbackAPI loop;
    PrivacyRepositoryImpl repository{loop.api, loop.credentials};
};

} // namespace

TEST_F(PrivacyRepositoryTest, ReadingMapsTheAnswer)
{
    loop.signIn("42");
    // Unknown or mistyped values fall back to the defaults (everyone, discoverable): "Following"
    // is case-sensitive, null and 3 are ignored, yet the string "0" still reads as false.
    const struct {
        QByteArray data;
        AccountPrivacy expected;
    } cases[] = {
        {R"({"messages_from":"following","discoverable":false})", {From::following, false}},
        {"{}", {From::everyone, true}},
        {R"({"messages_from":"Following","discoverable":null})", {From::everyone, true}},
        {R"({"messages_from":3,"discoverable":"0"})", {From::everyone, false}},
    };
    for (const auto& c : cases) {
        loop.answer("GET", "account/privacy/get.php", privacyAnswer(c.data));
        EXPECT_EQ(runSync(repository.privacy()), c.expected) << c.data.constData();
        // Every read is a GET whose query and AccountId header both carry the signed-in id "42".
        const auto request = loop.take();
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(LoopbackAPI::query(request), (QMap<QString, QString>{{"account_id", "42"}}));
        EXPECT_EQ(request.header("AccountId"), QByteArray("42"));
    }
}

TEST_F(PrivacyRepositoryTest, ChangingSendsOnlyTheGivenSettings)
{
    loop.signIn("42");
    loop.answer("POST", "account/privacy/update.php", privacyAnswer(R"({"messages_from":"following"})"));
    // Each case omits fields left as nullopt; the last case shows that false is sent, not dropped.
    const struct {
        std::optional<From> messagesFrom;
        std::optional<bool> discoverable;
        const char* body;
    } cases[] = {
        {std::nullopt, std::nullopt, R"({"account_id":"42"})"},
        {From::following, std::nullopt, R"({"account_id":"42","messages_from":"following"})"},
        {From::everyone, false, R"({"account_id":"42","messages_from":"everyone","discoverable":false})"},
    };
    for (const auto& c : cases) {
        // The answer is fixed, so the result is always {following, true} whatever was sent: the
        // returned settings come from the server's answer, not from the arguments.
        EXPECT_EQ(runSync(repository.update(c.messagesFrom, c.discoverable)), (AccountPrivacy{From::following, true}));
        const auto request = loop.take();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.path, LoopbackAPI::path("account/privacy/update.php"));
        // Guards against "discoverable" being encoded as a string or number instead of a JSON
        // Boolean.
        EXPECT_EQ(request.body.contains("\"discoverable\":false"), c.discoverable.has_value()) << "a JSON Boolean";
        EXPECT_EQ(LoopbackAPI::body(request), LoopbackAPI::json(c.body));
    }
}

TEST_F(PrivacyRepositoryTest, Failures)
{
    // Signed out, reading throws AccountError of kind needsSignIn rather than returning an API
    // error.
    try {
        runSync(repository.privacy());
        ADD_FAILURE() << "read while signed out";
    } catch (const Domain::AccountError& error) {
        EXPECT_EQ(error.kind(), Domain::AccountError::Kind::needsSignIn);
    }
    EXPECT_THROW(runSync(repository.update(From::everyone, true)), Domain::AccountError);
    EXPECT_TRUE(loop.server.requests().isEmpty());

    loop.signIn();
    // A 404 on read is "no settings" (nullopt), while the same 404 on update is an HTTP error.
    loop.answer("GET", "account/privacy/get.php", "{}", 404);
    EXPECT_EQ(runSync(repository.privacy()), std::nullopt);
    loop.answer("POST", "account/privacy/update.php", "{}", 404);
    EXPECT_EQ(TestKit::apiErrorOf([&] { runSync(repository.update(std::nullopt, true)); }), APIError::http(404));
    loop.answer("GET", "account/privacy/get.php", "{}", 500);
    EXPECT_EQ(TestKit::apiErrorOf([&] { runSync(repository.privacy()); }), APIError::http(500));
    loop.answer("GET", "account/privacy/get.php", R"({"status":{"code":401,"result":"Who?"}})");
    EXPECT_EQ(TestKit::apiErrorOf([&] { runSync(repository.privacy()); }), APIError::server(401, QString("Who?")));
    // A 200 envelope with no data is a decoding error, not empty settings.
    loop.answer("GET", "account/privacy/get.php", R"({"status":{"code":200}})");
    EXPECT_EQ(TestKit::apiErrorOf([&] { runSync(repository.privacy()); }), APIError::decoding(noDataInSuccessfulEnvelope));
}
