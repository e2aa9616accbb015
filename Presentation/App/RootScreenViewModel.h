#pragma once

#include "Domain/Accounts/AnalyticsTracking.h"
#include "Domain/Accounts/SessionUseCases.h"
#include "Domain/App/AppConfig.h"
#include "Domain/App/ConfigUseCases.h"
#include "Domain/App/OnboardingUseCases.h"
#include "Presentation/Common/LoadState.h"
#include "Support/Async/Clock.h"
#include "Support/Async/Task.h"

#include <QObject>
#include <memory>

namespace Presentation {

// The app's root screen: runs the launch (remote configuration and device session at once, then the
// onboarding decision and the server session), holds the selected main tab and publishes the session.
// Confined to the main thread. The shown session's account never carries its access token.
class RootScreenViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString launch READ launchName NOTIFY launchChanged)
    Q_PROPERTY(int selectedTab READ selectedTabValue WRITE setSelectedTabValue NOTIFY selectedTabChanged)
    Q_PROPERTY(QString sessionKind READ sessionKindName NOTIFY sessionChanged)
    Q_PROPERTY(bool showsOnboarding READ showsOnboarding NOTIFY showsOnboardingChanged)

public:
    enum class Launch { launching, ready };

    // Without `onboarding` the onboarding is never shown. `configTimeout` limits the configuration load when
    // fetched values are on the device, the longer of the two limits applies while none are.
    RootScreenViewModel(std::shared_ptr<Domain::SessionUseCases> sessionUseCases,
                        std::shared_ptr<Domain::ConfigUseCases> configUseCases,
                        std::shared_ptr<Domain::AnalyticsTracking> analytics,
                        std::shared_ptr<Domain::OnboardingUseCases> onboarding, Support::Duration configTimeout,
                        Support::Duration firstLaunchConfigTimeout, QObject* parent = nullptr);
    ~RootScreenViewModel() override;

    Launch launch() const { return m_launch; }
    Domain::AppTab selectedTab() const { return m_selectedTab; }
    void setSelectedTab(Domain::AppTab tab);
    const LoadState<Domain::Session>& session() const { return m_session; }
    bool showsOnboarding() const { return m_showsOnboarding; }

    // Runs the launch once; later calls return at once, also while the first runs.
    Support::Task<void> start();
    // A deep link chose `tab`: it is selected, and the configuration's start tab no longer overrides it.
    Q_INVOKABLE void openedLink(Domain::AppTab tab);
    Q_INVOKABLE void onboardingFinished();
    // Starts the server session again after a failure.
    Support::Task<void> retryConnecting();

    Q_INVOKABLE void startLaunch();
    Q_INVOKABLE void startRetryConnecting();

    QString launchName() const;
    int selectedTabValue() const { return Domain::rawValue(m_selectedTab); }
    // A tab number from QML; one outside the tabs changes nothing.
    void setSelectedTabValue(int tab);
    QString sessionKindName() const { return loadKindName(m_session.kind()); }

Q_SIGNALS:
    void launchChanged();
    void selectedTabChanged();
    void sessionChanged();
    void showsOnboardingChanged();

private:
    Support::Task<void> connectSession(bool hadAccount);
    void setSession(LoadState<Domain::Session> session);

    std::shared_ptr<Domain::SessionUseCases> m_sessionUseCases;
    std::shared_ptr<Domain::ConfigUseCases> m_configUseCases;
    std::shared_ptr<Domain::AnalyticsTracking> m_analytics;
    std::shared_ptr<Domain::OnboardingUseCases> m_onboarding;
    Support::Duration m_configTimeout;
    Support::Duration m_firstLaunchConfigTimeout;

    Launch m_launch = Launch::launching;
    Domain::AppTab m_selectedTab = Domain::AppConfig::defaults().startTab;
    LoadState<Domain::Session> m_session = LoadState<Domain::Session>::loading();
    bool m_showsOnboarding = false;
    bool m_hasStarted = false;
    bool m_tabChosenByLink = false;

    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Presentation
