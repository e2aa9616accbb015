#pragma once

#include "Domain/App/OpenContent.h"
#include "Domain/App/PushPayload.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <functional>

namespace Presentation {

// Knows which memes and chats are on screen and turns an arriving push about one of them into a ping for the
// screens that show it. It keeps contents and counts only, never the screens themselves: a screen reads
// `pings(for)` and listens to `pingsChanged`, and a screen object that is destroyed is disconnected by Qt.
// Confined to the main thread.
class OpenContentRegistry : public QObject {
    Q_OBJECT

public:
    using Seen = std::function<void(const Domain::OpenContent&)>;

    // `seen` hears of every opening and of every absorbed push, after the registry's own state changed.
    explicit OpenContentRegistry(Seen seen, QObject* parent = nullptr);

    // A screen showing the content appeared or went away; two screens may show one content.
    void opened(const Domain::OpenContent& content);
    void closed(const Domain::OpenContent& content);
    // The same for a screen object: should it be destroyed without closing, its destruction closes it.
    void opened(const Domain::OpenContent& content, QObject* screen);
    void closed(const Domain::OpenContent& content, QObject* screen);

    bool isOpen(const Domain::OpenContent& content) const { return m_open.contains(content); }
    // Whether an open screen absorbed the push; an absorbed push pings its content.
    bool pushArrived(const Domain::PushPayload& payload);
    // Pushes absorbed for the content so far; never reset.
    qint64 pings(const Domain::OpenContent& content) const { return m_pings.value(content, 0); }

Q_SIGNALS:
    // A ping count grew.
    void pingsChanged();

private:
    void screenDestroyed(QObject* screen);

    Seen m_seen;
    QHash<Domain::OpenContent, qint64> m_pings;
    QHash<Domain::OpenContent, qint64> m_open;
    // Contents opened per screen object; the key is never dereferenced.
    QHash<QObject*, QList<Domain::OpenContent>> m_byScreen;
    QHash<QObject*, QMetaObject::Connection> m_watches;
};

} // namespace Presentation
