/*
 * Tests AuthUseCasesImpl against FakeAuth and FakeSessions. FakeAuth logs each auth call as text
 * and can be told which names and emails are taken, which account is linked to an Apple identity,
 * and which calls fail. FakeSessions holds the session. Every test starts with device user 42 on
 * temporary account T. The tests check which inputs are refused locally before any server call,
 * how names and emails are normalised before they are sent, and how the stored session,
 * temporary-account linking and the Apple credential change on sign-in, sign-up, sign-out and
 * deletion.
 */
#include "Domain/Accounts/AccountError.h"
#include "Domain/Accounts/AccountRules.h"
#include "Domain/Accounts/AuthUseCases.h"
#include "Domain/Accounts/ServerReasonError.h"

#include "Domain/Accounts/ErrorKind.h"
#include "Domain/Accounts/AccountPrinters.h"
#include "Domain/Accounts/FakeSessions.h"
#include "Support/Kit/Gate.h"

#include <gtest/gtest.h>

using namespace Domain;
using AccountsTesting::account;
using AccountsTesting::FakeSessions;
using AccountsTesting::kindOf;
using Kind = AccountError::Kind;

namespace {

class FakeAuth final : public AuthRepository {
public:
    // signIn puts the name and password in brackets, so any whitespace that was kept is visible in
    // the log.
    QStringList calls;
    QList<QStringList> signUps; // username, email, password
    QSet<QString> takenNames;
    QSet<QString> takenEmails;
    // What appleAccount returns; none means no account is linked to the Apple identity.
    std::optional<Account> appleLinked;
    std::exception_ptr signInFailure;
    std::exception_ptr deleteFailure;
    // When set, isEmailAvailable waits on this gate and returns the value it is opened with, which
    // lets a test hold the email check open.
    TestKit::Gate<bool>* emailGate = nullptr;
    std::exception_ptr usernameCheckFailure;

    Support::Task<Account> signIn(QString username, QString password, qint64 userId) override
    {
        calls << QStringLiteral("signIn [%1] [%2] %3").arg(username, password).arg(userId);
        if (signInFailure)
            std::rethrow_exception(signInFailure);
        // Every successful sign-in yields account A, carrying the name it was given.
        Account a = account(QStringLiteral("A"));
        a.username = username;
        co_return a;
    }
    Support::Task<Account> signUp(QString username, QString email, QString password, qint64 userId) override
    {
        calls << QStringLiteral("signUp %1 %2 %3").arg(username, email).arg(userId);
        signUps.append({username, email, password});
        // Every sign-up yields account N.
        Account a = account(QStringLiteral("N"));
        a.username = username;
        co_return a;
    }
    Support::Task<bool> isUsernameAvailable(QString username) override
    {
        calls << "isUsernameAvailable " + username;
        if (usernameCheckFailure)
            std::rethrow_exception(usernameCheckFailure);
        co_return !takenNames.contains(username);
    }
    Support::Task<bool> isEmailAvailable(QString email) override
    {
        calls << "isEmailAvailable " + email;
        if (emailGate)
            co_return co_await emailGate->wait();
        co_return !takenEmails.contains(email);
    }
    Support::Task<void> sendPasswordReset(QString email, QString username) override
    {
        calls << "sendPasswordReset " + email + " [" + username + "]";
        co_return;
    }
    Support::Task<std::optional<QString>> username(QString email) override
    {
        calls << "username " + email;
        // Any email maps to the name ann.
        co_return QStringLiteral("ann");
    }
    Support::Task<std::optional<Account>> appleAccount(AppleSignIn) override
    {
        calls << "appleAccount";
        co_return std::optional<Account>(appleLinked);
    }
    Support::Task<void> rememberApple(AppleSignIn, QString email) override
    {
        calls << "rememberApple " + email;
        // This always fails, yet the Apple flows below still succeed, so the use cases carry on
        // when remembering fails.
        throw Support::Error(QStringLiteral("dropped"));
    }
    Support::Task<void> saveAppleCredential(QString identifier) override
    {
        calls << "saveAppleCredential " + identifier;
        co_return;
    }
    Support::Task<void> changeUsername(QString username, QString accountId) override
    {
        calls << "changeUsername " + username + " " + accountId;
        co_return;
    }
    Support::Task<void> changePassword(QString current, QString newPassword) override
    {
        calls << "changePassword " + current + " " + newPassword;
        co_return;
    }
    Support::Task<void> deleteAccount() override
    {
        calls << "deleteAccount";
        if (deleteFailure)
            std::rethrow_exception(deleteFailure);
        co_return;
    }
};

// The Apple identifier used throughout; the tests check that it never becomes a password.
const QString appleId = QStringLiteral("001234.0123456789abcdef0123456789abcdef.1234");

class AuthTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeAuth> auth = std::make_shared<FakeAuth>();
    std::shared_ptr<FakeSessions> sessions = std::make_shared<FakeSessions>();
    AuthUseCasesImpl useCases{auth, sessions};

    // Device user 42 on temporary account T, so sign-ins and sign-ups pass 42 and link from T.
    void SetUp() override { sessions->stored = Session{.userId = 42, .account = account("T", true)}; }
};

} // namespace

TEST_F(AuthTest, SignInTrimsTheNameButNeverThePassword)
{
    // A name made only of whitespace and an empty password are both refused as wrongPassword, with
    // no request sent.
    EXPECT_EQ(kindOf<AccountError>(useCases.signIn(" \n ", "secret")), Kind::wrongPassword);
    EXPECT_EQ(kindOf<AccountError>(useCases.signIn("ann", "")), Kind::wrongPassword);
    EXPECT_TRUE(auth->calls.isEmpty());

    const Account signedIn = TestKit::runSync(useCases.signIn("  ann\t", " pass word "));
    // The name is trimmed, but the password keeps its spaces.
    EXPECT_EQ(auth->calls, QStringList{"signIn [ann] [ pass word ] 42"});
    EXPECT_EQ(sessions->stored.account, signedIn);
}

TEST_F(AuthTest, SignInReplacesTheTemporaryAccountAndLinksIt)
{
    TestKit::runSync(useCases.signIn("ann", "secret"));
    // Sign-in links temporary T to A and leaves nothing pending.
    EXPECT_TRUE(sessions->calls.contains("link T A"));
    EXPECT_EQ(sessions->stored.account->id, "A");
    EXPECT_EQ(sessions->stored.unlinkedTemporaryId, std::nullopt);

    // A failed link stays pending; signing in to A again from A links nothing and keeps it pending.
    sessions->stored = Session{.userId = 42, .account = account("T", true)};
    // Linking now fails, yet sign-in still succeeds and records T as pending.
    sessions->linkFails = true;
    TestKit::runSync(useCases.signIn("ann", "secret"));
    EXPECT_EQ(sessions->stored.account->id, "A");
    EXPECT_EQ(sessions->stored.unlinkedTemporaryId, QStringLiteral("T"));
    sessions->calls.clear();
    TestKit::runSync(useCases.signIn("ann", "secret"));
    EXPECT_FALSE(sessions->calls.join(",").contains("link"));
    EXPECT_EQ(sessions->stored.unlinkedTemporaryId, QStringLiteral("T"));
}

TEST_F(AuthTest, TheServersRefusalReachesTheCallerUnchanged)
{
    auth->signInFailure = std::make_exception_ptr(AccountsTesting::ServerRefusal(QStringLiteral("Too many tries")));
    try {
        TestKit::runSync(useCases.signIn("ann", "secret"));
        FAIL() << "no failure";
    } catch (const ServerReasonError& error) {
        EXPECT_EQ(error.serverReason(), QStringLiteral("Too many tries"));
    }
    // No session is saved when sign-in fails.
    EXPECT_TRUE(sessions->saves.isEmpty());
}

TEST_F(AuthTest, SignUpChecksInOrderBeforeAnyRequest)
{
    // The first two cases break several rules but report only the first one, so the checks run
    // username, then email, then password. asksServer says whether any request went out.
    const struct {
        QString username, email, password;
        std::optional<Kind> refusal;
        bool asksServer;
    } cases[] = {
        {"a", "bad", "secret", Kind::invalidUsername, false},
        {"ann", "bad", "x", Kind::invalidEmail, false},
        {"ann", "ann@example.com", "12345", Kind::weakPassword, false},
        {"ann", "ann@example.com", "\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600", Kind::weakPassword, false},
        {"taken", "used@example.com", "secret", Kind::usernameTaken, true},
        {"ann", "used@example.com", "secret", Kind::emailTaken, true},
        {" ann ", " Ann@Example.COM ", "secret", std::nullopt, true},
    };
    // A name that is both valid and taken is reported ahead of a taken email.
    auth->takenNames = {"taken"};
    auth->takenEmails = {"used@example.com"};
    // Five emoji are ten UTF-16 units but are still refused, while six-letter "secret" passes, so
    // password length is not counted in code units.
    for (const auto& c : cases) {
        auth->calls.clear();
        EXPECT_EQ(kindOf<AccountError>(useCases.signUp(c.username, c.email, c.password)), c.refusal)
            << c.username.toStdString();
        EXPECT_EQ(!auth->calls.isEmpty(), c.asksServer) << c.username.toStdString();
    }
    // The accepted case goes out trimmed, with its email lowercased, while the password reaches
    // signUps as given.
    EXPECT_EQ(auth->calls.last(), "signUp ann ann@example.com 42");
    EXPECT_EQ(auth->signUps.last().last(), "secret");
}

TEST_F(AuthTest, SignUpWaitsForTheOtherCheckWhenTheFirstFails)
{
    // The username check fails at once, while the email check is held on this gate.
    TestKit::Gate<bool> emailGate;
    auth->emailGate = &emailGate;
    auth->usernameCheckFailure = std::make_exception_ptr(Support::Error(QStringLiteral("offline")));
    bool ended = false;
    auto run = [&]() -> Support::Task<void> {
        try {
            co_await useCases.signUp("ann", "ann@example.com", "secret");
        } catch (const Support::Error& error) {
            EXPECT_EQ(error.message(), "offline");
        }
        ended = true;
    };
    auto task = run();
    TestKit::drainEvents();
    EXPECT_FALSE(ended);
    // Sign-up has not ended: the username check already failed, but sign-up still waits on the
    // email check.
    EXPECT_EQ(emailGate.waiting(), 1u);
    // Opening the gate lets sign-up finish and report the username check's failure.
    emailGate.open(true);
    TestKit::runSync(std::move(task));
    EXPECT_TRUE(ended);
}

TEST_F(AuthTest, AppleSignInWithoutLinkedAccount)
{
    // With a free address: the address as given and a random password, never the identifier.
    const SignInResult withEmail = TestKit::runSync(useCases.signIn(AppleSignIn{appleId, QStringLiteral(" Ann@Example.com"), {}}));
    // rememberApple gets the address as given, before the account lookup; only the availability
    // check uses the trimmed, lowercased form.
    EXPECT_EQ(auth->calls, (QStringList{"rememberApple  Ann@Example.com", "appleAccount", "isEmailAvailable ann@example.com"}));
    const auto* needs = std::get_if<SignInResult::NeedsUsername>(&withEmail.value);
    ASSERT_TRUE(needs);
    EXPECT_EQ(needs->email, " Ann@Example.com");
    EXPECT_NE(needs->password, appleId);
    EXPECT_GE(needs->password.size(), 22);

    auth->calls.clear();
    const SignInResult without = TestKit::runSync(useCases.signIn(AppleSignIn{appleId, {}, {}}));
    // With no address there is nothing to remember or check, and a placeholder address stands in.
    EXPECT_EQ(auth->calls, QStringList{"appleAccount"});
    const auto* placeholder = std::get_if<SignInResult::NeedsUsername>(&without.value);
    ASSERT_TRUE(placeholder);
    EXPECT_TRUE(AccountRules::isApplePlaceholderEmail(placeholder->email));
    EXPECT_NE(placeholder->password, appleId);

    auth->takenEmails = {"ann@example.com"};
    // A taken address ends the flow with EmailHasAccount, carrying the address as given.
    EXPECT_EQ(TestKit::runSync(useCases.signIn(AppleSignIn{appleId, QStringLiteral("Ann@example.com"), {}})),
              SignInResult{SignInResult::EmailHasAccount{"Ann@example.com"}});
    // None of these results signs anyone in, so no session is saved.
    EXPECT_TRUE(sessions->saves.isEmpty());
}

TEST_F(AuthTest, AppleSignInWithLinkedAccountSignsIn)
{
    Account linked = account("A");
    auth->appleLinked = linked;
    // A linked account signs straight in, replaces T in the session and is linked from it.
    EXPECT_EQ(TestKit::runSync(useCases.signIn(AppleSignIn{appleId, {}, {}})), SignInResult{SignInResult::SignedIn{linked}});
    EXPECT_EQ(sessions->stored.account, linked);
    EXPECT_TRUE(sessions->calls.contains("link T A"));
    // The Apple credential is saved last.
    EXPECT_EQ(auth->calls.last(), "saveAppleCredential " + appleId);
}

TEST_F(AuthTest, AppleSignUpsGetRandomPasswords)
{
    // Apple sign-up lowercases the email before remembering it, unlike Apple sign-in.
    TestKit::runSync(useCases.signUp("ann", AppleSignIn{appleId, {}, {}}, "Ann@Example.com"));
    TestKit::runSync(useCases.signUp("bob", AppleSignIn{appleId, {}, {}}, "bob@example.com"));
    ASSERT_EQ(auth->signUps.size(), 2);
    const QString first = auth->signUps[0][2];
    const QString second = auth->signUps[1][2];
    // Each sign-up gets a fresh password.
    EXPECT_NE(first, second);
    EXPECT_NE(first, appleId);
    EXPECT_NE(second, appleId);
    // 192 bits in URL-safe Base64.
    EXPECT_EQ(first.size(), 32);
    EXPECT_TRUE(auth->calls.contains("rememberApple ann@example.com"));
    EXPECT_TRUE(auth->calls.contains("saveAppleCredential " + appleId));

    // The sign-up's own checks still apply.
    EXPECT_EQ(kindOf<AccountError>(useCases.signUp("a", AppleSignIn{appleId, {}, {}}, "ann@example.com")),
              Kind::invalidUsername);
}

TEST_F(AuthTest, RefusalsOfTheOtherOperations)
{
    // Three starting points: nobody signed in, temporary T, and real account A.
    const Session signedOut{.userId = 42};
    const Session temporary{.userId = 42, .account = account("T", true)};
    const Session real{.userId = 42, .account = account("A")};
    const struct {
        const char* name;
        Session session;
        std::function<Support::Task<void>(AuthUseCasesImpl&)> run;
        std::optional<Kind> refusal;
    } cases[] = {
        {"name not trimmed", real, [](auto& u) -> Support::Task<void> { co_await u.isUsernameAvailable(" ann"); }, Kind::invalidUsername},
        {"reset", real, [](auto& u) -> Support::Task<void> { co_await u.sendPasswordReset("ann@", "ann"); }, Kind::invalidEmail},
        {"reminder", real, [](auto& u) -> Support::Task<void> { co_await u.username("a b@c.de"); }, Kind::invalidEmail},
        {"rename signed out", signedOut, [](auto& u) -> Support::Task<void> { co_await u.changeUsername("_"); }, Kind::needsSignIn},
        {"rename temporary", temporary, [](auto& u) -> Support::Task<void> { co_await u.changeUsername("bob"); }, Kind::needsSignIn},
        {"rename invalid", real, [](auto& u) -> Support::Task<void> { co_await u.changeUsername("_"); }, Kind::invalidUsername},
        {"password temporary", temporary, [](auto& u) -> Support::Task<void> { co_await u.changePassword("old", "newpass"); }, Kind::needsSignIn},
        {"password empty", real, [](auto& u) -> Support::Task<void> { co_await u.changePassword("", "new"); }, Kind::wrongPassword},
        {"password short", real, [](auto& u) -> Support::Task<void> { co_await u.changePassword("old", "new"); }, Kind::weakPassword},
        {"delete signed out", signedOut, [](auto& u) -> Support::Task<void> { co_await u.deleteAccount(); }, Kind::needsSignIn},
    };
    // isUsernameAvailable does not trim, and a temporary account counts as signed out for renaming
    // and password changes. An empty current password is reported before the new password's length
    // is checked.
    for (const auto& c : cases) {
        sessions->stored = c.session;
        auth->calls.clear();
        EXPECT_EQ(kindOf<AccountError>(c.run(useCases)), c.refusal) << c.name;
        // Every refusal is decided locally, so no auth call is made.
        EXPECT_TRUE(auth->calls.isEmpty()) << c.name;
    }
}

TEST_F(AuthTest, PassesNormalisedInputOn)
{
    sessions->stored = Session{.userId = 42, .account = account("A")};
    // Emails are trimmed and lowercased and names are trimmed before sending; rename sends the
    // stored account's id A.
    EXPECT_TRUE(TestKit::runSync(useCases.isEmailAvailable(" Ann@X.org ")));
    TestKit::runSync(useCases.sendPasswordReset(" Ann@X.org", " ann "));
    EXPECT_EQ(TestKit::runSync(useCases.username("ANN@x.org\n")), QStringLiteral("ann"));
    const Account renamed = TestKit::runSync(useCases.changeUsername(" bob "));
    EXPECT_EQ(auth->calls, (QStringList{"isEmailAvailable ann@x.org", "sendPasswordReset ann@x.org [ann]",
                                        "username ann@x.org", "changeUsername bob A"}));
    EXPECT_EQ(renamed.username, QStringLiteral("bob"));
    // The renamed account replaces the stored one.
    EXPECT_EQ(sessions->stored.account, renamed);
}

TEST_F(AuthTest, SignOutPutsANewTemporaryAccountInPlace)
{
    sessions->stored = Session{.userId = 42, .account = account("A")};
    sessions->stored.unlinkedTemporaryId = QStringLiteral("T1");
    // Creating the next temporary account fails, so sign-out throws and the session must stay
    // exactly as it was.
    sessions->createFails = true;
    const Session before = sessions->stored;
    EXPECT_THROW(TestKit::runSync(useCases.signOut()), Support::Error);
    EXPECT_EQ(sessions->stored, before);

    sessions->createFails = false;
    // On success, the new temporary account T2 is both returned and stored.
    EXPECT_EQ(TestKit::runSync(useCases.signOut()), sessions->temporary);
    EXPECT_EQ(sessions->stored.account, sessions->temporary);
    // The pending temporary account belonged to the user who left.
    EXPECT_EQ(sessions->stored.unlinkedTemporaryId, std::nullopt);
    // The Apple credential is forgotten last.
    EXPECT_EQ(sessions->calls.last(), "forgetAppleCredential");
}

TEST_F(AuthTest, DeletingAnAccount)
{
    // A temporary account is deleted like a real one.
    EXPECT_EQ(TestKit::runSync(useCases.deleteAccount()), sessions->temporary);
    EXPECT_EQ(auth->calls, QStringList{"deleteAccount"});

    // Deleted, but no new temporary account: the error, and the deleted account stays until replaced.
    sessions->stored = Session{.userId = 42, .account = account("A")};
    sessions->stored.unlinkedTemporaryId = QStringLiteral("T1");
    sessions->createFails = true;
    EXPECT_THROW(TestKit::runSync(useCases.deleteAccount()), Support::Error);
    EXPECT_EQ(sessions->stored.account, account("A"));

    auth->deleteFailure = std::make_exception_ptr(AccountsTesting::ServerRefusal("no"));
    // A server refusal of the deletion propagates with its own type.
    EXPECT_THROW(TestKit::runSync(useCases.deleteAccount()), AccountsTesting::ServerRefusal);
}
