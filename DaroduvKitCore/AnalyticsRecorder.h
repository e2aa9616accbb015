#pragma once

#include "DaroduvKitCore/AnalyticsEnvironment.h"
#include "DaroduvKitCore/DaroduvStorage.h"
#include "DaroduvKitCore/EventReporter.h"
#include "DaroduvKitCore/EventRules.h"
#include "Support/Async/Clock.h"

#include <QTimeZone>
#include <QVariantMap>
#include <functional>
#include <memory>

namespace DaroduvKitCore {

// Turns what happens in the app into events: the kit's own (first open, update, app open, sessions, screens,
// dropped events) and the app's. Keeps the session across launches through the storage, and builds the body of
// each uploaded batch. Main thread only.
class AnalyticsRecorder : public std::enable_shared_from_this<AnalyticsRecorder> {
public:
    struct Context {
        QString appUserID;
        bool operator==(const Context&) const = default;
    };
    enum class SessionReason { launch, foreground };

    static constexpr double sessionResumeSeconds = 1800;
    static constexpr double screenFoldSeconds = 1;

    struct Setup {
        DaroduvStorage storage;
        std::shared_ptr<EventReporter> reporter;
        std::function<Context()> context;
        EventRules::DeviceFields device;
        std::shared_ptr<Support::Clock> clock;
        std::function<Support::Task<AnalyticsEnvironment>()> resolveEnvironment;
        // The app's version ("CFBundleShortVersionString"), empty when unknown.
        QString appVersion;
        QTimeZone timeZone = QTimeZone::systemTimeZone();
    };

    explicit AnalyticsRecorder(Setup setup);

    Support::Task<void> start();
    void track(const QString& name, const std::optional<QVariantMap>& properties);
    void recordScreen(const QString& name);
    void handleForeground();
    Support::Task<void> handleBackground();

    DaroduvEvent makeEvent(const QString& name, Support::Date at, const QMap<QString, PropValue>& props);
    void markActivity();
    // Sets the event's first-of-the-day mark from the stored day table under `dayKey`.
    void markFirstToday(DaroduvEvent& event, const QString& dayKey);
    QJsonObject buildBody(const QList<DaroduvEvent>& events, const QString& batchId) const;

    Support::Date now() const { return m_setup.clock->now(); }
    std::shared_ptr<EventReporter> reporter() const { return m_setup.reporter; }
    std::optional<QString> sessionID() const { return m_sessionID; }
    std::optional<QString> environment() const { return m_environment; }

private:
    void beginSession(SessionReason reason);
    void endStoredSession(std::optional<Support::Date> lastActivity);
    void reportDropped();
    void emitEvent(const QString& name, const QMap<QString, PropValue>& props, bool marksActivity);

    Setup m_setup;
    std::optional<QString> m_environment;
    std::optional<QString> m_sessionID;
    qint64 m_sessionSeq = 0;
    std::optional<Support::Date> m_sessionStartedAt;
    std::optional<QString> m_currentScreen;
    std::optional<QString> m_previousScreen;
    std::optional<Support::Date> m_currentScreenAt;
    bool m_started = false;
    bool m_openingSession = false;
    bool m_hasBeenBackgrounded = false;
};

} // namespace DaroduvKitCore
