/*
 * Delays the composer's load until its inputs settle. Completion of the QML component and each
 * later change of composer or key cancel the pending wait and start a new task. That task sleeps
 * for delay on the engine's sleeper, then loads unless it was cancelled or the composer is gone.
 * Destruction cancels the last wait.
 */
#include "DebouncedLoad.h"

#include "Parlor/Quick/ParlorViews.h"
#include "Presentation/Creation/MessagesComposerViewModel.h"
#include "Support/Async/Spawn.h"

#include <QQmlEngine>

namespace Parlor {

DebouncedLoad::DebouncedLoad(QObject* parent) : QObject(parent) {}

DebouncedLoad::~DebouncedLoad()
{
    // The pending task ends without loading once this item is gone.
    m_cancel.cancel();
}

QObject* DebouncedLoad::composer() const
{
    return m_composer.data();
}

void DebouncedLoad::setComposer(QObject* composer)
{
    auto* model = qobject_cast<Presentation::MessagesComposerViewModel*>(composer);
    if (model == m_composer)
        return;
    m_composer = model;
    Q_EMIT composerChanged();
    restart();
}

void DebouncedLoad::setKey(const QString& key)
{
    if (key == m_key)
        return;
    m_key = key;
    Q_EMIT keyChanged();
    restart();
}

QString DebouncedLoad::keyFor(const QString& kind, const QString& query)
{
    // "gifs" and "cat" give "gifs|cat".
    return kind + u'|' + query;
}

void DebouncedLoad::componentComplete()
{
    m_complete = true;
    restart();
}

void DebouncedLoad::restart()
{
    // Before componentComplete, QML's first property assignments start no wait, so the initial
    // composer and key lead to a single load.
    if (!m_complete)
        return;
    m_cancel.cancel();
    // Each wait gets its own source, so cancelling the previous one leaves the new token
    // untouched.
    m_cancel = Support::CancelSource();
    if (!m_composer)
        return;
    // The task gets the composer as a QPointer, not this; the pointer turns null if the composer
    // is destroyed during the wait.
    Support::spawn(run(m_composer, viewSleeper(qmlEngine(this)), m_cancel.token()));
}

Support::Task<void> DebouncedLoad::run(QPointer<Presentation::MessagesComposerViewModel> composer,
                                       std::shared_ptr<Support::Sleeper> sleeper, Support::CancelToken token)
{
    try {
        co_await sleeper->sleep(delay, token);
    } catch (...) {
        // A cancelled wait: the check below ends the task.
    }
    if (token.isCancelled() || !composer)
        co_return;
    co_await composer->load();
}

} // namespace Parlor
