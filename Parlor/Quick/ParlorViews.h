#pragma once

#include "Support/Async/Clock.h"

#include <memory>

class QQmlEngine;

namespace Parlor {

// What Parlor's views read from their engine.
struct ViewEnvironment {
    // The template grid's debounce waits on it; none: the system's monotonic clock.
    std::shared_ptr<Support::Sleeper> sleeper;
};

// Makes the Parlor QML module (`import Parlor`) available to `engine` and sets its environment. The engine
// must have the DesignSystem module installed too. Calling it again replaces the environment.
void installViews(QQmlEngine& engine, ViewEnvironment environment = {});

// The engine's sleeper (the system's when none was set). `engine` may be null.
std::shared_ptr<Support::Sleeper> viewSleeper(QQmlEngine* engine);

} // namespace Parlor
