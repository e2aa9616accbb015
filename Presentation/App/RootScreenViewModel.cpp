/*
 * Runs the launch in `start`: the configuration load begins and the device session is restored and
 * shown. Then the configuration sets the tab, the onboarding flag and the launch state, and
 * `connectSession` starts the server session. Coroutines copy the shared pointers and the
 * `m_alive` flag before awaiting, and they stop once the destructor has cleared the flag. Every
 * session that is published goes through `shownSession`.
 */
#include "Presentation/App/RootScreenViewModel.h"

#include "Support/Async/Spawn.h"
#include "Support/Errors.h"
#include "Support/Observation.h"

namespace Presentation {

using Domain::AppConfig;
using Domain::AppTab;
using Domain::Session;
using Support::Observation::assign;

namespace {

// What the screen may hold of a session: its account without the access token.
Session shownSession(Session session)
{
    if (session.account)
        session.account = session.account->withoutAccessToken();
    return session;
}

} // namespace

RootScreenViewModel::RootScreenViewModel(std::shared_ptr<Domain::SessionUseCases> sessionUseCases,
                                         std::shared_ptr<Domain::ConfigUseCases> configUseCases,
                                         std::shared_ptr<Domain::AnalyticsTracking> analytics,
                                         std::shared_ptr<Domain::OnboardingUseCases> onboarding,
                                         Support::Duration configTimeout, Support::Duration firstLaunchConfigTimeout,
                                         QObject* parent)
    : QObject(parent), m_sessionUseCases(std::move(sessionUseCases)), m_configUseCases(std::move(configUseCases)),
      m_analytics(std::move(analytics)), m_onboarding(std::move(onboarding)), m_configTimeout(configTimeout),
      m_firstLaunchConfigTimeout(firstLaunchConfigTimeout)
{
}

RootScreenViewModel::~RootScreenViewModel()
{
    *m_alive = false;
}

void RootScreenViewModel::setSelectedTab(AppTab tab)
{
    assign(this, m_selectedTab, tab, &RootScreenViewModel::selectedTabChanged);
}

void RootScreenViewModel::setSession(LoadState<Session> session)
{
    assign(this, m_session, std::move(session), &RootScreenViewModel::sessionChanged);
}

Support::Task<void> RootScreenViewModel::start()
{
    // Set before the first await, so a second call made while the first is suspended returns here.
    if (m_hasStarted)
        co_return;
    m_hasStarted = true;
    const auto alive = m_alive;
    const auto sessions = m_sessionUseCases;
    const auto analytics = m_analytics;

    // The configuration loads while the device session is restored; a task runs from the moment it is made.
    Support::Task<AppConfig> configuration = m_configUseCases->load(m_configTimeout, m_firstLaunchConfigTimeout);
    const Session restored = co_await sessions->restore();
    const bool hadAccount = restored.account.has_value();
    // Without a stored account the session stays loading until `connectSession` answers.
    if (*alive && hadAccount) {
        setSession(LoadState<Session>::ready(shownSession(restored)));
        analytics->identify(restored.account->id);
    }

    const AppConfig config = co_await std::move(configuration);
    if (!*alive)
        co_return;
    // A link opened while the configuration loaded keeps its tab; the start tab applies only
    // otherwise.
    if (!m_tabChosenByLink)
        setSelectedTab(config.startTab);
    if (m_onboarding && m_onboarding->shouldShowOnboarding(config, hadAccount))
        assign(this, m_showsOnboarding, true, &RootScreenViewModel::showsOnboardingChanged);
    assign(this, m_launch, Launch::ready, &RootScreenViewModel::launchChanged);

    co_await connectSession(hadAccount);
}

Support::Task<void> RootScreenViewModel::connectSession(bool hadAccount)
{
    const auto alive = m_alive;
    const auto sessions = m_sessionUseCases;
    const auto analytics = m_analytics;
    std::optional<Session> started;
    bool cancelled = false;
    try {
        started = co_await sessions->start();
    } catch (const Support::CancellationError&) {
        cancelled = true;
    } catch (...) {
        // The failure itself is not shown: the screen offers a retry.
    }
    // A cancelled start changes nothing; any other failure leaves `started` empty.
    if (!*alive || cancelled)
        co_return;
    if (!started) {
        // The failure is shown only while the state holds no session, so a session restored from
        // the device stays shown when the server start fails.
        if (!m_session.value())
            setSession(LoadState<Session>::failed());
        co_return;
    }
    setSession(LoadState<Session>::ready(shownSession(*started)));
    // Identifies with no id when the started session has no account.
    analytics->identify(started->account ? std::optional<QString>(started->account->id) : std::nullopt);
    // The event is logged only for a temporary account that appeared in this run, for example on a
    // first launch with nothing stored. `retryConnecting` passes false, so an account created on a
    // retry counts too.
    if (!hadAccount && started->account && started->account->isTemporary)
        analytics->log(Domain::AnalyticsEvent::temporaryAccountCreated());
}

Support::Task<void> RootScreenViewModel::retryConnecting()
{
    // Loading replaces the failed state before the new attempt.
    setSession(LoadState<Session>::loading());
    co_await connectSession(false);
}

void RootScreenViewModel::openedLink(AppTab tab)
{
    m_tabChosenByLink = true;
    setSelectedTab(tab);
}

void RootScreenViewModel::onboardingFinished()
{
    assign(this, m_showsOnboarding, false, &RootScreenViewModel::showsOnboardingChanged);
}

void RootScreenViewModel::startLaunch()
{
    Support::spawn(start());
}

void RootScreenViewModel::startRetryConnecting()
{
    Support::spawn(retryConnecting());
}

QString RootScreenViewModel::launchName() const
{
    return m_launch == Launch::ready ? QStringLiteral("ready") : QStringLiteral("launching");
}

void RootScreenViewModel::setSelectedTabValue(int tab)
{
    // `appTab` yields nothing for a number outside the tabs, and that number is ignored.
    if (const auto chosen = Domain::appTab(tab))
        setSelectedTab(*chosen);
}

} // namespace Presentation
