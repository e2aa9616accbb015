/*
 * Steps through the introduction pages in the enum's order. next moves up one raw number until
 * onboardingPage rejects the value after feed, and then finishes. show and showPage jump to a page
 * only while the introduction runs. finish tells the use case once and then sets the finished
 * phase.
 */
#include "Presentation/App/OnboardingScreenViewModel.h"

#include "Support/Observation.h"

namespace Presentation {

int rawValue(OnboardingPage page)
{
    return static_cast<int>(page);
}

std::optional<OnboardingPage> onboardingPage(int rawValue)
{
    // Valid numbers run from 0 to 3, matching the enum. For example, 4 gives none, which next
    // treats as the end.
    if (rawValue < 0 || rawValue > 3)
        return std::nullopt;
    return static_cast<OnboardingPage>(rawValue);
}

const QList<OnboardingPage>& allOnboardingPages()
{
    static const QList<OnboardingPage> pages{OnboardingPage::welcome, OnboardingPage::captions, OnboardingPage::gifs,
                                             OnboardingPage::feed};
    return pages;
}

OnboardingScreenViewModel::OnboardingScreenViewModel(std::shared_ptr<Domain::OnboardingUseCases> onboarding,
                                                     QObject* parent)
    : QObject(parent), m_onboarding(std::move(onboarding))
{
    // Ties isLastIntroPageChanged to phaseChanged through derive, since whether the last page
    // shows depends only on the phase.
    Support::Observation::derive(this, {&OnboardingScreenViewModel::phaseChanged},
                                 &OnboardingScreenViewModel::isLastIntroPageChanged);
}

void OnboardingScreenViewModel::setPhase(Phase phase)
{
    Support::Observation::assign(this, m_phase, phase, &OnboardingScreenViewModel::phaseChanged);
}

void OnboardingScreenViewModel::next()
{
    if (!m_phase.intro)
        return;
    if (const auto following = onboardingPage(rawValue(*m_phase.intro) + 1))
        setPhase(Phase::introPage(*following));
    else
        finish();
}

void OnboardingScreenViewModel::finish()
{
    if (m_phase.isFinished())
        return;
    // The use case is told before the phase changes; the isFinished check above keeps this to a
    // single call.
    m_onboarding->finishOnboarding();
    setPhase(Phase::finished());
}

void OnboardingScreenViewModel::show(OnboardingPage page)
{
    // Once the onboarding is finished a jump is ignored, so it cannot be reopened.
    if (m_phase.intro)
        setPhase(Phase::introPage(page));
}

void OnboardingScreenViewModel::showPage(int page)
{
    if (const auto shown = onboardingPage(page))
        show(*shown);
}

} // namespace Presentation
