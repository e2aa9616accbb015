#pragma once

#include "Support/Async/Cancellation.h"
#include "Support/Async/Clock.h"
#include "Support/Async/Task.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <memory>

namespace Presentation {
class MessagesComposerViewModel;
}

namespace Parlor {

// The template grid's load: 0.35 s after the grid appears and after each change of `key`, the composer loads
// its first page. A change of key restarts the wait; leaving the screen cancels it. Waits on the engine's
// sleeper (ParlorViews.h).
class DebouncedLoad : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QObject* composer READ composer WRITE setComposer NOTIFY composerChanged)
    Q_PROPERTY(QString key READ key WRITE setKey NOTIFY keyChanged)

public:
    static constexpr std::chrono::milliseconds delay{350};

    explicit DebouncedLoad(QObject* parent = nullptr);
    ~DebouncedLoad() override;

    QObject* composer() const;
    void setComposer(QObject* composer);
    QString key() const { return m_key; }
    void setKey(const QString& key);

    // The key of a kind and a raw search text: "memes|" or "gifs|cat".
    Q_INVOKABLE static QString keyFor(const QString& kind, const QString& query);

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void composerChanged();
    void keyChanged();

private:
    void restart();
    static Support::Task<void> run(QPointer<Presentation::MessagesComposerViewModel> composer,
                                   std::shared_ptr<Support::Sleeper> sleeper, Support::CancelToken token);

    QPointer<Presentation::MessagesComposerViewModel> m_composer;
    QString m_key;
    bool m_complete = false;
    Support::CancelSource m_cancel;
};

} // namespace Parlor
