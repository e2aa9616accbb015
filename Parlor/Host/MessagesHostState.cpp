#include "Parlor/Host/MessagesHostState.h"

namespace Parlor {

MessagesHostState::MessagesHostState(QString conversationFolder, QObject* parent)
    : QObject(parent), m_folder(std::move(conversationFolder))
{
}

void MessagesHostState::setHasConversation(bool value)
{
    if (value == m_hasConversation)
        return;
    m_hasConversation = value;
    Q_EMIT hasConversationChanged();
}

void MessagesHostState::addAttachment(const QString& path)
{
    m_attachments.append(QUrl::fromLocalFile(path));
    Q_EMIT attachmentsChanged();
}

void MessagesHostState::applyStyle(bool expanded)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    Q_EMIT expandedChanged();
    Q_EMIT transitioned(expanded);
}

void MessagesHostState::userSetsExpanded(bool expanded)
{
    applyStyle(expanded);
}

} // namespace Parlor
