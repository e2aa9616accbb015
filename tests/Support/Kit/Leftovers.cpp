#include "Support/Kit/Leftovers.h"

#include "Support/Kit/RunSync.h"
#include "Support/Kit/TestClock.h"

#include <vector>

namespace TestKit {

namespace {

std::vector<std::function<void()>>& leftovers()
{
    static std::vector<std::function<void()>> waits;
    return waits;
}

} // namespace

void rememberLeftover(std::function<void()> cancel)
{
    leftovers().push_back(std::move(cancel));
}

void endLeftoverWork()
{
    // Ending one wait may start another (a failed upload schedules its retry), hence the rounds.
    for (int round = 0; round < 100; ++round) {
        std::vector<std::function<void()>> waits = std::exchange(leftovers(), {});
        for (auto& cancel : waits)
            cancel();
        const bool slept = TestClock::cancelAllSleeps();
        drainEvents();
        if (waits.empty() && !slept && leftovers().empty())
            return;
    }
}

} // namespace TestKit
