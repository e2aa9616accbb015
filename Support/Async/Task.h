#pragma once

#include <qcoro/qcorotask.h>

namespace Support {

// Every input/output operation returns a Task. It starts at once and runs on the Qt event loop.
template<typename T = void>
using Task = QCoro::Task<T>;

} // namespace Support
