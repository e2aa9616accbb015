#pragma once

#include "Support/Async/Task.h"

#include <QString>

namespace DaroduvKitCore {

// The environment every uploaded event names: "Production", "Sandbox" or "Xcode".
struct AnalyticsEnvironment {
    QString name;
    // True when the name is known for certain rather than guessed.
    bool isFinal = false;
    bool operator==(const AnalyticsEnvironment&) const = default;
};

// The environment is a setting of the app's build (DADUZED_KIT_ENVIRONMENT, "Production" unless the build says
// otherwise), never guessed from the machine; an unknown name counts as "Production". Final, since the build
// says it.
AnalyticsEnvironment analyticsEnvironment(const QString& buildSetting);
Support::Task<AnalyticsEnvironment> resolveAnalyticsEnvironment();

} // namespace DaroduvKitCore
