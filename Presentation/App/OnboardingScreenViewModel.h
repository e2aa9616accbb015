#pragma once

#include "Domain/App/OnboardingUseCases.h"

#include <QList>
#include <QObject>
#include <memory>
#include <optional>

namespace Presentation {

// The introduction pages, in the order they are shown.
enum class OnboardingPage { welcome = 0, captions = 1, gifs = 2, feed = 3 };

int rawValue(OnboardingPage page);
std::optional<OnboardingPage> onboardingPage(int rawValue);
const QList<OnboardingPage>& allOnboardingPages();

// Walks a new user through the introduction pages once and records, when they finish or skip, that the
// onboarding was seen on this device. Confined to the main thread.
class OnboardingScreenViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isFinished READ isFinished NOTIFY phaseChanged)
    Q_PROPERTY(int page READ pageValue NOTIFY phaseChanged)
    Q_PROPERTY(bool isLastIntroPage READ isLastIntroPage NOTIFY isLastIntroPageChanged)

public:
    // An introduction page, or the end (no page).
    struct Phase {
        std::optional<OnboardingPage> intro;

        static Phase introPage(OnboardingPage page) { return {page}; }
        static Phase finished() { return {std::nullopt}; }
        bool isFinished() const { return !intro.has_value(); }
        bool operator==(const Phase&) const = default;
    };

    explicit OnboardingScreenViewModel(std::shared_ptr<Domain::OnboardingUseCases> onboarding,
                                       QObject* parent = nullptr);

    const Phase& phase() const { return m_phase; }
    bool isFinished() const { return m_phase.isFinished(); }
    // The shown page's number; -1 once finished.
    int pageValue() const { return m_phase.intro ? rawValue(*m_phase.intro) : -1; }
    bool isLastIntroPage() const { return m_phase.intro == OnboardingPage::feed; }

    // The following page, or the end after the last one.
    Q_INVOKABLE void next();
    // Ends the onboarding at once; the use case hears of it once.
    Q_INVOKABLE void finish();
    // Jumps to a page while the introduction runs.
    void show(OnboardingPage page);
    // A page number from QML; one outside the pages does nothing.
    Q_INVOKABLE void showPage(int page);

Q_SIGNALS:
    void phaseChanged();
    void isLastIntroPageChanged();

private:
    void setPhase(Phase phase);

    std::shared_ptr<Domain::OnboardingUseCases> m_onboarding;
    Phase m_phase = Phase::introPage(OnboardingPage::welcome);
};

} // namespace Presentation
