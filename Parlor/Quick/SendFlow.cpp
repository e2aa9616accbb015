/*
 * Connects a QML send action to the composer. start launches a detached render task, and when the
 * task gets a file URL it calls the JavaScript callback with it.
 */
#include "SendFlow.h"

#include "Presentation/Creation/MessagesComposerViewModel.h"
#include "Support/Async/Spawn.h"
#include "Support/Logging.h"

#include <QQmlEngine>

namespace Parlor {

SendFlow::SendFlow(QObject* parent) : QObject(parent) {}

QObject* SendFlow::composer() const
{
    return m_composer.data();
}

void SendFlow::setComposer(QObject* composer)
{
    // Anything that is not a composer view model is stored as null, which makes start do nothing.
    auto* model = qobject_cast<Presentation::MessagesComposerViewModel*>(composer);
    if (model == m_composer)
        return;
    m_composer = model;
    Q_EMIT composerChanged();
}

void SendFlow::start(const QJSValue& send)
{
    if (!m_composer)
        return;
    // The engine is passed as a guarded pointer so the task can skip the call if the engine is
    // gone after the render.
    Support::spawn(run(m_composer, QPointer<QQmlEngine>(qmlEngine(this)), send));
}

Support::Task<void> SendFlow::run(QPointer<Presentation::MessagesComposerViewModel> composer,
                                  QPointer<QQmlEngine> engine, QJSValue send)
{
    const std::optional<QUrl> file = co_await composer->render();
    if (!file || !engine || !send.isCallable())
        co_return;
    const QJSValue result = send.call({engine->toScriptValue(*file)});
    // An error thrown by the callback is only logged.
    if (result.isError())
        qCWarning(lcDaduzed) << "The send action failed:" << result.toString();
}

} // namespace Parlor
