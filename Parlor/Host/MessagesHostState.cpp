/*
 * Holds what the host window shows and emits a property's signal only when its value really
 * changes. Opening or closing a conversation and each new attachment clear the notice, which
 * refuseInsertion sets.
 */
#include "Parlor/Host/MessagesHostState.h"

#include <QCoreApplication>

namespace Parlor {

MessagesHostState::MessagesHostState(QString conversationFolder, QObject* parent)
    : QObject(parent), m_folder(std::move(conversationFolder))
{
}

void MessagesHostState::setHasConversation(bool value)
{
    if (value == m_hasConversation)
        return;
    // A changed conversation makes an earlier refusal notice stale, so it is cleared.
    m_hasConversation = value;
    Q_EMIT hasConversationChanged();
    setNotice({});
}

void MessagesHostState::addAttachment(const QString& path)
{
    m_attachments.append(QUrl::fromLocalFile(path));
    Q_EMIT attachmentsChanged();
    setNotice({});
}

void MessagesHostState::refuseInsertion()
{
    setNotice(QCoreApplication::translate("Daduzed", "Nothing was inserted: no conversation is open."));
}

void MessagesHostState::setNotice(const QString& notice)
{
    if (notice == m_notice)
        return;
    m_notice = notice;
    Q_EMIT noticeChanged();
}

void MessagesHostState::applyStyle(bool expanded)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    Q_EMIT expandedChanged();
    // Both the property signal and transitioned fire, so the window and the controller each hear
    // the change.
    Q_EMIT transitioned(expanded);
}

void MessagesHostState::userSetsExpanded(bool expanded)
{
    // Same path as a request, so the controller hears the user's change too.
    applyStyle(expanded);
}

} // namespace Parlor
