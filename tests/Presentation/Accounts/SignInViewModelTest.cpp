/*
 * Tests SignInViewModel against a FakeAuth, a TestClock and a shared AccountEvents. Each test
 * moves the model to a step with go(), types through the setters, then runs submit(),
 * checkUsername() or an Apple answer to the end with runSync. It then checks the calls FakeAuth
 * recorded, the resulting step, the error text, the working flag and what was published to the
 * events. Where a test must see the state in between, the fake holds its answer on a gate until
 * the test opens it. Username checks while typing are delayed through the clock by the 400 ms the
 * model is built with.
 */
#include "Presentation/Accounts/SignInViewModel.h"

#include "Support/Kit/RunSync.h"
#include "Support/Kit/TestClock.h"
#include "tests/Presentation/Accounts/FakeAccountServices.h"

#include <QMetaProperty>
#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>

using namespace AccountFakes;
using Domain::AccountError;
using Presentation::AccountEvents;
using Presentation::SignInViewModel;
using Step = Presentation::SignInViewModel::Step;
using Check = Presentation::SignInViewModel::UsernameCheck;
using TestKit::runSync;

namespace {

// Apple provider that always reports itself available. It shows that offersApple() follows the
// provider the model is given.
struct OfferedAppleSignIn final : Presentation::AppleSignInProvider {
    bool isAvailable() const override { return true; }
};

const Domain::AppleSignIn appleCredential{QStringLiteral("apple-id"), QStringLiteral("a@b.co"), QStringLiteral("jwt")};

// Fixture with one model that shares auth, clock and events with the test. It offers no Apple
// sign-in and waits 400 ms before a typed username is checked.
class SignIn : public ::testing::Test {
protected:
    std::shared_ptr<FakeAuth> auth = std::make_shared<FakeAuth>();
    std::shared_ptr<TestKit::TestClock> clock = std::make_shared<TestKit::TestClock>();
    AccountEvents events;
    // Declared after auth, clock and events, so those members are already built when the model
    // takes them, since members are initialised in declaration order.
    // TypingChecksTheUsernameOnceItPauses depends on the 400 ms delay.
    SignInViewModel model{auth, &events, std::make_shared<Presentation::NoAppleSignIn>(), clock,
                          std::chrono::milliseconds(400)};
};

} // namespace

// One row per step and outcome: the step to start on, the input, the call FakeAuth must record
// last, the step and error that follow, and whether the user ends up signed in.
TEST_F(SignIn, StepsTurnInputIntoTheNextStepOrTheErrorShown)
{
    // For the pick row this is both the start and the expected end: a successful Apple sign-up
    // signs in without leaving the step.
    const Step pick = Step::pickUsername(appleCredential, QStringLiteral("new@b.co"));
    const struct Case {
        const char* name;
        Step step;
        // Fills the form and, for the failure rows, tells the fake to fail the named call before
        // submit runs.
        std::function<void(SignInViewModel&, FakeAuth&)> input;
        QString expectedCall;
        Step nextStep;
        // std::nullopt means no message is shown; otherwise this is the exact text, either the
        // model's own or a server reason passed through as it came.
        std::optional<QString> error;
        bool signsIn;
    } cases[] = {
        {"sign in", Step::of(Step::Kind::signIn),
         [](auto& m, auto&) { m.setUsername(" Alice "); m.setPassword("pw"); },
         "signIn  Alice  pw", Step::of(Step::Kind::signIn), std::nullopt, true},
        {"wrong password", Step::of(Step::Kind::signIn),
         [](auto& m, auto& a) { m.setUsername("alice"); m.setPassword("nope"); a.fail("signIn", AccountError(AccountError::Kind::wrongPassword)); },
         "signIn alice nope", Step::of(Step::Kind::signIn), QStringLiteral("That username and password don't match."), false},
        {"server reason", Step::of(Step::Kind::signIn),
         [](auto& m, auto& a) { m.setUsername("alice"); m.setPassword("pw"); a.fail("signIn", ServerRefusal("Banned for spam")); },
         "signIn alice pw", Step::of(Step::Kind::signIn), QStringLiteral("Banned for spam"), false},
        {"offline", Step::of(Step::Kind::signIn),
         [](auto& m, auto& a) { m.setUsername("alice"); m.setPassword("pw"); a.fail("signIn", Offline()); },
         "signIn alice pw", Step::of(Step::Kind::signIn),
         QStringLiteral("Something went wrong. Check your connection and try again."), false},
        {"sign up", Step::of(Step::Kind::signUp),
         [](auto& m, auto&) { m.setAgreedToTerms(true); m.setUsername("bob"); m.setEmail("b@c.de"); m.setPassword("secret"); },
         "signUp bob b@c.de secret", Step::of(Step::Kind::signUp), std::nullopt, true},
        {"sign up taken name", Step::of(Step::Kind::signUp),
         [](auto& m, auto& a) { m.setAgreedToTerms(true); m.setUsername("bob"); m.setEmail("b@c.de"); m.setPassword("secret"); a.fail("signUp", AccountError(AccountError::Kind::usernameTaken)); },
         "signUp bob b@c.de secret", Step::of(Step::Kind::signUp), QStringLiteral("That username's taken 😬"), false},
        {"forgot username found", Step::of(Step::Kind::forgotUsername),
         [](auto& m, auto& a) { m.setEmail("a@b.co"); a.foundUsername = "alice"; },
         "lookup a@b.co", Step::of(Step::Kind::signIn), std::nullopt, false},
        {"forgot username unknown", Step::of(Step::Kind::forgotUsername),
         [](auto& m, auto&) { m.setEmail("x@b.co"); },
         "lookup x@b.co", Step::of(Step::Kind::forgotUsername),
         QStringLiteral("No account uses that email. Sign up instead?"), false},
        {"pick username", pick,
         [](auto& m, auto&) { m.setUsername("newbie"); runSync(m.checkUsername()); },
         "appleSignUp newbie apple-id new@b.co", pick, std::nullopt, true},
    };
    // Each row gets a fresh FakeAuth and AccountEvents, so the calls start empty and the version
    // starts at 0. Only the clock is shared with the fixture.
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        auto fakeAuth = std::make_shared<FakeAuth>();
        AccountEvents shared;
        SignInViewModel flow(fakeAuth, &shared, std::make_shared<Presentation::NoAppleSignIn>(), clock,
                             std::chrono::milliseconds(400));
        // go() comes before the input because entering a step clears step state such as the error
        // and the username check. Reversing the order could wipe what the row set up.
        flow.go(row.step);
        row.input(flow, *fakeAuth);
        // Stops the row if its input doesn't meet the step's rules. Otherwise the expectations
        // below would describe a submit that was never allowed.
        ASSERT_TRUE(flow.canSubmit());
        runSync(flow.submit());
        ASSERT_FALSE(fakeAuth->calls.isEmpty());
        // The username goes to the fake untrimmed. "signIn " + " Alice " + " " + "pw" gives the
        // two double blanks in "signIn  Alice  pw".
        EXPECT_EQ(fakeAuth->calls.last(), row.expectedCall);
        // A found username moves the flow to signIn. An unknown email keeps the user on
        // forgotUsername.
        EXPECT_EQ(flow.step(), row.nextStep);
        EXPECT_EQ(flow.error(), row.error);
        EXPECT_FALSE(flow.isWorking());
        EXPECT_EQ(flow.isSignedIn(), row.signsIn);
        // Each successful sign-in is published to the shared events exactly once, so the version
        // is 1; any other outcome leaves it at 0.
        EXPECT_EQ(shared.version(), row.signsIn ? 1 : 0);
        if (row.signsIn) {
            // The account the model exposes carries no access token, and it is the same value the
            // events hold.
            EXPECT_FALSE(flow.signedIn()->accessToken);
            EXPECT_EQ(shared.account(), flow.signedIn());
        }
    }
}

TEST_F(SignIn, AFoundUsernameFillsTheFormAndSurvivesTheMoveToSignIn)
{
    model.go(Step::of(Step::Kind::forgotUsername));
    model.setEmail("a@b.co");
    auth->foundUsername = "alice";
    // The lookup copies the answer into both the username field and foundUsername.
    runSync(model.submit());
    EXPECT_EQ(model.username(), QStringLiteral("alice"));
    EXPECT_EQ(model.foundUsername(), QStringLiteral("alice"));

    // foundUsername survives a move to signIn but is cleared by a move to signUp.
    model.go(Step::of(Step::Kind::signIn));
    EXPECT_EQ(model.foundUsername(), QStringLiteral("alice"));
    model.go(Step::of(Step::Kind::signUp));
    EXPECT_FALSE(model.foundUsername());
}

TEST_F(SignIn, APasswordResetIsReportedUntilTheNextStep)
{
    model.go(Step::of(Step::Kind::forgot));
    model.setUsername("alice");
    model.setEmail("a@b.co");
    runSync(model.submit());
    // The reset call passes the email before the username.
    EXPECT_EQ(auth->calls, QStringList{"reset a@b.co alice"});
    EXPECT_TRUE(model.resetSent());
    // An error is set by hand so the step change below can be seen clearing it, along with
    // resetSent and the username check.
    model.setError(QStringLiteral("old"));
    model.go(Step::of(Step::Kind::signIn));
    EXPECT_FALSE(model.resetSent());
    EXPECT_FALSE(model.error());
    EXPECT_EQ(model.usernameCheck(), Check::none);
}

TEST_F(SignIn, AppleAnswersLeadToTheirSteps)
{
    // Without agreed terms, the error is already set when signedIn() returns and auth was never
    // called, so the task is not run.
    model.signedIn(appleCredential);
    EXPECT_EQ(model.error(), QStringLiteral("Agree to the terms first 👇"));
    EXPECT_TRUE(auth->calls.isEmpty());

    model.setAgreedToTerms(true);
    // NeedsUsername leads to a pickUsername step built from the credential and the result's email.
    // The result's second field is not part of the expected step.
    auth->appleResult = {Domain::SignInResult::NeedsUsername{QStringLiteral("new@b.co"), QStringLiteral("random")}};
    runSync(model.signedIn(appleCredential));
    EXPECT_EQ(model.step(), Step::pickUsername(appleCredential, QStringLiteral("new@b.co")));
    EXPECT_FALSE(model.error());

    // EmailHasAccount sends the user back to signIn, with a message that names the email.
    auth->appleResult = {Domain::SignInResult::EmailHasAccount{QStringLiteral("a@b.co")}};
    runSync(model.signedIn(appleCredential));
    EXPECT_EQ(model.step(), Step::of(Step::Kind::signIn));
    EXPECT_EQ(model.error(),
              QStringLiteral("a@b.co already has an account. Sign in to it with its username and password."));

    // signedIn() with a credential is the action; with no arguments it reads the account, here id
    // "9", which was also published once to events.
    auth->appleResult = {Domain::SignInResult::SignedIn{account("9", "carol")}};
    runSync(model.signedIn(appleCredential));
    ASSERT_TRUE(model.signedIn());
    EXPECT_EQ(model.signedIn()->id, QStringLiteral("9"));
    EXPECT_EQ(events.version(), 1);

    model.appleFailed();
    EXPECT_EQ(model.error(), QStringLiteral("Sign in with Apple didn't finish. Try again?"));
}

TEST_F(SignIn, SignInWithAppleIsOfferedOnlyWhereTheSystemHasIt)
{
    EXPECT_FALSE(model.offersApple());
    SignInViewModel offered(auth, &events, std::make_shared<OfferedAppleSignIn>(), clock, std::chrono::milliseconds(400));
    EXPECT_TRUE(offered.offersApple());
}

TEST_F(SignIn, SubmittingIsAllowedByTheStepsRules)
{
    // With nothing typed, submitting is blocked and the terms still have to be agreed to.
    EXPECT_FALSE(model.canSubmit());
    EXPECT_TRUE(model.needsTerms());

    model.go(Step::of(Step::Kind::signUp));
    model.setUsername("bob");
    model.setEmail("b@c.de");
    model.setPassword("secret");
    EXPECT_FALSE(model.canSubmit()) << "terms not agreed";
    EXPECT_TRUE(model.needsTerms());
    model.setAgreedToTerms(true);
    EXPECT_FALSE(model.needsTerms());
    EXPECT_TRUE(model.canSubmit());
    // Five characters is below the minimum length.
    model.setPassword("secre");
    EXPECT_FALSE(model.canSubmit()) << "five characters";
    // Each flag is two code points outside the Basic Multilingual Plane, so four UTF-16 units, and
    // the string is 20 units long. It must still be rejected, so the length is counted in
    // user-perceived characters: 5.
    model.setPassword("🇩🇪🇩🇪🇩🇪🇩🇪🇩🇪");
    EXPECT_FALSE(model.canSubmit()) << "five flags are five characters";
    model.setPassword("secret");

    // Only a taken name blocks a sign-up; a pick needs a name known to be free.
    auth->gatesAvailability = true;
    auto check = model.checkUsername();
    // A sign-up stays submittable while the check is pending. Only the "taken" answer given next
    // blocks it.
    EXPECT_EQ(model.usernameCheck(), Check::checking);
    EXPECT_TRUE(model.canSubmit());
    auth->availability.back().open(false);
    runSync(std::move(check));
    EXPECT_EQ(model.usernameCheck(), Check::taken);
    EXPECT_FALSE(model.canSubmit());

    // On a pick step a name with no answer yet blocks submitting; an answer of "free" allows it.
    model.go(Step::pickUsername(appleCredential, "new@b.co"));
    EXPECT_FALSE(model.canSubmit());
    auto free = model.checkUsername();
    auth->availability.back().open(true);
    runSync(std::move(free));
    EXPECT_TRUE(model.canSubmit());
}

TEST_F(SignIn, UsernameChecksSkipTheServerForBlankOrInvalidNames)
{
    // A blank name is never sent and leaves the check at none. "  a " is judged invalid locally,
    // and the calls list stays empty.
    model.setUsername("   ");
    runSync(model.checkUsername());
    EXPECT_EQ(model.usernameCheck(), Check::none);
    model.setUsername("  a ");
    runSync(model.checkUsername());
    EXPECT_EQ(model.usernameCheck(), Check::invalid);
    EXPECT_TRUE(auth->calls.isEmpty());

    // A failed availability call shows no error and leaves the check at none.
    auth->fail("available", Offline());
    model.setUsername("alice");
    runSync(model.checkUsername());
    EXPECT_EQ(model.usernameCheck(), Check::none);
    EXPECT_FALSE(model.error());
}

TEST_F(SignIn, AnAvailabilityAnswerForANameNoLongerTypedIsDropped)
{
    auth->gatesAvailability = true;
    // The answer for "alic" arrives after the field changed to "alice", so it is dropped and the
    // state stays checking.
    model.setUsername("alic");
    auto stale = model.checkUsername();
    model.setUsername("alice");
    auth->availability.back().open(false);
    runSync(std::move(stale));
    EXPECT_EQ(model.usernameCheck(), Check::checking);

    // Blanks typed at either end keep the answer.
    auto current = model.checkUsername();
    // A trailing blank doesn't change the trimmed name, so the answer for "alice" is kept.
    model.setUsername("alice ");
    auth->availability.back().open(true);
    runSync(std::move(current));
    EXPECT_EQ(model.usernameCheck(), Check::available);
}

TEST_F(SignIn, TypingChecksTheUsernameOnceItPauses)
{
    model.go(Step::of(Step::Kind::signUp));
    // Each edit restarts the 400 ms wait: after every edit only 300 ms pass, so nothing is sent.
    for (const char* typed : {"a", "al", "ali"}) {
        model.setUsername(typed);
        model.usernameEdited();
        clock->advance(std::chrono::milliseconds(300));
    }
    EXPECT_TRUE(auth->calls.isEmpty());
    // 300 + 100 = 400 ms after the last edit, one check for "ali" goes out. A sleeper count of 0
    // means no waits are left pending.
    clock->advance(std::chrono::milliseconds(100));
    EXPECT_EQ(auth->calls, QStringList{"available ali"});
    EXPECT_EQ(model.usernameCheck(), Check::available);
    EXPECT_EQ(clock->sleeperCount(), 0u);
}

TEST_F(SignIn, AnActionInFlightBlocksASecondSubmit)
{
    // The signIn call waits on this gate, so the first submit stays in flight.
    TestKit::Gate<> gate;
    auth->gates["signIn"] = &gate;
    model.go(Step::of(Step::Kind::signIn));
    model.setUsername("alice");
    model.setPassword("pw");
    QSignalSpy working(&model, &SignInViewModel::isWorkingChanged);
    auto first = model.submit();
    EXPECT_TRUE(model.isWorking());
    EXPECT_FALSE(model.canSubmit());
    // A second submit while working returns without calling auth, so the call count stays 1.
    runSync(model.submit());
    EXPECT_EQ(auth->calls.size(), 1);
    gate.open();
    runSync(std::move(first));
    EXPECT_FALSE(model.isWorking());
    // Working changes exactly twice: once to true when the submit starts and once to false when it
    // ends.
    EXPECT_EQ(working.count(), 2);
}

// Scans every meta-object property, which is what QML can read.
TEST_F(SignIn, ThePasswordIsWriteOnly)
{
    const QMetaObject* meta = model.metaObject();
    for (int index = 0; index < meta->propertyCount(); ++index) {
        // Lowercased, so "Password" or "accessToken" in any case is caught too.
        const QString name = QString::fromLatin1(meta->property(index).name()).toLower();
        EXPECT_FALSE(name.contains("password")) << name.toStdString();
        EXPECT_FALSE(name.contains("token")) << name.toStdString();
    }
    // The password can still be written, because setPassword is registered with the meta-object as
    // a method.
    EXPECT_GE(meta->indexOfMethod("setPassword(QString)"), 0);
}
