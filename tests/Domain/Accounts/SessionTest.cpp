/*
 * Tests the JSON form of Session and the start sequence in SessionUseCasesImpl. FakeSessions logs
 * each step (restore, fetchDeviceUser, save, createTemporaryAccount, fetchAccount,
 * forgetAppleCredential, link), so tests compare the exact order. FixedCredential gives a set
 * credential state and counts how often it is asked. Start restores the stored session and gets a
 * device user when none is known. It checks the credential when an account exists, and replaces a
 * revoked or missing one with a temporary account. It then finishes a pending link and refreshes
 * the account, saving along the way.
 */
#include "Domain/Accounts/SessionUseCases.h"

#include "Domain/Accounts/AccountPrinters.h"
#include "Domain/Accounts/FakeSessions.h"
#include "Support/Json/JsonError.h"
#include "Support/Kit/RunSync.h"

#include <QJsonArray>
#include <gtest/gtest.h>

using namespace Domain;
using AccountsTesting::account;
using AccountsTesting::FakeSessions;

namespace {

class FixedCredential final : public AppleCredentialChecking {
public:
    AppleCredentialState answer = AppleCredentialState::authorized;
    // Counts how often the state is asked, so a test can show the check was skipped when no
    // account is stored.
    int asked = 0;
    Support::Task<AppleCredentialState> state() override
    {
        ++asked;
        co_return answer;
    }
};

Account signedIn(QString token = QStringLiteral("secret"))
{
    Account a = account(QStringLiteral("A"));
    a.username = QStringLiteral("ann");
    a.accessToken = std::move(token);
    return a;
}

class SessionStartTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeSessions> sessions = std::make_shared<FakeSessions>();
    std::shared_ptr<FixedCredential> credential = std::make_shared<FixedCredential>();
    SessionUseCasesImpl useCases{sessions, credential};

    Session start() { return TestKit::runSync(useCases.start()); }
};

} // namespace

TEST(Session, JsonRoundTripAndRequiredKeys)
{
    const Session empty{};
    Session full{.userId = 9,
                 .account = signedIn(),
                 .acceptedEula = true,
                 .isBanned = false,
                 .deviceToken = QStringLiteral("ab01"),
                 .preferredLanguages = {"de", "en"}};
    full.unlinkedTemporaryId = QStringLiteral("T1");
    for (const Session& s : {empty, full})
        EXPECT_EQ(Session::fromJson(s.toJson()), s);

    // The unknown key is ignored, a null account reads as none, missing optional keys read as
    // none, and the duplicate languages collapse into a set.
    const QJsonObject bare{{"userId", 3}, {"acceptedEula", false}, {"isBanned", true}, {"preferredLanguages", QJsonArray::fromStringList({"en", "en"})},
                           {"account", QJsonValue(QJsonValue::Null)}, {"other", 1}};
    const Session read = Session::fromJson(bare);
    EXPECT_EQ(read.account, std::nullopt);
    EXPECT_EQ(read.deviceToken, std::nullopt);
    EXPECT_EQ(read.unlinkedTemporaryId, std::nullopt);
    EXPECT_EQ(read.preferredLanguages, QSet<QString>{"en"});
    EXPECT_FALSE(empty.toJson().contains("account"));

    QJsonObject noLanguages = bare;
    noLanguages.remove("preferredLanguages");
    // preferredLanguages is required.
    EXPECT_THROW(Session::fromJson(noLanguages), Support::Json::JsonError);
    QJsonObject wrongType = bare;
    wrongType["userId"] = "3";
    // userId must be a JSON number; a numeric string is rejected.
    EXPECT_THROW(Session::fromJson(wrongType), Support::Json::JsonError);
}

TEST(Session, SignedInOnlyWithARealAccount)
{
    // No userId means a device user is still needed, and a temporary account does not count as
    // signed in.
    EXPECT_TRUE(Session{}.needsDeviceUser());
    EXPECT_FALSE(Session{}.isSignedIn());
    EXPECT_FALSE(Session{.account = account("T", true)}.isSignedIn());
    EXPECT_TRUE(Session{.account = account("A")}.isSignedIn());
}

TEST_F(SessionStartTest, FreshInstallGetsADeviceUserAndATemporaryAccount)
{
    const Session session = start();
    EXPECT_EQ(credential->asked, 0);
    // With no account stored, the credential is never asked. The device user's id (42 from the
    // fake) is saved before the temporary account is created for it.
    EXPECT_EQ(sessions->calls, (QStringList{"restore", "fetchDeviceUser", "save", "createTemporaryAccount 42", "save"}));
    EXPECT_EQ(session.userId, 42);
    EXPECT_TRUE(session.acceptedEula);
    EXPECT_EQ(session.account, sessions->temporary);
    EXPECT_FALSE(session.needsDeviceUser());
    EXPECT_FALSE(session.isSignedIn());
    EXPECT_EQ(sessions->stored, session);
}

TEST_F(SessionStartTest, FreshInstallWithoutDeviceUserFailsAndSavesNothing)
{
    sessions->deviceUser.reset();
    // A missing device user fails before the first save.
    EXPECT_THROW(start(), Support::Error);
    EXPECT_TRUE(sessions->saves.isEmpty());
}

TEST_F(SessionStartTest, AnAccountCarriesOnWithoutDeviceUser)
{
    sessions->deviceUser.reset();
    sessions->stored.account = signedIn();
    const Session session = start();
    // The userId stays 0 while the stored account is refreshed.
    EXPECT_EQ(session.userId, 0);
    EXPECT_EQ(session.account, signedIn());
    EXPECT_TRUE(sessions->calls.contains("fetchAccount A"));
}

TEST_F(SessionStartTest, RevokedOrMissingCredentialRemovesTheAccount)
{
    for (AppleCredentialState state : {AppleCredentialState::revoked, AppleCredentialState::notFound}) {
        // A fresh fake per state keeps the call logs separate, and the fixture's use cases still
        // hold the old fake, so a local instance is built.
        sessions = std::make_shared<FakeSessions>();
        SessionUseCasesImpl useCases{sessions, credential};
        credential->answer = state;
        sessions->stored = Session{.userId = 7, .account = signedIn()};
        sessions->stored.unlinkedTemporaryId = QStringLiteral("T1");

        const Session session = TestKit::runSync(useCases.start());
        EXPECT_EQ(sessions->calls,
                  (QStringList{"restore", "forgetAppleCredential", "save", "createTemporaryAccount 7", "save"}));
        // The first save already has no account, before the temporary one is created for user 7.
        EXPECT_EQ(sessions->saves.first().account, std::nullopt);
        EXPECT_EQ(session.account, sessions->temporary);
        // The pending link is dropped with the account it belonged to.
        EXPECT_EQ(session.unlinkedTemporaryId, std::nullopt);
    }
}

TEST_F(SessionStartTest, WhatWasSavedBeforeAFailureStaysSaved)
{
    credential->answer = AppleCredentialState::revoked;
    sessions->stored = Session{.userId = 7, .account = signedIn()};
    sessions->createFails = true;
    EXPECT_THROW(start(), Support::Error);
    // The first save, which removed the account, stays even though creating the temporary account
    // failed.
    EXPECT_EQ(sessions->stored.account, std::nullopt);
    EXPECT_EQ(sessions->stored.userId, 7);
}

TEST_F(SessionStartTest, UnknownOrAuthorizedKeepsTheAccount)
{
    for (AppleCredentialState state : {AppleCredentialState::unknown, AppleCredentialState::authorized}) {
        credential->answer = state;
        sessions->stored = Session{.userId = 7, .account = account("T", true)};
        const Session session = start();
        EXPECT_EQ(session.account, account("T", true));
        EXPECT_FALSE(sessions->calls.contains("forgetAppleCredential"));
    }
    // The credential was asked once per start, even for the temporary account.
    EXPECT_EQ(credential->asked, 2);
}

TEST_F(SessionStartTest, FinishesAPendingLinkOnlyForARealAccount)
{
    const struct {
        Account stored;
        bool linkFails;
        QString expectedLink;
        std::optional<QString> pendingAfter;
    } cases[] = {
        {signedIn(), false, "link T1 A", std::nullopt},
        {signedIn(), true, "link T1 A", QStringLiteral("T1")},
        {account("T", true), false, QString(), QStringLiteral("T1")},
    };
    for (const auto& c : cases) {
        sessions->calls.clear();
        sessions->stored = Session{.userId = 7, .account = c.stored};
        sessions->stored.unlinkedTemporaryId = QStringLiteral("T1");
        sessions->linkFails = c.linkFails;
        const Session session = start();
        EXPECT_EQ(session.unlinkedTemporaryId, c.pendingAfter);
        // The pending state is saved as well as returned.
        EXPECT_EQ(sessions->stored.unlinkedTemporaryId, c.pendingAfter);
        if (c.expectedLink.isEmpty())
            EXPECT_FALSE(sessions->calls.join(",").contains("link"));
        else
            EXPECT_TRUE(sessions->calls.contains(c.expectedLink));
    }
}

TEST_F(SessionStartTest, RefreshKeepsTheTokenWhenTheCopyHasNone)
{
    sessions->stored = Session{.userId = 7, .account = signedIn()};
    Account copy = signedIn();
    copy.accessToken.reset();
    copy.score = 500;
    sessions->fetched = copy;
    Session session = start();
    EXPECT_EQ(session.account->score, 500);
    // The fetched copy has no token, so the stored token is kept while other fields, such as the
    // score, come from the server.
    EXPECT_EQ(session.account->accessToken, QStringLiteral("secret"));

    sessions->fetched = signedIn(QStringLiteral("new"));
    session = start();
    // A copy that carries a token replaces the stored one.
    EXPECT_EQ(session.account->accessToken, QStringLiteral("new"));
    EXPECT_EQ(sessions->stored, session);
}

TEST(AppleCredentialProvider, ThisPlatformNeverTakesAnAccountAway)
{
    UnavailableAppleCredentialProvider provider;
    EXPECT_FALSE(provider.isSignInAvailable());
    // The provider always answers unknown, which the start sequence treats as keeping the account.
    EXPECT_EQ(TestKit::runSync(provider.state(QStringLiteral("001234.abc.1"))), AppleCredentialState::unknown);
}
