#pragma once

#include <QMap>
#include <QString>
#include <optional>

namespace Domain {

struct AnalyticsEvent {
    QString name;
    QMap<QString, QString> parameters;

    static AnalyticsEvent temporaryAccountCreated() { return {QStringLiteral("temporary_account_created"), {}}; }

    bool operator==(const AnalyticsEvent&) const = default;
};

// The product analytics sink; the containing app supplies it. Synchronous, never fails.
class AnalyticsTracking {
public:
    virtual ~AnalyticsTracking() = default;
    // Which account uses the app; none when the session has no account.
    virtual void identify(std::optional<QString> accountId) = 0;
    virtual void log(AnalyticsEvent event) = 0;
};

} // namespace Domain
