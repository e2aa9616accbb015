/*
 * Turns each ChatMessage row held by the RowListModel base into the values views read by role
 * name, and tells views which role to read again when the viewer or the reactions change. data
 * finds the row through itemAt and switches on the role; a missing optional field becomes an
 * invalid QVariant. Reactions come from the function given to setReactions when there is one, else
 * from the message itself. So setViewerId and reactionsChanged only signal dataChanged across all
 * rows for a single role, and the rows are never rebuilt.
 */
#include "Presentation/Chat/ChatMessageRowsModel.h"

#include <QVariantMap>

namespace Presentation {

using Domain::ChatMessage;

namespace {

// Maps the state to the text views compare against; a value outside the three cases falls through
// to an empty string.
QString chatMessageStateName(ChatMessage::State state)
{
    switch (state) {
    case ChatMessage::State::sent:
        return QStringLiteral("sent");
    case ChatMessage::State::sending:
        return QStringLiteral("sending");
    case ChatMessage::State::failed:
        return QStringLiteral("failed");
    }
    return {};
}

} // namespace

// Setting the same viewer again emits nothing. Otherwise isMine is read again for rows 0 to the
// last; an empty model emits nothing, because index(0) to index(-1) would be no range.
void ChatMessageRowsModel::setViewerId(const std::optional<QString>& viewerId)
{
    if (m_viewerId == viewerId)
        return;
    m_viewerId = viewerId;
    if (!rows().isEmpty())
        Q_EMIT dataChanged(index(0), index(int(rows().size() - 1)), {isMineRole});
}

// Only the reactions role is signalled, so the views keep text, quotes and pictures as they are.
void ChatMessageRowsModel::reactionsChanged()
{
    if (!rows().isEmpty())
        Q_EMIT dataChanged(index(0), index(int(rows().size() - 1)), {reactionsRole});
}

QVariant ChatMessageRowsModel::data(const QModelIndex& index, int role) const
{
    const ChatMessage* item = itemAt(index);
    if (!item)
        return {};
    const ChatMessage& row = *item;
    switch (role) {
    case messageIdRole:
        return row.id;
    case textRole:
        return row.text;
    case authorIdRole:
        return row.authorId;
    case usernameRole:
        // No author, or an author without a username, gives an invalid QVariant rather than an
        // empty string.
        return row.author && row.author->username ? QVariant(*row.author->username) : QVariant();
    case stateRole:
        return chatMessageStateName(row.state);
    case isMineRole:
        // False while no viewer is known, so before the viewer loads no row shows as the viewer's
        // own.
        return m_viewerId && row.authorId == *m_viewerId;
    case isFromBotRole:
        return row.isFromBot();
    case createdAtRole:
        return row.createdAt ? QVariant(row.createdAt->toQDateTime()) : QVariant();
    case memeIdRole:
        return row.meme ? QVariant(row.meme->id) : QVariant();
    case pictureURLRole: {
        const std::optional<QUrl> picture = row.pictureURL();
        return picture ? QVariant(*picture) : QVariant();
    }
    case quotedTextRole:
        return row.replyTo ? QVariant(row.replyTo->text) : QVariant();
    case quotedUsernameRole:
        return row.replyTo && row.replyTo->username ? QVariant(*row.replyTo->username) : QVariant();
    case reactionsRole: {
        QVariantList reactions;
        // A table outside the message, such as optimistic entries, takes precedence through the
        // function; without it, the reactions stored on the message are shown.
        const QList<Domain::MessageReaction> list = m_reactions ? m_reactions(row) : row.reactions;
        for (const Domain::MessageReaction& reaction : list) {
            // Each reaction becomes a map with its emoji, its count and whether the viewer is
            // among those who gave it.
            reactions.append(QVariantMap{{QStringLiteral("emoji"), reaction.emoji},
                                         {QStringLiteral("count"), reaction.count},
                                         {QStringLiteral("mine"), reaction.includes(m_viewerId)}});
        }
        return reactions;
    }
    default:
        return {};
    }
}

// These names are what views bind to; renaming one breaks every view that reads it.
QHash<int, QByteArray> ChatMessageRowsModel::roleNames() const
{
    return {{messageIdRole, "messageId"},       {textRole, "text"},
            {authorIdRole, "authorId"},         {usernameRole, "username"},
            {stateRole, "state"},               {isMineRole, "isMine"},
            {isFromBotRole, "isFromBot"},       {createdAtRole, "createdAt"},
            {memeIdRole, "memeId"},             {pictureURLRole, "pictureURL"},
            {quotedTextRole, "quotedText"},     {quotedUsernameRole, "quotedUsername"},
            {reactionsRole, "reactions"}};
}

} // namespace Presentation
