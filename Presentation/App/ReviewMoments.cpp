/*
 * Each moment goes to the policy; only a moment it accepts raises `asks` by one and emits
 * `asksChanged`.
 */
#include "Presentation/App/ReviewMoments.h"

#include "Support/Observation.h"

namespace Presentation {

ReviewMoments::ReviewMoments(std::shared_ptr<Domain::ReviewPromptPolicy> policy, QObject* parent)
    : QObject(parent), m_policy(std::move(policy))
{
}

void ReviewMoments::record(Domain::ReviewMoment moment)
{
    if (m_policy->recordMoment(moment))
        Support::Observation::mutate(this, m_asks, [](qint64& asks) { ++asks; }, &ReviewMoments::asksChanged);
}

} // namespace Presentation
