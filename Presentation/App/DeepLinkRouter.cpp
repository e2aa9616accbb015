/*
 * Records each opened link as both pending and latest and counts it, then hands the pending link
 * to the tab that asks with the link's own tab.
 */
#include "Presentation/App/DeepLinkRouter.h"

#include "Support/Observation.h"

namespace Presentation {

using Support::Observation::assign;
using Support::Observation::mutate;

DeepLinkRouter::DeepLinkRouter(QObject* parent) : QObject(parent) {}

void DeepLinkRouter::open(const Domain::DeepLink& link)
{
    assign(this, m_pending, std::optional<Domain::DeepLink>(link), &DeepLinkRouter::pendingChanged);
    assign(this, m_latest, std::optional<Domain::DeepLink>(link), &DeepLinkRouter::latestChanged);
    mutate(this, m_version, [](qint64& version) { ++version; }, &DeepLinkRouter::versionChanged);
}

std::optional<Domain::DeepLink> DeepLinkRouter::take(Domain::AppTab tab)
{
    // A tab other than the link's leaves it pending for its own tab to take.
    if (!m_pending || m_pending->tab() != tab)
        return std::nullopt;
    std::optional<Domain::DeepLink> link = m_pending;
    assign(this, m_pending, std::optional<Domain::DeepLink>(), &DeepLinkRouter::pendingChanged);
    return link;
}

} // namespace Presentation
