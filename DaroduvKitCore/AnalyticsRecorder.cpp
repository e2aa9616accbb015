/*
 * Records the kit's lifecycle events and the app's own events, hands each to the reporter's queue,
 * and builds the JSON body of each batch. Session state lives both in members and in the storage.
 * makeEvent opens a session when none is current, beginSession resumes a stored one or ends it and
 * starts another, and markActivity stamps the time idleness is measured from. start() sets the
 * environment, loads the reporter and emits the launch events. handleBackground and
 * handleForeground then mark the app's leaving and return.
 */
#include "DaroduvKitCore/AnalyticsRecorder.h"

#include "DaroduvKitCore/DaroduvLog.h"

#include <QJsonArray>
#include <cmath>

namespace DaroduvKitCore {

namespace {

// Storage keys under which the session and the last run's version persist across launches.
const QString sessionIDKey = QStringLiteral("sessionID");
const QString sessionSeqKey = QStringLiteral("sessionSeq");
const QString sessionStartedAtKey = QStringLiteral("sessionStartedAt");
const QString sessionLastActivityAtKey = QStringLiteral("sessionLastActivityAt");
const QString lastRunVersionKey = QStringLiteral("lastRunVersion");

QString quotedForLog(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

AnalyticsRecorder::AnalyticsRecorder(Setup setup) : m_setup(std::move(setup)) {}

void AnalyticsRecorder::markActivity()
{
    // beginSession measures idleness from this stamp, so every activity-marking event and each
    // move to the background pushes the session's end forward.
    m_setup.storage.setDate(sessionLastActivityAtKey, now());
}

void AnalyticsRecorder::markFirstToday(DaroduvEvent& event, const QString& dayKey)
{
    const EventRules::SeenMark mark
        = EventRules::markSeen(dayKey, event.at, m_setup.timeZone, m_setup.storage.eventDays());
    m_setup.storage.setEventDays(mark.days);
    event.firstToday = mark.firstToday;
}

DaroduvEvent AnalyticsRecorder::makeEvent(const QString& name, Support::Date at, const QMap<QString, PropValue>& props)
{
    // An event can arrive before start() or while no session is current; a launch session is
    // opened for it first.
    if (!m_sessionID)
        beginSession(SessionReason::launch);
    m_sessionSeq += 1;
    // The sequence is written through on every event, so a resumed session continues numbering
    // where the last process stopped.
    m_setup.storage.setInteger(sessionSeqKey, m_sessionSeq);
    DaroduvEvent event;
    event.id = EventRules::makeID(at);
    event.name = name;
    event.at = at;
    event.sessionId = m_sessionID;
    event.sessionSeq = m_sessionSeq;
    event.screen = m_currentScreen;
    event.props = props;
    event.appUserID = m_setup.context ? m_setup.context().appUserID : QString();
    return event;
}

void AnalyticsRecorder::emitEvent(const QString& name, const QMap<QString, PropValue>& props, bool marksActivity)
{
    DaroduvEvent event = makeEvent(name, now(), props);
    // The event's own name is its day key, so firstToday is tracked separately for each name.
    markFirstToday(event, name);
    m_setup.reporter->enqueue(std::move(event));
    if (marksActivity)
        markActivity();
}

Support::Task<void> AnalyticsRecorder::start()
{
    // Only the first call does anything; self keeps the recorder alive across the awaits below.
    if (m_started)
        co_return;
    m_started = true;
    auto self = shared_from_this();
    if (m_setup.resolveEnvironment) {
        const AnalyticsEnvironment resolved = co_await m_setup.resolveEnvironment();
        // A non-final resolution only fills an empty environment; a final one replaces whatever is
        // there.
        if (resolved.isFinal || !m_environment)
            m_environment = resolved.name;
    }
    co_await m_setup.reporter->load();

    const QString current = m_setup.appVersion;
    const std::optional<QString> stored = m_setup.storage.text(lastRunVersionKey);
    // No stored version means a first run. A changed, non-empty current version is an update:
    // stored 1.2 and current 1.3 give to 1.3 and from 1.2, while an empty stored version sends
    // only to. An empty current version sends nothing but still overwrites the stored one.
    if (!stored) {
        emitEvent(QStringLiteral("$first_open"), {}, true);
    } else if (!current.isEmpty() && *stored != current) {
        QVariantMap change{{QStringLiteral("to"), current}};
        if (!stored->isEmpty())
            change.insert(QStringLiteral("from"), *stored);
        emitEvent(QStringLiteral("$app_update"), EventRules::properties(change), true);
    }
    m_setup.storage.setText(lastRunVersionKey, current);
    // If the first-open or update event already opened a session, its activity was just stamped,
    // so this call resumes that session rather than starting another.
    beginSession(SessionReason::launch);
    emitEvent(QStringLiteral("$app_open"), {}, true);
    reportDropped();
}

void AnalyticsRecorder::beginSession(SessionReason reason)
{
    // endStoredSession calls makeEvent, which calls back here when no session is current; the flag
    // turns that nested call into a no-op.
    if (m_openingSession)
        return;
    m_openingSession = true;
    const Support::Date opening = now();
    const std::optional<Support::Date> lastActivity = m_setup.storage.sessionLastActivityAt();
    const std::optional<QString> storedSession = m_setup.storage.text(sessionIDKey);
    if (lastActivity && storedSession) {
        const double idle = opening.secondsSince(*lastActivity);
        // Resumes only for idleness in [0, sessionResumeSeconds). 1200 s idle resumes, 2400 s ends
        // the old session, and a negative gap from a clock set back also starts a new one.
        if (idle >= 0 && idle < sessionResumeSeconds) {
            m_sessionID = storedSession;
            m_sessionSeq = m_setup.storage.integer(sessionSeqKey);
            m_sessionStartedAt = m_setup.storage.sessionStartedAt();
            markActivity();
            m_openingSession = false;
            return;
        }
    }
    endStoredSession(lastActivity);

    // The new ID, the zeroed sequence and the start time are stored before $session_start is
    // emitted, which makes that event number 1.
    m_sessionID = EventRules::makeID(opening);
    m_sessionSeq = 0;
    m_sessionStartedAt = opening;
    m_setup.storage.setText(sessionIDKey, *m_sessionID);
    m_setup.storage.setInteger(sessionSeqKey, 0);
    m_setup.storage.setDate(sessionStartedAtKey, opening);
    markActivity();
    emitEvent(QStringLiteral("$session_start"),
              EventRules::properties(QVariantMap{
                  {QStringLiteral("reason"),
                   reason == SessionReason::launch ? QStringLiteral("launch") : QStringLiteral("foreground")}}),
              true);
    m_openingSession = false;
}

void AnalyticsRecorder::endStoredSession(std::optional<Support::Date> lastActivity)
{
    const std::optional<QString> storedSession = m_setup.storage.text(sessionIDKey);
    const std::optional<Support::Date> startedAt = m_setup.storage.sessionStartedAt();
    if (storedSession && startedAt && lastActivity) {
        // The stored sequence is read before makeEvent, which overwrites the stored counter. The
        // end event keeps the old session's ID and sequence and is dated at its last activity.
        const qint64 storedSeq = m_setup.storage.integer(sessionSeqKey);
        DaroduvEvent end = makeEvent(QStringLiteral("$session_end"), *lastActivity, {});
        end.sessionId = storedSession;
        end.sessionSeq = storedSeq;
        // Duration runs from the stored start to the last activity, never negative and capped
        // below the qint64 limit. A start 330 s before the last activity gives 330000 ms.
        const double seconds = std::max(0.0, lastActivity->secondsSince(*startedAt));
        end.durationMs = static_cast<qint64>(std::min(seconds * 1000.0, 9.2e18));
        m_setup.reporter->enqueue(std::move(end));
    }
    // The stored ID is cleared even when no end event could be built, so the same session is not
    // ended twice.
    m_setup.storage.remove(sessionIDKey);
}

void AnalyticsRecorder::reportDropped()
{
    const qint64 dropped = m_setup.reporter->takeDroppedSinceLastReport();
    // Nothing is emitted unless at least one event was dropped.
    if (dropped < 1)
        return;
    emitEvent(QStringLiteral("$events_dropped"),
              EventRules::properties(QVariantMap{{QStringLiteral("count"), dropped}}), true);
}

void AnalyticsRecorder::handleForeground()
{
    // Only a return after a recorded background counts; an activation without one does nothing.
    if (!m_hasBeenBackgrounded)
        return;
    m_hasBeenBackgrounded = false;
    beginSession(SessionReason::foreground);
    emitEvent(QStringLiteral("$app_open"), {}, true);
    reportDropped();
}

Support::Task<void> AnalyticsRecorder::handleBackground()
{
    auto self = shared_from_this();
    m_hasBeenBackgrounded = true;
    // Stamping activity here means a return within sessionResumeSeconds resumes the same session.
    markActivity();
    co_await m_setup.reporter->flush(FlushReason::background);
}

void AnalyticsRecorder::recordScreen(const QString& rawName)
{
    const auto name = EventRules::screenName(rawName);
    if (!name) {
        daroduvLog(DaroduvLogLevel::warn,
                   QStringLiteral("screen ") + quotedForLog(rawName) + QStringLiteral(" is empty, over ")
                       + QString::number(EventRules::maximumScreenNameLength)
                       + QStringLiteral(" characters or has characters the server refuses — not counted"));
        return;
    }
    if (name == m_currentScreen)
        return;
    const Support::Date t = now();
    // A switch within screenFoldSeconds between names where one starts with the other is folded.
    // Settings then SettingsDetail 0.4 s later keeps Settings current and emits nothing, and
    // Settings' time is not renewed.
    if (m_currentScreen && m_currentScreenAt && t.secondsSince(*m_currentScreenAt) < screenFoldSeconds
        && (name->startsWith(*m_currentScreen) || m_currentScreen->startsWith(*name))) {
        daroduvLog(DaroduvLogLevel::debug,
                   QStringLiteral("screen ") + quotedForLog(*name) + QStringLiteral(" folded into ") + quotedForLog(*m_currentScreen));
        return;
    }
    m_previousScreen = m_currentScreen;
    m_currentScreen = name;
    m_currentScreenAt = t;
    // Screen views are enqueued directly, with a day key under a screen: prefix, and unlike
    // emitEvent they do not stamp activity.
    DaroduvEvent event = makeEvent(QStringLiteral("$screen_view"), t, {});
    event.screen = name;
    event.previousScreen = m_previousScreen;
    markFirstToday(event, QStringLiteral("screen:") + *name);
    m_setup.reporter->enqueue(std::move(event));
}

void AnalyticsRecorder::track(const QString& rawName, const std::optional<QVariantMap>& properties)
{
    // Names starting with $ are reserved for the kit's own events and are refused before any other
    // check.
    if (rawName.startsWith(QLatin1Char('$'))) {
        daroduvLog(DaroduvLogLevel::warn, QStringLiteral("track(") + quotedForLog(rawName)
                                              + QStringLiteral("): names starting with $ belong to the SDK — not sent"));
        return;
    }
    const auto name = EventRules::eventName(rawName);
    if (!name) {
        daroduvLog(DaroduvLogLevel::warn,
                   QStringLiteral("track(") + quotedForLog(rawName) + QStringLiteral("): a name must be 1–")
                       + QString::number(EventRules::maximumNameLength)
                       + QStringLiteral(" characters of a-z, 0-9 and _ , starting with a letter — not sent"));
        return;
    }
    emitEvent(*name, EventRules::properties(properties), true);
}

QJsonObject AnalyticsRecorder::buildBody(const QList<DaroduvEvent>& events, const QString& batchId) const
{
    // Until the environment resolves, batches name Production.
    const QString environment = m_environment.value_or(QStringLiteral("Production"));
    QJsonArray wire;
    for (const DaroduvEvent& event : events)
        wire.append(EventRules::wireEvent(event, environment));
    QJsonObject body{
        {QStringLiteral("batchId"), batchId},
        {QStringLiteral("sentAt"), static_cast<qint64>(std::llround(millisecondsSince1970(now())))},
        {QStringLiteral("installId"), m_setup.storage.installID()},
        {QStringLiteral("events"), wire},
    };
    const QJsonObject device = m_setup.device.dictionary();
    // The device object is left out entirely when it has no fields.
    if (!device.isEmpty())
        body.insert(QStringLiteral("device"), device);
    return body;
}

} // namespace DaroduvKitCore
