/*
 * Starts a polling loop on a fresh cancel source, after cancelling the token handed to any earlier
 * loop.
 */
#include "Presentation/Common/PollingJob.h"

#include "Support/Async/Spawn.h"

namespace Presentation {

bool PollingJob::start(Support::Duration interval, const Loop& loop)
{
    if (interval <= Support::Duration::zero())
        return false;
    m_cancel.cancel();
    m_cancel = Support::CancelSource();
    Support::spawn(loop(interval, m_cancel.token()));
    return true;
}

} // namespace Presentation
