/*
 * Maps the build's environment setting to the name uploaded events carry, returned as an
 * already-finished task.
 */
#include "DaroduvKitCore/AnalyticsEnvironment.h"

#ifndef DADUZED_KIT_ENVIRONMENT
#define DADUZED_KIT_ENVIRONMENT "Production"
#endif

namespace DaroduvKitCore {

AnalyticsEnvironment analyticsEnvironment(const QString& buildSetting)
{
    // Only these two names pass through; any other, a misspelling included, becomes Production,
    // and both cases are final.
    if (buildSetting == u"Sandbox" || buildSetting == u"Xcode")
        return AnalyticsEnvironment{buildSetting, true};
    return AnalyticsEnvironment{QStringLiteral("Production"), true};
}

Support::Task<AnalyticsEnvironment> resolveAnalyticsEnvironment()
{
    co_return analyticsEnvironment(QStringLiteral(DADUZED_KIT_ENVIRONMENT));
}

} // namespace DaroduvKitCore
