/*
 * Tests the onboarding screen's walk through its intro pages and the review-moment counter, each
 * against a fake from the shell fakes. The onboarding model steps with next, jumps with show or
 * ends early with finish, and tells the onboarding use case once when it finishes. The review
 * counter passes each moment to a scripted policy and counts its yes answers.
 */
#include "Presentation/App/OnboardingScreenViewModel.h"
#include "Presentation/App/ReviewMoments.h"
#include "tests/Presentation/App/FakeShellServices.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using Presentation::OnboardingPage;
using Presentation::OnboardingScreenViewModel;
using Phase = OnboardingScreenViewModel::Phase;

TEST(OnboardingScreen, WalksThePagesAndTellsTheUseCaseOnce)
{
    auto onboarding = std::make_shared<ShellFakes::FakeOnboarding>();
    OnboardingScreenViewModel model(onboarding);
    EXPECT_EQ(model.phase(), Phase::introPage(OnboardingPage::welcome));
    EXPECT_FALSE(model.isLastIntroPage());

    QList<bool> lastPage;
    QObject::connect(&model, &OnboardingScreenViewModel::isLastIntroPageChanged,
                     [&] { lastPage.append(model.isLastIntroPage()); });
    // Three steps from welcome reach feed, the last intro page, and the use case hears nothing
    // until onboarding ends.
    model.next();
    model.next();
    model.next();
    EXPECT_EQ(model.phase(), Phase::introPage(OnboardingPage::feed));
    EXPECT_TRUE(model.isLastIntroPage());
    EXPECT_TRUE(onboarding->calls.isEmpty());
    // A step past the last page finishes, which clears isLastIntroPage and tells the use case.
    model.next();
    EXPECT_TRUE(model.isFinished());
    EXPECT_FALSE(model.isLastIntroPage());
    EXPECT_EQ(lastPage.last(), false);

    // Once finished, next, finish and show change nothing, and the use case is not told again.
    model.next();
    model.finish();
    model.show(OnboardingPage::gifs);
    EXPECT_TRUE(model.isFinished()) << "finished is final";
    EXPECT_EQ(onboarding->calls, QStringList{"finish"});
}

TEST(OnboardingScreen, SkipsAndJumps)
{
    auto onboarding = std::make_shared<ShellFakes::FakeOnboarding>();
    OnboardingScreenViewModel model(onboarding);
    QSignalSpy phase(&model, &OnboardingScreenViewModel::phaseChanged);
    // Jumping to gifs and stepping once reaches feed.
    model.show(OnboardingPage::gifs);
    model.show(OnboardingPage::gifs);
    EXPECT_EQ(phase.count(), 1) << "the same page again is silent";
    model.next();
    EXPECT_EQ(model.phase(), Phase::introPage(OnboardingPage::feed));

    OnboardingScreenViewModel skipped(onboarding);
    skipped.finish();
    EXPECT_TRUE(skipped.isFinished());
    EXPECT_EQ(onboarding->calls, QStringList{"finish"});

    // onboardingPage maps an index to a page, with no page at 4 or -1; index 2 is gifs.
    EXPECT_FALSE(Presentation::onboardingPage(4));
    EXPECT_FALSE(Presentation::onboardingPage(-1));
    EXPECT_EQ(Presentation::onboardingPage(2), OnboardingPage::gifs);
}

TEST(ReviewMoments, CountsThePolicysYesAnswers)
{
    auto policy = std::make_shared<ShellFakes::ScriptedReviewPolicy>();
    // The policy answers no, yes, yes in turn, so three moments give two asks, and asksChanged
    // fires only on a yes.
    policy->answers = {false, true, true};
    Presentation::ReviewMoments moments(policy);
    EXPECT_EQ(moments.asks(), 0);
    QSignalSpy asks(&moments, &Presentation::ReviewMoments::asksChanged);

    moments.record(Domain::ReviewMoment::savedMeme);
    EXPECT_EQ(moments.asks(), 0);
    EXPECT_EQ(asks.count(), 0);
    moments.record(Domain::ReviewMoment::sharedMeme);
    moments.record(Domain::ReviewMoment::earnedAchievement);
    EXPECT_EQ(moments.asks(), 2);
    EXPECT_EQ(asks.count(), 2);
    EXPECT_EQ(policy->moments, (QList<Domain::ReviewMoment>{Domain::ReviewMoment::savedMeme,
                                                             Domain::ReviewMoment::sharedMeme,
                                                             Domain::ReviewMoment::earnedAchievement}));
}
