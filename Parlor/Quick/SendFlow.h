#pragma once

#include "Support/Async/Task.h"

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;

namespace Presentation {
class MessagesComposerViewModel;
}

namespace Parlor {

// The caption screen's send: renders through the composer and hands the file to `send`. The task is not tied to
// the screen: when the user goes back while the meme renders, the file still reaches `send`. Nothing is sent
// when the composer gives no file (nothing to send, or the render failed).
class SendFlow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* composer READ composer WRITE setComposer NOTIFY composerChanged)

public:
    explicit SendFlow(QObject* parent = nullptr);

    QObject* composer() const;
    void setComposer(QObject* composer);

    // `send` is called with the rendered file's URL.
    Q_INVOKABLE void start(const QJSValue& send);

Q_SIGNALS:
    void composerChanged();

private:
    static Support::Task<void> run(QPointer<Presentation::MessagesComposerViewModel> composer,
                                   QPointer<QQmlEngine> engine, QJSValue send);

    QPointer<Presentation::MessagesComposerViewModel> m_composer;
};

} // namespace Parlor
