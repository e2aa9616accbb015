#pragma once

#include "Support/Errors.h"

#include <memory>

namespace Presentation {

// Ends a view model's job that resumed after its view model went away: there is nobody left to update.
// A cancellation, so the job's own failure handling never shows it.
struct ViewModelGone : Support::CancellationError {};

inline void throwIfViewModelGone(const std::shared_ptr<bool>& alive)
{
    if (!*alive)
        throw ViewModelGone();
}

} // namespace Presentation
