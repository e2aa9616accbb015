#include "Presentation/Chat/ChatMessageRowsModel.h"

#include <QSet>
#include <QVariantMap>

namespace Presentation {

using Domain::ChatMessage;

namespace {

bool idsAreUnique(const QList<ChatMessage>& rows)
{
    QSet<QString> ids;
    ids.reserve(rows.size());
    for (const ChatMessage& row : rows) {
        if (ids.contains(row.id))
            return false;
        ids.insert(row.id);
    }
    return true;
}

QString messageStateName(ChatMessage::State state)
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

ChatMessageRowsModel::ChatMessageRowsModel(QObject* parent) : QAbstractListModel(parent) {}

bool ChatMessageRowsModel::followsInOrder(const QList<ChatMessage>& rows) const
{
    if (!idsAreUnique(rows) || !idsAreUnique(m_rows))
        return false;
    QSet<QString> incoming;
    incoming.reserve(rows.size());
    for (const ChatMessage& row : rows)
        incoming.insert(row.id);
    QSet<QString> current;
    current.reserve(m_rows.size());
    for (const ChatMessage& row : m_rows)
        current.insert(row.id);
    // The rows both lists hold must come in the same order.
    qsizetype at = 0;
    for (const ChatMessage& row : rows) {
        if (!current.contains(row.id))
            continue;
        while (at < m_rows.size() && !incoming.contains(m_rows[at].id))
            ++at;
        if (at == m_rows.size() || m_rows[at].id != row.id)
            return false;
        ++at;
    }
    return true;
}

void ChatMessageRowsModel::setRows(const QList<ChatMessage>& rows)
{
    if (!followsInOrder(rows)) {
        beginResetModel();
        m_rows = rows;
        endResetModel();
        return;
    }
    QSet<QString> incoming;
    for (const ChatMessage& row : rows)
        incoming.insert(row.id);
    // Removals first, from the end so that the indexes ahead stay valid, a run of neighbours at a time.
    for (qsizetype end = m_rows.size(); end > 0;) {
        if (incoming.contains(m_rows[end - 1].id)) {
            --end;
            continue;
        }
        qsizetype begin = end - 1;
        while (begin > 0 && !incoming.contains(m_rows[begin - 1].id))
            --begin;
        beginRemoveRows({}, int(begin), int(end - 1));
        m_rows.remove(begin, end - begin);
        endRemoveRows();
        end = begin;
    }
    // What remains is in order: insert the new rows where they belong and change the ones that differ.
    for (qsizetype i = 0; i < rows.size();) {
        if (i < m_rows.size() && m_rows[i].id == rows[i].id) {
            if (!(m_rows[i] == rows[i])) {
                m_rows[i] = rows[i];
                Q_EMIT dataChanged(index(int(i)), index(int(i)));
            }
            ++i;
            continue;
        }
        // A run of new rows up to the next row already shown.
        const QString nextShown = i < m_rows.size() ? m_rows[i].id : QString();
        qsizetype end = i;
        while (end < rows.size() && (i >= m_rows.size() || rows[end].id != nextShown))
            ++end;
        beginInsertRows({}, int(i), int(end - 1));
        for (qsizetype j = i; j < end; ++j)
            m_rows.insert(j, rows[j]);
        endInsertRows();
        i = end;
    }
}

void ChatMessageRowsModel::setViewerId(const std::optional<QString>& viewerId)
{
    if (m_viewerId == viewerId)
        return;
    m_viewerId = viewerId;
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size() - 1)), {isMineRole});
}

void ChatMessageRowsModel::reactionsChanged()
{
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size() - 1)), {reactionsRole});
}

int ChatMessageRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ChatMessageRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return {};
    const ChatMessage& row = m_rows[index.row()];
    switch (role) {
    case messageIdRole:
        return row.id;
    case textRole:
        return row.text;
    case authorIdRole:
        return row.authorId;
    case usernameRole:
        return row.author && row.author->username ? QVariant(*row.author->username) : QVariant();
    case stateRole:
        return messageStateName(row.state);
    case isMineRole:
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
        const QList<Domain::MessageReaction> list = m_reactions ? m_reactions(row) : row.reactions;
        for (const Domain::MessageReaction& reaction : list) {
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
