/*
 * Converts main tabs to and from the integers of the remote configuration.
 */
#include "Domain/App/AppConfig.h"

namespace Domain {

int rawValue(AppTab tab)
{
    return static_cast<int>(tab);
}

std::optional<AppTab> appTab(qint64 rawValue)
{
    // Only 0 to 4, the enum's values, map to a tab, so 5 or -1 give none.
    if (rawValue < 0 || rawValue > 4)
        return std::nullopt;
    return static_cast<AppTab>(rawValue);
}

const QList<AppTab>& allAppTabs()
{
    static const QList<AppTab> tabs{AppTab::feed, AppTab::inbox, AppTab::create, AppTab::profile,
                                    AppTab::notifications};
    return tabs;
}

} // namespace Domain
