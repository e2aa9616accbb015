#pragma once

#include "DaroduvKitCore/AnalyticsEnvironment.h"
#include "DaroduvKitCore/AnalyticsRecorder.h"
#include "DaroduvKitCore/AppLifecycle.h"
#include "DaroduvKitCore/DaroduvAPI.h"
#include "DaroduvKitCore/DaroduvLog.h"
#include "DaroduvKitCore/DaroduvStorage.h"
#include "DaroduvKitCore/Locked.h"
#include "DaroduvKitCore/RemoteConfig.h"
#include "Platform/Http.h"
#include "Platform/Paths.h"
#include "Platform/Settings.h"
#include "Support/Async/Clock.h"
#include "Support/Async/SharedTask.h"

#include <QObject>
#include <QTimeZone>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

namespace DaroduvKitCore {

// The kit's facade: configured once by the app with its API key and the kit server's address; then it keeps
// the app user's identity, fetches remote configuration, records and uploads analytics events, and sends user
// attributes. Main thread, except `appUserID`, `isAnonymous`, `remoteConfig`, `track` and `screen`, which any
// thread may call.
class Daroduv : public QObject, public std::enable_shared_from_this<Daroduv> {
    Q_OBJECT
public:
    enum class StartPolicy { automatic, onDemand };
    enum class Analytics { on, off };
    enum class ScreenTracking { manual, automatic };

    struct Configuration {
        QString apiKey;
        // None or empty: the stored id, else an anonymous one.
        std::optional<QString> appUserID;
        QUrl baseURL;
        DaroduvLogLevel logLevel = DaroduvLogLevel::warn;
        StartPolicy startPolicy = StartPolicy::automatic;
        // None: the program's standard settings suite.
        std::shared_ptr<Platform::Settings> userDefaults;
        Analytics analytics = Analytics::on;
        ScreenTracking screenTracking = ScreenTracking::manual;
    };

    // What the running program gives the kit; tests replace parts of it.
    struct Services {
        std::shared_ptr<Platform::Http> http;
        std::shared_ptr<Support::Clock> clock;
        std::shared_ptr<Support::Sleeper> sleeper;
        // Where the event file's folder goes (Application Support); none keeps no event file.
        std::optional<QString> applicationSupport;
        // Used when the configuration names no suite.
        std::shared_ptr<Platform::Settings> standardDefaults;
        AppInfo app;
        EventRules::DeviceFields device;
        std::function<Support::Task<AnalyticsEnvironment>()> resolveEnvironment;
        std::shared_ptr<AppLifecycle> lifecycle;
        QTimeZone timeZone = QTimeZone::systemTimeZone();

        // The running program's: network, system clock, its folders and settings, bundle information,
        // the build's analytics environment and the application's state.
        static Services standard();
    };

    static inline const char* remoteConfigDidChangeNotification = "DaroduvRemoteConfigDidChange";
    static constexpr double configFreshSeconds = 300;
    static inline const QString anonymousPrefix = QStringLiteral("$VossaAnonymousID:");

    static std::shared_ptr<Daroduv> configure(const QString& apiKey, const std::optional<QString>& appUserID,
                                              const QUrl& baseURL, DaroduvLogLevel logLevel);
    static std::shared_ptr<Daroduv> configure(Configuration configuration);
    static std::shared_ptr<Daroduv> configure(Configuration configuration, Services services);
    // Stops the program when the kit is not configured.
    static Daroduv& shared();
    static std::shared_ptr<Daroduv> sharedIfConfigured();
    static bool isConfigured();
    static void setLogHandler(DaroduvLogHandler handler) { setDaroduvLogHandler(std::move(handler)); }

    // A facade that is not the shared one (configure builds the shared one with this and starts it).
    static std::shared_ptr<Daroduv> make(Configuration configuration, Services services);
    ~Daroduv() override;
    void start();

    const Configuration& configuration() const { return m_configuration; }
    const DaroduvStorage& storage() const { return m_storage; }
    std::shared_ptr<AnalyticsRecorder> analytics() const { return m_analytics; }

    // Identity.
    QString appUserID() const { return m_appUserIDBox.value(); }
    bool isAnonymous() const { return appUserID().startsWith(anonymousPrefix); }
    static bool isAnonymousID(const QString& id) { return id.startsWith(anonymousPrefix); }
    static QString makeAnonymousID();
    // Throws DaroduvError (invalidResponse for a blank id; the alias call's failure).
    Support::Task<void> logIn(QString appUserID);
    Support::Task<void> logOut();

    // Remote configuration.
    RemoteConfig remoteConfig() const { return m_latestConfigBox.value(); }
    RemoteConfig remoteConfigValues() const { return m_remoteConfigValues; }
    // Never fails: a failed fetch gives the configuration held.
    Support::Task<RemoteConfig> fetchRemoteConfig(bool force);

    // Analytics.
    void track(const QString& name, const std::optional<QVariantMap>& properties = std::nullopt);
    void screen(const QString& name);
    Support::Task<void> flushEvents();

    // Attributes and attribution; failures are logged, never thrown.
    Support::Task<void> setAttributes(QMap<QString, std::optional<QString>> attributes);
    Support::Task<void> setEmail(std::optional<QString> email);
    Support::Task<void> setDisplayName(std::optional<QString> name);
    Support::Task<void> setPushToken(std::optional<QString> token);
    using TokenProvider = std::function<QString()>;
    Support::Task<void> sendAppleSearchAdsToken(TokenProvider provider);
    // The platform's attribution token: none exists here, so it always throws "unavailable".
    static QString platformSearchAdsToken();

signals:
    void remoteConfigValuesAboutToChange();
    void remoteConfigValuesChanged();
    // The "DaroduvRemoteConfigDidChange" notice, after the box, the published value and storage changed.
    void remoteConfigDidChange(DaroduvKitCore::Daroduv* sender);

private:
    Daroduv(Configuration configuration, Services services);
    void buildAnalytics();
    void setPublishedConfig(const RemoteConfig& config);
    void recordConfigFetched(const RemoteConfigResponse& reply);

    struct ConfigFetch {
        QString appUserID;
        quint64 serial = 0;
        Support::SharedTask<RemoteConfig> task;
    };
    static Support::Task<RemoteConfig> runConfigFetch(std::weak_ptr<Daroduv> weak, QString appUserID);
    static Support::Task<void> startTask(std::weak_ptr<Daroduv> weak);

    Configuration m_configuration;
    Services m_services;
    std::shared_ptr<DaroduvAPI> m_api;
    DaroduvStorage m_storage;
    Locked<QString> m_appUserIDBox{QString()};
    RemoteConfig m_remoteConfigValues = RemoteConfig::empty();
    Locked<RemoteConfig> m_latestConfigBox{RemoteConfig::empty()};
    Support::Date m_lastConfigFetch = RemoteConfig::distantPast;
    std::optional<ConfigFetch> m_configTask;
    quint64 m_configSerial = 0;
    std::shared_ptr<AnalyticsRecorder> m_analytics;
    bool m_searchAdsInFlight = false;
};

namespace detail {
// Replaces the shared facade; for tests only (the kit has no reset).
void setSharedDaroduvForTesting(std::shared_ptr<Daroduv> facade);
} // namespace detail

} // namespace DaroduvKitCore
