/*
 * Drives AuthRepositoryImpl against a loopback server and a scripted API to pin down each account
 * request: method, path, query or JSON body, and how passwords are encrypted with the app key. It
 * also fixes which server refusals become AccountError and which pass through as APIError. The
 * fixture wires one LoopbackAPI, an in-memory secure store and the test key into a repository.
 * Each test scripts answers with loop.answer or loop.server.script before calling, then inspects
 * the recorded requests. runSync waits for each task, so requests are recorded in call order and
 * counts accumulate within a test.
 */
#include "DataLayer/Accounts/AppleCredentialChecker.h"
#include "DataLayer/Accounts/AuthRepositoryImpl.h"
#include "DataLayer/Accounts/PasswordCipher.h"
#include "DataLayer/Api/Envelope.h"

#include "DataLayer/Kit/ApiErrorOf.h"
#include "DataLayer/Kit/LoopbackAPI.h"
#include "DataLayer/Kit/ScriptedMemeAPI.h"
#include "Domain/Accounts/AccountError.h"
#include "Support/Kit/RunSync.h"

#include <QHash>
#include <functional>
#include <gtest/gtest.h>

using namespace DataLayer;
using TestKit::LoopbackAPI;
using TestKit::runSync;
using Domain::AccountError;
using Domain::AppleSignIn;

namespace {

// The tests' own app key; deployments get theirs from the bundle.
const QString testAppKey = QStringLiteral("test-key-1");

// Computed once, independently, with the OpenSSL command line:
//   printf '%s' PASSWORD | openssl enc -aes-128-ecb -K 746573742d6b65792d31000000000000 -nosalt | base64
const char* const hunter2Encrypted = "AULhSe7wbuMl6rRJlrjbVQ==";
// Each vector is base64 of the ciphertext. Even the empty password produces a full block, because
// padding always adds at least one byte.
const char* const emptyEncrypted = "zYIAoWxHU60DjDQsjPX5NQ==";
// Sixteen bytes of input fill a block exactly, so padding adds a whole second block.
const char* const sixteenBytesEncrypted = "/nrt4SCLYz8oCob6qpiGhM2CAKFsR1OtA4w0LIz1+TU=";
const char* const umlautEncrypted = "/7BM/jHGUIaitdux72+qVg==";

// An in-memory SecureStoring keyed by service and account joined with '|'. Setting nullopt deletes
// the entry instead of storing an empty value.
class MemorySecureStore final : public SecureStoring {
public:
    std::optional<QString> string(const QString& service, const QString& account) const override
    {
        const auto it = items.constFind(service + u'|' + account);
        return it == items.constEnd() ? std::nullopt : std::optional<QString>(*it);
    }
    void set(const std::optional<QString>& text, const QString& service, const QString& account) override
    {
        if (text)
            items.insert(service + u'|' + account, *text);
        else
            items.remove(service + u'|' + account);
    }
    QHash<QString, QString> items;
};

// A successful envelope holding account 42/ann, which every account-returning wire case expects to
// map to "42/ann".
const QByteArray accountAnswer = R"({"status":{"code":200,"result":"Success"},"data":{"id":"42","username":"ann"}})";
const QByteArray okStatus = R"({"status":{"code":200}})";

class AuthRepositoryTest : public ::testing::Test {
protected:
    LoopbackAPI loop;
    std::shared_ptr<MemorySecureStore> secrets = std::make_shared<MemorySecureStore>();
    // Members initialize in declaration order, so loop and secrets already exist when the
    // repository takes loop.api and the store.
    AuthRepositoryImpl repository{loop.api, secrets, testAppKey};
};

// Reduces an account to "id/username" so a case compares one string. A missing username becomes
// empty, giving "42/".
QString accountResult(const Domain::Account& account)
{
    return account.id + u'/' + account.username.value_or(QString());
}

} // namespace

TEST(PasswordCipher, MatchesTheCommandLineVectors)
{
    // The output must match the command-line vectors byte for byte, so both the cipher mode and
    // the padding are pinned.
    EXPECT_EQ(encryptedPassword("hunter2", testAppKey), hunter2Encrypted);
    EXPECT_EQ(encryptedPassword("", testAppKey), emptyEncrypted) << "one block of padding";
    EXPECT_EQ(encryptedPassword("0123456789abcdef", testAppKey), sixteenBytesEncrypted) << "two blocks";
    EXPECT_EQ(encryptedPassword(QString::fromUtf8("pässwörd"), testAppKey), umlautEncrypted) << "UTF-8 bytes";
    // One 16-byte block encodes to 24 base64 characters and two blocks to 44, which confirms the
    // block counts.
    EXPECT_EQ(QByteArray(emptyEncrypted).size(), 24);
    EXPECT_EQ(QByteArray(sixteenBytesEncrypted).size(), 44);
    // Only the first 16 bytes of a key count.
    EXPECT_EQ(encryptedPassword("hunter2", "longer-key-16bytA"), encryptedPassword("hunter2", "longer-key-16bytB"));
    // A key of exactly 16 characters is used whole, and this vector fixes its output.
    EXPECT_EQ(encryptedPassword("hunter2", "longer-key-16byt"), "tflZRP7aiNgo3TAGDvJ9SE==");
}

TEST_F(AuthRepositoryTest, OperationsOnTheWire)
{
    const AppleSignIn apple{"apple-1", QString("own@x.com"), QString("jwt.token")};
    // Fields read as: name, a flag set only for the three changes to an existing account, method,
    // path, served answer, call, expected query, expected JSON body (nullptr for GET) and result.
    // Sign in lowercases "AnN" and sends user_id, while sign up keeps the case and names it
    // userId. Availability accepts 1 and "false" as booleans. Password reset sends its empty
    // values as keys. Change password encrypts both passwords, and delete sends an empty object.
    const QList<TestKit::WireCase<AuthRepositoryImpl>> cases = {
        {"sign in", false, "POST", "account/login.php", accountAnswer,
         [](auto& r) { return accountResult(runSync(r.signIn("AnN", "hunter2", 7))); }, {},
         R"({"username":"ann","password":"AULhSe7wbuMl6rRJlrjbVQ==","key":"test-key-1","deviceToken":"","user_id":7})",
         "42/ann"},
        {"sign up", false, "POST", "account/signup.php", accountAnswer,
         [](auto& r) { return accountResult(runSync(r.signUp("AnN", "a+b@x.com", "", 7))); }, {},
         R"({"username":"AnN","email":"a+b@x.com","password":"zYIAoWxHU60DjDQsjPX5NQ==","key":"test-key-1",
             "userId":7,"deviceToken":""})",
         "42/ann"},
        {"user name free", false, "GET", "account/username_availability.php",
         R"({"status":{"code":200},"data":{"available":1}})",
         [](auto& r) { return QString::number(runSync(r.isUsernameAvailable("Ann & co"))); },
         {{"username", "Ann & co"}}, nullptr, "1"},
        {"address free", false, "GET", "account/email_availability.php",
         R"({"status":{"code":200},"data":{"available":"false"}})",
         [](auto& r) { return QString::number(runSync(r.isEmailAvailable("a+b@x.com"))); },
         {{"email", "a+b@x.com"}}, nullptr, "0"},
        {"password reset", false, "GET", "account/forgot.php", okStatus,
         [](auto& r) { runSync(r.sendPasswordReset("", "")); return QString("done"); },
         {{"email", ""}, {"username", ""}}, nullptr, "done"},
        {"user name of an address", false, "GET", "account/lookup_username.php",
         R"({"status":{"code":200},"data":{"username":"ann"}})",
         [](auto& r) { return runSync(r.username("a@x.com")).value_or("none"); }, {{"email", "a@x.com"}}, nullptr,
         "ann"},
        {"Apple account", false, "GET", "apple_sign_in/lookup.php",
         R"({"status":{"code":200},"data":{"account":{"id":"42","username":"ann"}}})",
         [&](auto& r) { return accountResult(*runSync(r.appleAccount(apple))); },
         {{"apple_identifier", "apple-1"}, {"identity_token", "jwt.token"}}, nullptr, "42/ann"},
        {"remember Apple", false, "POST", "apple_sign_in/add.php", okStatus,
         [&](auto& r) { runSync(r.rememberApple(apple, "typed@x.com")); return QString("done"); }, {},
         R"({"apple_identifier":"apple-1","email":"typed@x.com","identity_token":"jwt.token"})", "done"},
        {"change user name", true, "GET", "account/change_username.php", okStatus,
         [](auto& r) { runSync(r.changeUsername("NewName", "42")); return QString("done"); },
         {{"account_id", "42"}, {"username", "NewName"}}, nullptr, "done"},
        {"change password", true, "POST", "account/change_password.php", okStatus,
         [](auto& r) { runSync(r.changePassword("hunter2", "")); return QString("done"); }, {},
         R"({"current_password":"AULhSe7wbuMl6rRJlrjbVQ==","new_password":"zYIAoWxHU60DjDQsjPX5NQ==",
             "key":"test-key-1"})",
         "done"},
        {"delete account", true, "POST", "account/delete_account.php", okStatus,
         [](auto& r) { runSync(r.deleteAccount()); return QString("done"); }, {}, "{}", "done"},
    };
    TestKit::checkWireCases(loop, repository, cases);
}

TEST_F(AuthRepositoryTest, EveryRefusalOfSignInIsAWrongPassword)
{
    // Any non-success status in the login envelope, whether 401, 403 or 500, becomes wrongPassword
    // rather than an APIError.
    for (const int code : {401, 403, 500}) {
        loop.answer("POST", "account/login.php",
                    QByteArray(R"({"status":{"code":)") + QByteArray::number(code) + R"(,"result":"Nope"}})");
        try {
            runSync(repository.signIn("ann", "pw", 1));
            ADD_FAILURE() << code << " signed in";
        } catch (const AccountError& error) {
            EXPECT_EQ(error.kind(), AccountError::Kind::wrongPassword) << code;
        }
    }
    // Failures that are no refusal pass unchanged, also a broken account.
    loop.answer("POST", "account/login.php", "<html>busy</html>");
    EXPECT_EQ(TestKit::apiErrorOf([&] { runSync(repository.signIn("ann", "pw", 1)); }).kind(), APIError::Kind::decoding);
    // A zero id is refused by mapAccount with accountWithoutId instead of being treated as a wrong
    // password.
    loop.answer("POST", "account/login.php", R"({"status":{"code":200},"data":{"id":"0"}})");
    EXPECT_EQ(TestKit::apiErrorOf([&] { runSync(repository.signIn("ann", "pw", 1)); }), APIError::decoding(accountWithoutId));
    // A success status without data raises the envelope's noDataInSuccessfulEnvelope error.
    loop.answer("POST", "account/login.php", okStatus);
    EXPECT_EQ(TestKit::apiErrorOf([&] { runSync(repository.signIn("ann", "pw", 1)); }),
              APIError::decoding(noDataInSuccessfulEnvelope));
    // An HTTP failure status wins over the body and is reported as http(502).
    loop.answer("POST", "account/login.php", "{}", 502);
    EXPECT_EQ(TestKit::apiErrorOf([&] { runSync(repository.signIn("ann", "pw", 1)); }), APIError::http(502));
}

TEST_F(AuthRepositoryTest, PasswordChangeRefusals)
{
    // For a password change only 401 becomes AccountError. A 400 keeps its status and the server's
    // reason as APIError::server.
    loop.answer("POST", "account/change_password.php", R"({"status":{"code":401,"result":"Wrong"}})");
    EXPECT_THROW(runSync(repository.changePassword("a", "b")), AccountError);
    loop.answer("POST", "account/change_password.php", R"({"status":{"code":400,"result":"Too short"}})");
    EXPECT_EQ(TestKit::apiErrorOf([&] { runSync(repository.changePassword("a", "b")); }),
              APIError::server(400, QString("Too short")));
    // Other refusals keep the server's text.
    loop.answer("POST", "account/signup.php", R"({"status":{"code":409,"result":"Name taken"}})");
    EXPECT_EQ(TestKit::apiErrorOf([&] { runSync(repository.signUp("a", "b", "c", 1)); }).serverReason(), "Name taken");
    // A success without data is an error for availability, unlike the user name lookup, which
    // treats it as no result.
    loop.answer("GET", "account/username_availability.php", okStatus);
    EXPECT_EQ(TestKit::apiErrorOf([&] { runSync(repository.isUsernameAvailable("a")); }),
              APIError::decoding(noDataInSuccessfulEnvelope));
}

TEST_F(AuthRepositoryTest, UsernameLookupGivesNoneForRefusalsAndEmptyAnswers)
{
    // A refusal status, a success without data, an empty data object and null data all mean no
    // user name. Only HTTP and parsing failures throw.
    const QByteArray answers[] = {R"({"status":{"code":404,"result":"No user"}})", okStatus,
                                  R"({"status":{"code":200},"data":{}})", R"({"status":{"code":200},"data":null})"};
    for (const QByteArray& answer : answers) {
        loop.answer("GET", "account/lookup_username.php", answer);
        EXPECT_EQ(runSync(repository.username("a@x.com")), std::nullopt) << answer.constData();
    }
    loop.answer("GET", "account/lookup_username.php", "{}", 503);
    EXPECT_EQ(TestKit::apiErrorOf([&] { runSync(repository.username("a@x.com")); }), APIError::http(503));
    loop.answer("GET", "account/lookup_username.php", "not json");
    EXPECT_EQ(TestKit::apiErrorOf([&] { runSync(repository.username("a@x.com")); }).kind(), APIError::Kind::decoding);
}

TEST_F(AuthRepositoryTest, AppleLookupRetriesWithoutTheToken)
{
    const AppleSignIn withToken{"apple-1", std::nullopt, QString("jwt")};
    const QByteArray found = R"({"status":{"code":200},"data":{"account":{"id":"9"}}})";

    // Refused with the token: asked again without it.
    loop.server.script("GET", LoopbackAPI::path("apple_sign_in/lookup.php"),
                       {TestKit::ServedAnswer::json(R"({"status":{"code":401,"result":"Bad token"}})"),
                        TestKit::ServedAnswer::json(found)});
    EXPECT_EQ(runSync(repository.appleAccount(withToken))->id, "9");
    // The first request carries identity_token. The retry drops that key and keeps only
    // apple_identifier.
    auto requests = loop.server.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(LoopbackAPI::query(requests[0]), (QMap<QString, QString>{{"apple_identifier", "apple-1"}, {"identity_token", "jwt"}}));
    EXPECT_EQ(LoopbackAPI::query(requests[1]), (QMap<QString, QString>{{"apple_identifier", "apple-1"}}));

    // A row without an account also asks again; nothing found at all is no account.
    loop.server.script("GET", LoopbackAPI::path("apple_sign_in/lookup.php"),
                       {TestKit::ServedAnswer::json(R"({"status":{"code":200},"data":{"account":null}})"),
                        TestKit::ServedAnswer::json(R"({"status":{"code":404}})")});
    // The retry's 404 counts as not found, so the call returns nullopt instead of throwing.
    // Requests accumulate, hence 4 in total.
    EXPECT_EQ(runSync(repository.appleAccount(withToken)), std::nullopt);
    EXPECT_EQ(loop.server.requests().size(), 4);

    // Found with the token: one request. Without a token: one request without the key.
    loop.answer("GET", "apple_sign_in/lookup.php", found);
    EXPECT_EQ(runSync(repository.appleAccount(withToken))->id, "9");
    // The count goes from 4 to 5: an account found with the token ends the lookup without a retry.
    EXPECT_EQ(loop.server.requests().size(), 5);
    // With no token, the identity_token key is left out of the query altogether rather than sent
    // empty.
    EXPECT_EQ(runSync(repository.appleAccount(AppleSignIn{"apple-2", std::nullopt, std::nullopt}))->id, "9");
    requests = loop.server.requests();
    ASSERT_EQ(requests.size(), 6);
    EXPECT_EQ(LoopbackAPI::query(requests[5]), (QMap<QString, QString>{{"apple_identifier", "apple-2"}}));

    // A failing first lookup ends the operation.
    loop.answer("GET", "apple_sign_in/lookup.php", "{}", 500);
    EXPECT_EQ(TestKit::apiErrorOf([&] { runSync(repository.appleAccount(withToken)); }), APIError::http(500));
    // The count goes from 6 to 7: an HTTP error is thrown right away, with no second request.
    EXPECT_EQ(loop.server.requests().size(), 7);
}

TEST_F(AuthRepositoryTest, TheAppleIdentifierIsRememberedInTheSecureStore)
{
    // The identifier is written under the fixed AppleCredentialItem pair, the same pair the
    // credential checker reads.
    runSync(repository.saveAppleCredential("apple-1"));
    EXPECT_EQ(secrets->string(AppleCredentialItem::service, AppleCredentialItem::account), QString("apple-1"));
    EXPECT_EQ(AppleCredentialItem::service, "com.tamsik.daduzed");
    EXPECT_EQ(AppleCredentialItem::account, "appleUserIdentifier");
}

TEST_F(AuthRepositoryTest, WithoutAnAppKeyNoPasswordIsSent)
{
    // An empty app key makes password encryption throw PasswordCipherError before any request is
    // made. That is why the request list stays empty even though a login answer is scripted.
    AuthRepositoryImpl unkeyed(loop.api, secrets, QString());
    loop.answer("POST", "account/login.php", accountAnswer);
    EXPECT_THROW(runSync(unkeyed.signIn("ann", "hunter2", 1)), PasswordCipherError);
    EXPECT_THROW(runSync(unkeyed.signUp("ann", "a@x.com", "hunter2", 1)), PasswordCipherError);
    EXPECT_THROW(runSync(unkeyed.changePassword("a", "b")), PasswordCipherError);
    EXPECT_TRUE(loop.server.requests().isEmpty());
}

// ScriptedMemeAPI exposes the APIRequest objects themselves. All five calls are GET with
// networkOnly caching, and only the first three lookups are marked isRead; password reset and user
// name change are not.
TEST(AuthRepository, ReadAndChangingRequests)
{
    auto api = std::make_shared<TestKit::ScriptedMemeAPI>();
    AuthRepositoryImpl repository(api, std::make_shared<MemorySecureStore>(), testAppKey);
    const QByteArray available = R"({"status":{"code":200},"data":{"available":true}})";
    api->answer("account/username_availability.php", available);
    api->answer("account/email_availability.php", available);
    api->answer("account/lookup_username.php", okStatus);
    api->answer("account/forgot.php", okStatus);
    api->answer("account/change_username.php", okStatus);
    runSync(repository.isUsernameAvailable("a"));
    runSync(repository.isEmailAvailable("a"));
    runSync(repository.username("a"));
    runSync(repository.sendPasswordReset("a", "b"));
    runSync(repository.changeUsername("a", "1"));
    const auto requests = api->requests();
    ASSERT_EQ(requests.size(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(requests[i].method, APIRequest::Method::get);
        EXPECT_EQ(requests[i].isRead, i < 3) << requests[i].path.toStdString();
        EXPECT_EQ(requests[i].cachePolicy, APIRequest::CachePolicy::networkOnly);
    }
}
