/*
 * Tells whether a stored exception is a CancellationError by rethrowing and catching it. A null
 * pointer counts as no cancellation.
 */
#include "Support/Errors.h"

namespace Support {

bool isCancellation(const std::exception_ptr& error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const CancellationError&) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace Support
