/*
 * Holds the process-wide facade: configure() builds it once on the main thread from a
 * configuration and services, keeps it in a static slot and starts it. The constructor settles the
 * user ID and restores the last remote config from storage. buildAnalytics then wires the event
 * store, reporter and recorder. start() schedules the recorder's start and a config fetch and
 * connects the foreground and background signals. Identity changes flush pending events first, and
 * track and screen calls are posted to the main event loop.
 */
#include "DaroduvKitCore/Daroduv.h"

#include "DaroduvKitCore/DaroduvError.h"
#include "DaroduvKitCore/EventStore.h"
#include "DaroduvKitCore/ScreenTracking.h"
#include "Support/Async/Spawn.h"
#include "Support/Text/Trimming.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QThread>
#include <QUuid>

namespace DaroduvKitCore {

namespace {

std::shared_ptr<Daroduv>& sharedFacade()
{
    // A function-local static, so the slot exists at first use; configure fills it, and shared(),
    // sharedIfConfigured() and isConfigured() read it.
    static std::shared_ptr<Daroduv> facade;
    return facade;
}

void requireMainThread(const char* operation)
{
    const QCoreApplication* application = QCoreApplication::instance();
    // Without an application there is no main thread to compare against, so nothing is checked.
    if (application && QThread::currentThread() != application->thread())
        qFatal("Daroduv.%s must be called on the main thread", operation);
}

// Runs `work` on the main thread's event loop a moment later.
template<typename Work>
void onMainThread(Work work)
{
    QObject* context = QCoreApplication::instance();
    // Work is dropped when no application exists; otherwise it is queued even when already on the
    // main thread.
    if (!context)
        return;
    QMetaObject::invokeMethod(context, std::move(work), Qt::QueuedConnection);
}

} // namespace

namespace detail {
void setSharedDaroduvForTesting(std::shared_ptr<Daroduv> facade)
{
    // Replaces the slot directly, without start() or the duplicate-call warning.
    sharedFacade() = std::move(facade);
}
} // namespace detail

Daroduv::Services Daroduv::Services::standard()
{
    const Platform::Paths paths = Platform::Paths::standard();
    // One clock and one sleeper are shared by the HTTP client and the rest of the kit.
    auto clock = std::make_shared<Support::SystemClock>();
    auto sleeper = std::make_shared<Support::SystemSleeper>();
    Services services;
    services.http = std::make_shared<Platform::NetworkHttp>(clock, sleeper);
    services.clock = clock;
    services.sleeper = sleeper;
    services.applicationSupport = paths.applicationSupport();
    services.standardDefaults = Platform::SettingsSuites(paths).standard();
    services.app = AppInfo::current();
    services.device = EventRules::DeviceFields::current();
    services.resolveEnvironment = [] { return resolveAnalyticsEnvironment(); };
    services.lifecycle = std::make_shared<ApplicationStateLifecycle>();
    return services;
}

std::shared_ptr<Daroduv> Daroduv::configure(const QString& apiKey, const std::optional<QString>& appUserID,
                                            const QUrl& baseURL, DaroduvLogLevel logLevel)
{
    Configuration configuration;
    configuration.apiKey = apiKey;
    configuration.appUserID = appUserID;
    configuration.baseURL = baseURL;
    configuration.logLevel = logLevel;
    return configure(std::move(configuration));
}

std::shared_ptr<Daroduv> Daroduv::configure(Configuration configuration)
{
    requireMainThread("configure");
    // A second configure only returns the existing facade, so the standard services are not built
    // for it.
    if (sharedFacade())
        return configure(std::move(configuration), Services{});
    return configure(std::move(configuration), Services::standard());
}

std::shared_ptr<Daroduv> Daroduv::configure(Configuration configuration, Services services)
{
    requireMainThread("configure");
    if (auto existing = sharedFacade()) {
        // The second call's configuration, log level included, is discarded.
        daroduvLog(DaroduvLogLevel::warn, QStringLiteral("Daroduv.configure called twice; ignoring the second call"));
        return existing;
    }
    setMinimumLogLevel(configuration.logLevel);
    auto facade = make(std::move(configuration), std::move(services));
    sharedFacade() = facade;
    // Stored before start(), so code run from start already sees the facade as configured.
    facade->start();
    return facade;
}

Daroduv& Daroduv::shared()
{
    const auto& facade = sharedFacade();
    // Using the facade before configure ends the process.
    if (!facade)
        qFatal("Daroduv.configure(apiKey:) must be called before using Daroduv.shared");
    return *facade;
}

std::shared_ptr<Daroduv> Daroduv::sharedIfConfigured()
{
    return sharedFacade();
}

bool Daroduv::isConfigured()
{
    return sharedFacade() != nullptr;
}

QString Daroduv::makeAnonymousID()
{
    // The ID is the anonymous prefix followed by a lowercase UUID without braces.
    return anonymousPrefix + QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

std::shared_ptr<Daroduv> Daroduv::make(Configuration configuration, Services services)
{
    std::shared_ptr<Daroduv> facade(new Daroduv(std::move(configuration), std::move(services)));
    // Analytics is wired after construction because weak_from_this() yields nothing until a
    // shared_ptr owns the object.
    facade->buildAnalytics();
    return facade;
}

Daroduv::Daroduv(Configuration configuration, Services services)
    : m_configuration(std::move(configuration)), m_services(std::move(services)),
      m_api(std::make_shared<DaroduvAPI>(m_configuration.baseURL, m_configuration.apiKey, m_services.http,
                                         m_services.app, m_services.clock, m_services.sleeper)),
      m_storage(m_configuration.userDefaults ? m_configuration.userDefaults : m_services.standardDefaults,
                DaroduvStorage::prefixFor(m_configuration.apiKey))
{
    const QString appUserIDKey = QStringLiteral("appUserID");
    const QString anonymousIDKey = QStringLiteral("anonymousID");
    QString resolved;
    // The ID comes, in order, from a non-empty configured ID, the stored app user ID, the stored
    // anonymous ID, or a new anonymous one that is saved. An empty configured ID with u1 stored
    // resolves to u1.
    if (m_configuration.appUserID && !m_configuration.appUserID->isEmpty())
        resolved = *m_configuration.appUserID;
    else if (const auto stored = m_storage.text(appUserIDKey))
        resolved = *stored;
    else if (const auto anonymous = m_storage.text(anonymousIDKey))
        resolved = *anonymous;
    else {
        resolved = makeAnonymousID();
        m_storage.setText(anonymousIDKey, resolved);
    }
    m_appUserIDBox.set(resolved);
    // Written back each time, so the stored app user ID matches the resolved one.
    m_storage.setText(appUserIDKey, resolved);

    const auto stored = m_storage.get<RemoteConfig>(QStringLiteral("remoteConfig"),
                                                    [](const QJsonValue& json) { return RemoteConfig::decode(json); });
    // A stored config fills both the values and the latest box before any fetch.
    if (stored) {
        m_remoteConfigValues = *stored;
        m_latestConfigBox.set(*stored);
    }
}

Daroduv::~Daroduv() = default;

void Daroduv::buildAnalytics()
{
    // With analytics off, m_analytics stays null, and every analytics path below checks for it.
    if (m_configuration.analytics == Analytics::off)
        return;
    auto store = std::make_shared<EventStore>(m_configuration.apiKey, m_services.applicationSupport);
    auto api = m_api;
    auto reporter = std::make_shared<EventReporter>(
        store, [api](QString appUserID, QJsonObject body) { return api->postEvents(std::move(appUserID), std::move(body)); },
        [](const std::exception_ptr& error) {
            try {
                std::rethrow_exception(error);
            } catch (const DaroduvError& failure) {
                // A refusal is for good, except a time-out (408) or throttling (429), which pass like 5xx.
                const int status = failure.status();
                // For example 401 returns true, while 408, 429, 503 or any error that is not a
                // DaroduvError returns false.
                return failure.kind() == DaroduvError::Kind::server && status >= 400 && status <= 499
                    && status != 408 && status != 429;
            } catch (...) {
                return false;
            }
        },
        m_services.clock, m_services.sleeper);

    // The facade owns the recorder, which holds this context function, so the facade is captured
    // weakly to avoid a cycle; once it is gone the user ID is empty.
    std::weak_ptr<Daroduv> weak = weak_from_this();
    AnalyticsRecorder::Setup setup{
        m_storage,
        reporter,
        [weak] {
            const auto facade = weak.lock();
            return AnalyticsRecorder::Context{facade ? facade->appUserID() : QString()};
        },
        m_services.device,
        m_services.clock,
        m_services.resolveEnvironment,
        m_services.app.shortVersion,
        m_services.timeZone,
    };
    m_analytics = std::make_shared<AnalyticsRecorder>(std::move(setup));
    std::weak_ptr<AnalyticsRecorder> weakRecorder = m_analytics;
    // The recorder owns the reporter through its setup, so the builder holds the recorder weakly
    // and gives an empty body once it is gone.
    reporter->setBodyBuilder([weakRecorder](const QList<DaroduvEvent>& batch, const QString& batchId) {
        const auto recorder = weakRecorder.lock();
        return recorder ? recorder->buildBody(batch, batchId) : QJsonObject();
    });
}

void Daroduv::start()
{
    std::weak_ptr<Daroduv> weak = weak_from_this();
    if (m_configuration.startPolicy == StartPolicy::onDemand) {
        daroduvLog(DaroduvLogLevel::info, QStringLiteral("startPolicy is onDemand: nothing is fetched until the app asks"));
        // The last run's events are read all the same, so that no save replaces them; nothing is scheduled.
        if (m_analytics)
            Support::spawn(m_analytics->reporter()->load(false));
        return;
    }
    if (m_configuration.screenTracking == ScreenTracking::automatic && m_analytics) {
        // Installed only when analytics is on; the callback re-checks the facade because it may
        // outlive it.
        installAutomaticScreenTracking([weak](const QString& name) {
            requireMainThread("screen callback");
            const auto facade = weak.lock();
            if (facade && facade->m_analytics)
                facade->m_analytics->recordScreen(name);
        });
    }
    // Posted to the event loop, so analytics and the first config fetch begin after configure()
    // returns.
    onMainThread([weak] { Support::spawn(startTask(weak)); });

    if (const auto& lifecycle = m_services.lifecycle) {
        // Connections use this as context, so they are dropped with the facade. The two foreground
        // handlers run in connection order, so the config fetch is spawned first.
        connect(lifecycle.get(), &AppLifecycle::willEnterForeground, this, [weak] {
            if (auto facade = weak.lock())
                Support::spawn(facade->fetchRemoteConfig(false));
        });
        connect(lifecycle.get(), &AppLifecycle::willEnterForeground, this, [weak] {
            const auto facade = weak.lock();
            if (facade && facade->m_analytics)
                facade->m_analytics->handleForeground();
        });
        connect(lifecycle.get(), &AppLifecycle::didEnterBackground, this, [weak] {
            const auto facade = weak.lock();
            if (facade && facade->m_analytics)
                Support::spawn(facade->m_analytics->handleBackground());
        });
    }
}

Support::Task<void> Daroduv::startTask(std::weak_ptr<Daroduv> weak)
{
    auto facade = weak.lock();
    if (!facade)
        co_return;
    // The recorder finishes starting, launch events included, before the first config fetch.
    if (facade->m_analytics)
        co_await facade->m_analytics->start();
    co_await facade->fetchRemoteConfig(false);
}

// MARK: identity

Support::Task<void> Daroduv::logIn(QString newID)
{
    auto self = shared_from_this();
    const QString trimmed = Support::Text::trimmedWhitespaceAndNewlines(newID);
    // An empty or blank ID is refused before anything is flushed or changed.
    if (trimmed.isEmpty())
        throw DaroduvError::invalidResponse();
    if (m_analytics)
        co_await m_analytics->reporter()->flush(FlushReason::identityChange);
    const QString current = appUserID();
    // Only an anonymous current ID is aliased to the new one; logging in from a named ID just
    // switches.
    if (isAnonymousID(current))
        co_await m_api->alias(current, trimmed);
    m_appUserIDBox.set(trimmed);
    m_storage.setText(QStringLiteral("appUserID"), trimmed);
    co_await fetchRemoteConfig(true);
}

Support::Task<void> Daroduv::logOut()
{
    auto self = shared_from_this();
    if (m_analytics)
        co_await m_analytics->reporter()->flush(FlushReason::identityChange);
    const QString anonymous = makeAnonymousID();
    m_storage.setText(QStringLiteral("anonymousID"), anonymous);
    m_appUserIDBox.set(anonymous);
    m_storage.setText(QStringLiteral("appUserID"), anonymous);
    // The old user's config is removed from storage and from both published values before
    // refetching, so it is not shown for the new anonymous ID meanwhile.
    m_storage.remove(QStringLiteral("remoteConfig"));
    m_latestConfigBox.set(RemoteConfig::empty());
    setPublishedConfig(RemoteConfig::empty());
    co_await fetchRemoteConfig(true);
}

// MARK: analytics

void Daroduv::track(const QString& name, const std::optional<QVariantMap>& properties)
{
    // Callable from any thread; the captured self keeps the facade alive until the queued call
    // runs.
    onMainThread([self = shared_from_this(), name, properties] {
        if (self->m_analytics)
            self->m_analytics->track(name, properties);
    });
}

void Daroduv::screen(const QString& name)
{
    onMainThread([self = shared_from_this(), name] {
        if (self->m_analytics)
            self->m_analytics->recordScreen(name);
    });
}

Support::Task<void> Daroduv::flushEvents()
{
    auto self = shared_from_this();
    // Without analytics there is nothing to flush.
    if (m_analytics)
        co_await m_analytics->reporter()->flush(FlushReason::manual);
}

} // namespace DaroduvKitCore
