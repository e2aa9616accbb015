#pragma once

#include <functional>

namespace TestKit {

// Work a test leaves waiting on a gate it never opened or on virtual time it never advanced stays suspended,
// and keeps what it holds alive, until the process ends. The test main ends such work after every test.

// Remembers how to end one wait if the test never answers it (gates call this).
void rememberLeftover(std::function<void()> cancel);

// Ends every remembered wait and every pending virtual sleep with cancellation, round after round, until
// nothing is left waiting.
void endLeftoverWork();

} // namespace TestKit
