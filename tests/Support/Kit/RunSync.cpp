/*
 * Pumps the Qt event loop for the synchronous test helpers: spinUntil waits on a flag up to a
 * real-time limit, and drainEvents flushes posted work for a fixed five rounds.
 */
#include "Support/Kit/RunSync.h"

#include <QTimer>

namespace TestKit {

namespace detail {
void spinUntil(const bool& done, std::chrono::milliseconds limit)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done && elapsed.elapsed() < limit.count())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
}
} // namespace detail

void drainEvents()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

} // namespace TestKit
