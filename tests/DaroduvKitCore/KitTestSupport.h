/*
 * Helpers shared by the kit tests: a log capture that installs a handler and later undoes it,
 * builders for test events and ID lists, a way to pull the kit error out of a call, and a
 * status-only served answer.
 */
#pragma once

#include "DaroduvKitCore/DaroduvError.h"
#include "DaroduvKitCore/DaroduvEvent.h"
#include "DaroduvKitCore/DaroduvLog.h"
#include "Support/Kit/Gate.h"

#include <QJsonObject>
#include <QList>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <optional>

namespace KitTest {

struct LoggedLine {
    DaroduvKitCore::DaroduvLogLevel level;
    QString message;
};

// Captures the kit's log for one test and restores the level and the default output afterwards.
class CapturedLog {
public:
    explicit CapturedLog(DaroduvKitCore::DaroduvLogLevel level = DaroduvKitCore::DaroduvLogLevel::debug)
        : m_previous(DaroduvKitCore::minimumLogLevel())
    {
        DaroduvKitCore::setMinimumLogLevel(level);
        // The handler holds its own shared pointer to the line list, so the list lives as long as
        // the installed handler does.
        DaroduvKitCore::setDaroduvLogHandler([lines = m_lines](DaroduvKitCore::DaroduvLogLevel lineLevel,
                                                               const QString& message) {
            lines->append({lineLevel, message});
        });
    }
    // Clears the handler before restoring the level, so capture state does not leak into later
    // tests.
    ~CapturedLog()
    {
        DaroduvKitCore::setDaroduvLogHandler(nullptr);
        DaroduvKitCore::setMinimumLogLevel(m_previous);
    }
    const QList<LoggedLine>& lines() const { return *m_lines; }
    bool contains(const QString& text) const
    {
        return std::any_of(m_lines->cbegin(), m_lines->cend(), [&](const LoggedLine& line) { return line.message.contains(text); });
    }
    QString all() const
    {
        QString text;
        for (const LoggedLine& line : *m_lines)
            text += line.message + QLatin1Char('\n');
        return text;
    }

private:
    DaroduvKitCore::DaroduvLogLevel m_previous;
    std::shared_ptr<QList<LoggedLine>> m_lines = std::make_shared<QList<LoggedLine>>();
};

// Events share one fixed name and time and differ only by id and user, which defaults to A.
inline DaroduvKitCore::DaroduvEvent event(const QString& id, const QString& user = QStringLiteral("A"))
{
    DaroduvKitCore::DaroduvEvent made;
    made.id = id;
    made.name = QStringLiteral("tap");
    made.at = Support::Date{700000000.0};
    made.appUserID = user;
    return made;
}

inline QStringList ids(const QList<DaroduvKitCore::DaroduvEvent>& events)
{
    QStringList list;
    for (const auto& made : events)
        list.append(made.id);
    return list;
}

} // namespace KitTest

namespace KitTest {

// The kit error a call throws; fails the test when it throws none.
template<typename Run>
std::optional<DaroduvKitCore::DaroduvError> kitError(Run run)
{
    // Only DaroduvError is caught; any other exception reaches the test.
    try {
        run();
    } catch (const DaroduvKitCore::DaroduvError& error) {
        return error;
    }
    ADD_FAILURE() << "no kit error";
    return std::nullopt;
}

} // namespace KitTest

#include "Support/Kit/LoopbackServer.h"

namespace KitTest {

// Only the status is set; body and headers keep their defaults.
inline TestKit::ServedAnswer statusOnly(int status)
{
    TestKit::ServedAnswer answer;
    answer.status = status;
    return answer;
}

} // namespace KitTest
