/*
 * Tests the device-side stores: KeychainStore over a file store that keeps secrets unreadable on
 * disk, AppleCredentialChecker reading a remembered identifier from it, and the settings-backed
 * push token, first-run flag and review counter stores. The checker asks its provider only after
 * an identifier sits under AppleCredentialItem's pair. The settings stores share one
 * SettingsSuites rooted in a temporary folder, so separate store objects on the same suite see
 * each other's writes, while a named suite is a separate space.
 */
#include "DataLayer/Accounts/AppleCredentialChecker.h"
#include "DataLayer/Accounts/DeviceSettingsStores.h"
#include "DataLayer/Accounts/KeychainStore.h"

#include "Support/Errors.h"
#include "DataLayer/Accounts/FolderBytes.h"
#include "Support/Kit/RunSync.h"
#include "Support/Kit/TemporaryFolder.h"

#include <gtest/gtest.h>

using namespace DataLayer;
using Domain::AppleCredentialState;

namespace {

// Records each identifier it is asked about and returns the scripted state, or throws when none is
// set, so the checker's failure path can be reached.
class ScriptedProvider final : public Domain::AppleCredentialProvider {
public:
    std::optional<AppleCredentialState> answer;
    QStringList asked;
    bool isSignInAvailable() const override { return true; }
    Support::Task<AppleCredentialState> state(QString identifier) override
    {
        asked << identifier;
        if (!answer)
            throw Support::Error(QStringLiteral("no answer"));
        co_return *answer;
    }
};


} // namespace

TEST(KeychainStore, ItemsOfTwoServicesNeverCollide)
{
    TestKit::TemporaryFolder folder;
    // Backed by files in a temporary folder so the bytes on disk can be searched afterwards.
    KeychainStore store(std::make_shared<Platform::FileSecureStore>(folder.filePath("secrets")));
    store.set(QStringLiteral("token-\u00E9\U0001F600"), "com.quorvel.daduzed.session", "42");
    store.set(QStringLiteral("apple-id"), "com.tamsik.daduzed", "42");
    EXPECT_EQ(store.string("com.quorvel.daduzed.session", "42"), QStringLiteral("token-\u00E9\U0001F600"));
    EXPECT_EQ(store.string("com.tamsik.daduzed", "42"), QStringLiteral("apple-id"));
    // Another account under the same service is absent.
    EXPECT_EQ(store.string("com.quorvel.daduzed.session", "43"), std::nullopt);

    // Clearing one pair leaves the other service's item for the same account untouched.
    store.set(std::nullopt, "com.quorvel.daduzed.session", "42");
    EXPECT_EQ(store.string("com.quorvel.daduzed.session", "42"), std::nullopt);
    EXPECT_EQ(store.string("com.tamsik.daduzed", "42"), QStringLiteral("apple-id"));

    // Setting the pair again replaces the value rather than adding a second item.
    store.set(QStringLiteral("second"), "com.tamsik.daduzed", "42");
    EXPECT_EQ(store.string("com.tamsik.daduzed", "42"), QStringLiteral("second"));

    // Neither the secret nor the names of the pair are readable on disk.
    const QByteArray disk = AccountsStorageTesting::bytesOfEveryFile(folder.path());
    // Both file names and file contents are searched.
    for (const char* clear : {"second", "apple-id", "com.tamsik.daduzed", "appleUserIdentifier"})
        EXPECT_FALSE(disk.contains(clear)) << clear;
}

TEST(AppleCredentialChecker, AsksTheProviderOnlyAboutARememberedIdentifier)
{
    auto secrets = std::make_shared<KeychainStore>(std::make_shared<Platform::MemorySecureStore>());
    auto provider = std::make_shared<ScriptedProvider>();
    AppleCredentialChecker checker(secrets, provider);

    // With no remembered identifier the checker reports authorized without asking, even though the
    // provider would answer revoked.
    provider->answer = AppleCredentialState::revoked;
    EXPECT_EQ(TestKit::runSync(checker.state()), AppleCredentialState::authorized);
    EXPECT_TRUE(provider->asked.isEmpty());

    secrets->set(QStringLiteral("001.abc.2"), AppleCredentialItem::service, AppleCredentialItem::account);
    // Once an identifier is stored, every provider state is passed through unchanged.
    for (AppleCredentialState state : {AppleCredentialState::revoked, AppleCredentialState::notFound,
                                       AppleCredentialState::authorized, AppleCredentialState::unknown}) {
        provider->answer = state;
        EXPECT_EQ(TestKit::runSync(checker.state()), state);
    }
    // A throwing provider becomes unknown rather than an error.
    provider->answer.reset();
    EXPECT_EQ(TestKit::runSync(checker.state()), AppleCredentialState::unknown);
    // The provider receives the stored identifier text itself.
    EXPECT_EQ(provider->asked.first(), "001.abc.2");

    // This platform's provider never knows, so a remembered identifier never costs the account.
    AppleCredentialChecker here(secrets, std::make_shared<Domain::UnavailableAppleCredentialProvider>());
    EXPECT_EQ(TestKit::runSync(here.state()), AppleCredentialState::unknown);
}

class DeviceStoresTest : public ::testing::Test {
protected:
    TestKit::TemporaryFolder folder;
    Platform::SettingsSuites suites{Platform::Paths::inside(folder.path())};
    // accountId of the push store comes from this credentials store, not from the settings suites.
    std::shared_ptr<APICredentialsStore> credentials = std::make_shared<APICredentialsStore>();
};

TEST_F(DeviceStoresTest, FreshSettingsReadAsDefaults)
{
    // "2.1" is the app version the push store reports back.
    UserDefaultsPushTokenStore push("2.1", credentials, suites);
    UserDefaultsFirstRunFlags flags(suites);
    UserDefaultsReviewCounterStore review(suites);
    EXPECT_EQ(push.deviceToken(), std::nullopt);
    EXPECT_EQ(push.lastRegistration(), std::nullopt);
    EXPECT_EQ(push.appVersion(), "2.1");
    EXPECT_EQ(TestKit::runSync(push.accountId()), std::nullopt);
    EXPECT_FALSE(flags.hasSeenOnboarding());
    EXPECT_FALSE(flags.hasAskedForNotifications());
    // Counters and thresholds all default to zero, so their sum is 0.
    EXPECT_EQ(review.laughs() + review.memesMade() + review.laughThreshold() + review.creationThreshold(), 0);
    EXPECT_EQ(review.lastAskedAt(), std::nullopt);
    // Every review moment starts with a zero tally.
    for (Domain::ReviewMoment moment : Domain::allReviewMoments())
        EXPECT_EQ(review.tally(moment), (Domain::ReviewMomentTally{0, 0}));
}

TEST_F(DeviceStoresTest, ValuesRoundTripAndWrongTypesReadAsMissing)
{
    UserDefaultsPushTokenStore push("2.1", credentials, suites);
    UserDefaultsFirstRunFlags flags(suites);
    UserDefaultsReviewCounterStore review(suites);
    const Domain::PushRegistration registration{"ab01", QStringLiteral("7"), "2.1"};
    // The registration is stored as JSON bytes under UserDefaultsPushTokenStore::key, which the
    // malformed values below overwrite.
    push.setLastRegistration(registration);
    push.setDeviceToken(QStringLiteral("ab01"));
    flags.markOnboardingSeen();
    review.setLaughs(5);
    review.setLastAskedAt(Support::Date{1234.5});
    review.setTally({3, 9}, Domain::ReviewMoment::sharedMeme);
    // Setting credentials is enough for accountId to read "7".
    credentials->set(APICredentials{"7", QStringLiteral("secret"), 42});

    EXPECT_EQ(push.lastRegistration(), registration);
    EXPECT_EQ(push.deviceToken(), QStringLiteral("ab01"));
    EXPECT_EQ(TestKit::runSync(push.accountId()), QStringLiteral("7"));
    EXPECT_TRUE(flags.hasSeenOnboarding());
    EXPECT_FALSE(flags.hasAskedForNotifications());
    EXPECT_EQ(review.laughs(), 5);
    EXPECT_EQ(review.lastAskedAt(), Support::Date{1234.5});
    EXPECT_EQ(review.tally(Domain::ReviewMoment::sharedMeme), (Domain::ReviewMomentTally{3, 9}));
    EXPECT_EQ(review.tally(Domain::ReviewMoment::savedMeme), (Domain::ReviewMomentTally{0, 0}));

    // Setting nullopt removes the key instead of storing an empty value.
    push.setDeviceToken(std::nullopt);
    EXPECT_FALSE(suites.standard()->contains("push.deviceToken"));

    // Overwriting keys with the wrong type or malformed content makes each getter report missing
    // or zero instead of failing.
    auto settings = suites.standard();
    settings->setInteger("push.deviceToken", 5);
    // Valid JSON that is not a registration still reads as none.
    settings->setBytes(UserDefaultsPushTokenStore::key, QByteArray("{\"token\": 1}"));
    settings->setText("reviewPrompt.lastAskedAt", "yesterday");
    // laughs() reads this key, so text there turns the earlier 5 into 0.
    settings->setText("kReviewRequesterNumOfUpvotes", "many");
    EXPECT_EQ(push.deviceToken(), std::nullopt);
    EXPECT_EQ(push.lastRegistration(), std::nullopt);
    EXPECT_EQ(review.lastAskedAt(), std::nullopt);
    EXPECT_EQ(review.laughs(), 0);
    // Bytes that are not text at all also give no registration. The explicit length of 11 keeps
    // the leading zero byte.
    settings->setBytes(UserDefaultsPushTokenStore::key, QByteArray("\x00\xff not json", 11));
    EXPECT_EQ(push.lastRegistration(), std::nullopt);
}

TEST_F(DeviceStoresTest, ANamedSuiteIsKeptApartFromTheStandardOne)
{
    const QString group = Platform::Paths::groupIdentifier;
    // Stores built with the group identifier write into that suite, so the same stores without it
    // read the standard suite and find nothing.
    UserDefaultsFirstRunFlags shared(suites, group);
    UserDefaultsPushTokenStore sharedPush("1", credentials, suites, group);
    shared.markAskedForNotifications();
    sharedPush.setDeviceToken(QStringLiteral("cafe"));
    EXPECT_TRUE(suites.suite(group)->boolean("notifications.asked"));
    EXPECT_FALSE(UserDefaultsFirstRunFlags(suites).hasAskedForNotifications());
    EXPECT_EQ(UserDefaultsPushTokenStore("1", credentials, suites).deviceToken(), std::nullopt);
    EXPECT_EQ(UserDefaultsPushTokenStore("1", credentials, suites, group).deviceToken(), QStringLiteral("cafe"));

    // A suite that cannot be opened falls back to the standard settings.
    UserDefaultsFirstRunFlags broken(suites, QStringLiteral("../elsewhere"));
    broken.markOnboardingSeen();
    // The write through the suite that cannot be opened lands in the standard settings, where a
    // fresh standard store reads it.
    EXPECT_TRUE(UserDefaultsFirstRunFlags(suites).hasSeenOnboarding());
}
