/*
 * Checks SessionRepositoryImpl on a temporary folder, with a scripted API, an API credentials
 * store and a keychain kept on a file-backed secure store. Saving writes session.json without the
 * token, puts the token in the secure store under the account id, and sets the API credentials and
 * the group settings' account_id and user_id. Restoring reads the file back together with its
 * token. A missing or unreadable file falls back to migrating the old app's keyed archive, or else
 * to the empty session. Further tests cover LegacySessionReader on odd archives,
 * DeviceIdentifierStore, the device-user request and account requests.
 */
#include "DataLayer/Accounts/AppleCredentialChecker.h"
#include "DataLayer/Accounts/SessionRepositoryImpl.h"

#include "DataLayer/Archive/KeyedArchiveWriter.h"
#include "DataLayer/Kit/ApiErrorOf.h"
#include "DataLayer/Kit/ScriptedMemeAPI.h"
#include "Platform/Files.h"
#include "DataLayer/Accounts/FolderBytes.h"
#include "Support/Kit/RunSync.h"
#include "Support/Kit/TemporaryFolder.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace DataLayer;
using Domain::Account;
using Domain::Session;
using TestKit::KeyedArchiveWriter;
using Ref = KeyedArchiveWriter::Ref;

namespace {

// A distinctive token, so scanning every file's bytes for it cannot match by chance.
const QString sessionToken = QStringLiteral("tok-9f8e7d6c5b4a");

Account signedIn()
{
    return Account{.id = "42", .username = "ann", .accessToken = sessionToken, .score = 7};
}

// The old app's archive: a "JQUser" holding a "JQAccount" under `accountKey`.
QByteArray legacyArchive(const QString& accountKey = QStringLiteral("_account"), const QString& accountId = "77",
                         bool languagesAsSet = true)
{
    KeyedArchiveWriter w;
    const Ref account = w.object("JQAccount", {{"_accountId", w.string(accountId)},
                                               {"_username", w.string("oldie")},
                                               {"_accessToken", w.string("legacy-token")},
                                               {"_avatarUrl", w.string("")},
                                               {"_createdAt", w.date(100.5)},
                                               {"_isModerator", true},
                                               {"_score", qint64(321)}});
    const QList<Ref> languages{w.string("en"), w.string("de")};
    // The languages are stored as a set by default; storing them as an array reads back as no
    // languages (see arrayLanguages below).
    const Ref languageList = languagesAsSet ? w.set(languages) : w.array(languages);
    // `accountKey` lets a test file the account under a different key.
    const Ref user = w.object("JQUser", {{"_userId", qint64(9)},
                                         {"_acceptedEulaAgreement", true},
                                         {"_deviceToken", w.string("beef")},
                                         {accountKey, account},
                                         {"_preferredLanguages", languageList}});
    return w.finish(user);
}

// Every repository() call builds a new repository on the same folder and stores, so each call
// stands for a later app launch.
class SessionRepositoryTest : public ::testing::Test {
protected:
    TestKit::TemporaryFolder folder;
    Platform::Paths paths = Platform::Paths::inside(folder.path());
    Platform::SettingsSuites suites{paths};
    std::shared_ptr<TestKit::ScriptedMemeAPI> api = std::make_shared<TestKit::ScriptedMemeAPI>();
    std::shared_ptr<APICredentialsStore> credentials = std::make_shared<APICredentialsStore>();
    std::shared_ptr<KeychainStore> secrets =
        std::make_shared<KeychainStore>(std::make_shared<Platform::FileSecureStore>(paths.applicationSupport() + "/Secrets"));
    SessionRepositoryImpl::Locations locations = SessionRepositoryImpl::Locations::live(paths);

    std::unique_ptr<SessionRepositoryImpl> repository(std::function<std::optional<QString>()> vendor = {})
    {
        return std::make_unique<SessionRepositoryImpl>(api, credentials, secrets, suites, locations, std::move(vendor));
    }
    // The file that save() writes and restore() reads.
    QString sessionFile() const { return locations.applicationSupport + "/session.json"; }
    std::shared_ptr<Platform::Settings> group() const { return suites.suite(Platform::Paths::groupIdentifier); }
};

} // namespace

TEST_F(SessionRepositoryTest, NothingStoredGivesTheEmptySessionAndCreatesNoFile)
{
    // Stale credentials and group id are planted to show that restoring nothing clears them.
    credentials->set(APICredentials{"old", QStringLiteral("x"), 1});
    group()->setText("account_id", "old");
    const Session session = TestKit::runSync(repository()->restore());
    EXPECT_EQ(session, Session{});
    EXPECT_EQ(credentials->credentials(), std::nullopt);
    EXPECT_FALSE(group()->contains("account_id"));
    // With no session, user_id reads as 0.
    EXPECT_EQ(group()->integerValue("user_id"), 0);
    EXPECT_FALSE(QFile::exists(sessionFile()));
}

TEST_F(SessionRepositoryTest, TheTokenLivesOnlyInTheSecureStore)
{
    Session session{.userId = 5, .account = signedIn(), .acceptedEula = true, .preferredLanguages = {"en"}};
    session.unlinkedTemporaryId = QStringLiteral("T1");
    TestKit::runSync(repository()->save(session));

    EXPECT_EQ(secrets->string(SessionTokenItem::service, "42"), sessionToken);
    const QByteArray file = *Platform::Files::read(sessionFile());
    EXPECT_FALSE(file.contains("accessToken"));
    // The token is in no file under the folder in plain bytes, the secure store's own files
    // included.
    EXPECT_FALSE(AccountsStorageTesting::bytesOfEveryFile(folder.path()).contains(sessionToken.toUtf8()));
    // Saving also sets the API credentials from the account id, the token and the user id.
    EXPECT_EQ(credentials->credentials(), (APICredentials{"42", sessionToken, 5}));
    EXPECT_EQ(group()->text("account_id"), QStringLiteral("42"));
    EXPECT_EQ(group()->integerValue("user_id"), 5);

    // A new repository (a later launch) reads back the same session, token included.
    EXPECT_EQ(TestKit::runSync(repository()->restore()), session);

    // Signed out: the previous account's token stays where it was; the file has no account.
    const Session signedOut{.userId = 5};
    // Saving a signed-out session clears the credentials and group id but leaves the old token
    // item untouched.
    TestKit::runSync(repository()->save(signedOut));
    EXPECT_EQ(TestKit::runSync(repository()->restore()), signedOut);
    EXPECT_EQ(secrets->string(SessionTokenItem::service, "42"), sessionToken);
    EXPECT_EQ(credentials->credentials(), std::nullopt);
    EXPECT_FALSE(group()->contains("account_id"));

    // A file whose token item is gone gives the account without a token.
    TestKit::runSync(repository()->save(session));
    // Setting nullopt removes the token item; restoring then keeps the account but with no token.
    secrets->set(std::nullopt, SessionTokenItem::service, "42");
    EXPECT_EQ(TestKit::runSync(repository()->restore()).account->accessToken, std::nullopt);
}

TEST_F(SessionRepositoryTest, ATornOrCorruptFileNeverYieldsABrokenSession)
{
    const Session session{.userId = 5, .account = signedIn()};
    TestKit::runSync(repository()->save(session));
    // What an interrupted write leaves beside the file is ignored.
    const QByteArray whole = *Platform::Files::read(sessionFile());
    // A half-written ".tmp" beside the file is ignored: restore reads only session.json.
    QFile stray(sessionFile() + ".tmp");
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.write(whole.left(whole.size() / 2));
    stray.close();
    EXPECT_EQ(TestKit::runSync(repository()->restore()), session);

    // A cut file reads as no session, so the old archive or the empty session takes its place.
    for (const QByteArray& broken : {whole.left(whole.size() / 2), QByteArray("null"), QByteArray("{\"userId\": 1e999}")}) {
        Platform::Files::writeAtomically(sessionFile(), broken);
        EXPECT_EQ(TestKit::runSync(repository()->restore()), Session{});
    }
}

TEST_F(SessionRepositoryTest, TheOldAppsSessionMigratesOnce)
{
    // The corrupt session file sends restore to the legacy archive at documents/user_cache.
    Platform::Files::writeAtomically(locations.documents + "/user_cache", legacyArchive());
    Platform::Files::writeAtomically(sessionFile(), "corrupt");
    const Session migrated = TestKit::runSync(repository()->restore());
    EXPECT_EQ(migrated.userId, 9);
    EXPECT_TRUE(migrated.acceptedEula);
    EXPECT_EQ(migrated.deviceToken, QStringLiteral("beef"));
    EXPECT_EQ(migrated.preferredLanguages, (QSet<QString>{"en", "de"}));
    ASSERT_TRUE(migrated.account);
    EXPECT_EQ(migrated.account->id, "77");
    EXPECT_EQ(migrated.account->accessToken, QStringLiteral("legacy-token"));
    // The archived empty avatar URL becomes nullopt.
    EXPECT_EQ(migrated.account->avatarURL, std::nullopt);
    EXPECT_EQ(migrated.account->createdAt, Support::Date{100.5});
    EXPECT_TRUE(migrated.account->isModerator);
    EXPECT_EQ(migrated.account->score, 321);

    // Saved in the new form (token in the secure store), the archive left in place.
    EXPECT_EQ(TestKit::runSync(repository()->restore()), migrated);
    EXPECT_FALSE(Platform::Files::read(sessionFile())->contains("legacy-token"));
    // Migration does not delete the old archive.
    EXPECT_TRUE(QFile::exists(locations.documents + "/user_cache"));
    EXPECT_EQ(credentials->credentials(), (APICredentials{"77", QStringLiteral("legacy-token"), 9}));
}

TEST(LegacySessionReader, OddAndHostileArchives)
{
    // The account is found even when filed under "_username" instead of "_account".
    const auto fromUsername = LegacySessionReader::session(legacyArchive("_username"));
    ASSERT_TRUE(fromUsername && fromUsername->account);
    EXPECT_EQ(fromUsername->account->id, "77");

    // An empty account id drops the account but keeps the rest of the session, such as user id 9.
    const auto noId = LegacySessionReader::session(legacyArchive("_account", ""));
    ASSERT_TRUE(noId);
    EXPECT_EQ(noId->account, std::nullopt);
    EXPECT_EQ(noId->userId, 9);

    const auto arrayLanguages = LegacySessionReader::session(legacyArchive("_account", "77", false));
    ASSERT_TRUE(arrayLanguages);
    EXPECT_TRUE(arrayLanguages->preferredLanguages.isEmpty());

    const QByteArray good = legacyArchive();
    // Archives that must be refused: a root of the wrong class, an array that contains itself
    // (cyclic), and a bare account as the root.
    KeyedArchiveWriter wrongClass;
    const Ref other = wrongClass.object("JQSomethingElse", {{"_userId", qint64(9)}});
    KeyedArchiveWriter cyclic;
    const Ref slot = cyclic.reserve();
    cyclic.fillArray(slot, {slot});
    const Ref cyclicUser = cyclic.object("JQUser", {{"_userId", qint64(1)}, {"_preferredLanguages", slot}});
    KeyedArchiveWriter accountRoot;
    const Ref bareAccount = accountRoot.object("JQAccount", {{"_accountId", accountRoot.string("1")}});
    // Truncated, empty, plain JSON and all-0xff inputs join the crafted ones; each must give
    // nullopt.
    const QByteArray hostile[] = {
        good.left(good.size() / 2),
        good.left(40),
        QByteArray(),
        QByteArray("{\"userId\": 1}"),
        QByteArray(512, '\xff'),
        wrongClass.finish(other),
        cyclic.finish(cyclicUser),
        accountRoot.finish(bareAccount),
    };
    for (const QByteArray& bytes : hostile)
        EXPECT_EQ(LegacySessionReader::session(bytes), std::nullopt) << bytes.left(16).toHex().toStdString();
    // A missing file gives nullopt.
    EXPECT_EQ(LegacySessionReader(QStringLiteral("/nonexistent")).session(), std::nullopt);
}

TEST_F(SessionRepositoryTest, DeviceUserAndIdentifier)
{
    // The second reply's user_id "0" counts as absent and fails with "users/get.php returned no
    // user_id".
    api->script("users/get.php", {TestKit::ScriptedMemeAPI::Reply::answer(R"({"user_id": 12})"),
                                  TestKit::ScriptedMemeAPI::Reply::answer(R"({"user_id": "0", "is_banned": true})")});
    const auto repo = repository();
    EXPECT_EQ(TestKit::runSync(repo->fetchDeviceUser()), (Domain::DeviceUser{12, false, false}));
    const auto error = TestKit::apiErrorOf([&] { TestKit::runSync(repo->fetchDeviceUser()); });
    EXPECT_EQ(error.description(), "users/get.php returned no user_id");

    // Without any stored identifier nor a vendor one: a new upper-case UUID, kept in both places and reused.
    const QString first = api->requests("users/get.php")[0].query.value("user_identifier");
    // The generated identifier is an upper-case UUID with hyphens.
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$").match(first).hasMatch()) << first.toStdString();
    EXPECT_EQ(api->requests("users/get.php")[1].query.value("user_identifier"), first);
    // The identifier is kept in the keychain, with the key as both service and account, and in the
    // standard settings.
    EXPECT_EQ(secrets->string("kDeviceUIDKey", "kDeviceUIDKey"), first);
    EXPECT_EQ(suites.standard()->text("kDeviceUIDKey"), first);
}

TEST(DeviceIdentifierStore, CopiesAValueFoundInOnePlaceIntoTheOther)
{
    TestKit::TemporaryFolder folder;
    Platform::SettingsSuites suites{Platform::Paths::inside(folder.path())};
    auto secrets = std::make_shared<KeychainStore>(std::make_shared<Platform::MemorySecureStore>());
    const QString key = DeviceIdentifierStore::key;

    // A value found only in settings is returned and copied into the keychain.
    suites.standard()->setText(key, "FROM-SETTINGS");
    EXPECT_EQ(DeviceIdentifierStore(secrets, suites, std::nullopt).identifier(), "FROM-SETTINGS");
    EXPECT_EQ(secrets->string(key, key), QStringLiteral("FROM-SETTINGS"));

    // When both places hold a value, the keychain's wins and settings keep their own.
    secrets->set(QStringLiteral("FROM-KEYCHAIN"), key, key);
    EXPECT_EQ(DeviceIdentifierStore(secrets, suites, std::nullopt).identifier(), "FROM-KEYCHAIN");
    EXPECT_EQ(suites.standard()->text(key), QStringLiteral("FROM-SETTINGS"));

    TestKit::TemporaryFolder other;
    Platform::SettingsSuites fresh{Platform::Paths::inside(other.path())};
    auto empty = std::make_shared<KeychainStore>(std::make_shared<Platform::MemorySecureStore>());
    // With neither place set, the vendor function's value is used and written to settings.
    EXPECT_EQ(DeviceIdentifierStore(empty, fresh, std::nullopt, [] { return std::optional<QString>("VENDOR"); }).identifier(),
              "VENDOR");
    EXPECT_EQ(fresh.standard()->text(key), QStringLiteral("VENDOR"));
}

TEST_F(SessionRepositoryTest, AccountRequests)
{
    // The temporary account's numeric id 300 is read as the string "300".
    api->answer("account/create_temp.php", R"({"status": {"code": 200}, "data": {"id": 300, "is_temp": 1}})");
    api->answer("account/get.php", R"({"status": {"code": 200}, "data": {"id": "42", "username": "ann"}})");
    // The link call succeeds even on a non-JSON answer, so its reply is not decoded.
    api->answer("account/link_temp_to_real_account.php", "not even JSON");
    const auto repo = repository();
    EXPECT_EQ(TestKit::runSync(repo->createTemporaryAccount(9)).id, "300");
    EXPECT_EQ(TestKit::runSync(repo->fetchAccount("42")).username, QStringLiteral("ann"));
    TestKit::runSync(repo->linkTemporary("300", "42"));

    const auto create = api->requests("account/create_temp.php").first();
    EXPECT_EQ(create.query, (APIRequest::Query{{"user_id", "9"}}));
    // Creating a temporary account is marked as not a read; fetching an account may fall back to
    // the cache.
    EXPECT_FALSE(create.isRead);
    const auto fetch = api->requests("account/get.php").first();
    EXPECT_EQ(fetch.query, (APIRequest::Query{{"account_id", "42"}}));
    EXPECT_EQ(fetch.cachePolicy, APIRequest::CachePolicy::fallBackToCache);
    EXPECT_EQ(api->requests("account/link_temp_to_real_account.php").first().query,
              (APIRequest::Query{{"temp_account_id", "300"}, {"account_id", "42"}}));

    // forgetAppleCredential removes the stored Apple credential item.
    secrets->set(QStringLiteral("apple"), AppleCredentialItem::service, AppleCredentialItem::account);
    TestKit::runSync(repo->forgetAppleCredential());
    EXPECT_EQ(secrets->string(AppleCredentialItem::service, AppleCredentialItem::account), std::nullopt);
}
