/*
 * Logs how a detached job failed: a cancellation stays silent, a standard exception is logged with
 * its text, and anything else gets a generic warning.
 */
#include "Support/Async/Spawn.h"

namespace Support::detail {

void reportSpawnFailure(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const CancellationError&) {
    } catch (const std::exception& e) {
        qCWarning(lcDaduzed) << "detached job failed:" << e.what();
    } catch (...) {
        qCWarning(lcDaduzed) << "detached job failed with an unknown exception";
    }
}

} // namespace Support::detail
