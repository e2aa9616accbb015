#include "Parlor/Host/MessagesHost.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

namespace Parlor {

MessagesHost::MessagesHost(QQmlApplicationEngine& engine, const QString& folder)
    : m_engine(engine), m_state(folder)
{
    // Copies land on a worker thread; the pane lists them on the main thread.
    QPointer<MessagesHostState> state(&m_state);
    m_conversation = std::make_shared<FolderConversation>(folder, [state](const QString& path) {
        QMetaObject::invokeMethod(
            qApp, [state, path] {
                if (state)
                    state->addAttachment(path);
            },
            Qt::QueuedConnection);
    });

    connect(&m_state, &MessagesHostState::transitioned, this, [this](bool expanded) {
        Q_EMIT presentationStyleChanged(expanded ? PresentationStyle::expanded : PresentationStyle::compact);
    });

    m_engine.setInitialProperties({{QStringLiteral("hostState"), QVariant::fromValue(static_cast<QObject*>(&m_state))}});
    m_engine.load(QUrl(QStringLiteral("qrc:/parlor-host/HostWindow.qml")));
    if (m_engine.rootObjects().isEmpty())
        return;
    m_window = qobject_cast<QQuickWindow*>(m_engine.rootObjects().constFirst());
    if (m_window)
        m_pane = m_window->findChild<QQuickItem*>(QStringLiteral("host-extension-pane"));
    if (!m_pane)
        m_window = nullptr;
}

MessagesHost::~MessagesHost()
{
    delete m_window.data();
}

std::shared_ptr<Conversation> MessagesHost::activeConversation()
{
    // The extension asks for the conversation only to insert into it: with none open, the app says that
    // nothing went in (the extension itself stays silent).
    if (!m_state.hasConversation()) {
        m_state.refuseInsertion();
        std::fprintf(stderr, "parlor-host: %s\n", qPrintable(m_state.notice()));
        return nullptr;
    }
    return m_conversation;
}

PresentationStyle MessagesHost::presentationStyle() const
{
    return m_state.expanded() ? PresentationStyle::expanded : PresentationStyle::compact;
}

void MessagesHost::requestPresentationStyle(PresentationStyle style)
{
    // The app answers a request later, after its animation, never inside the caller.
    QPointer<MessagesHost> self(this);
    QTimer::singleShot(0, this, [self, style] {
        if (self)
            self->m_state.applyStyle(style == PresentationStyle::expanded);
    });
}

} // namespace Parlor
