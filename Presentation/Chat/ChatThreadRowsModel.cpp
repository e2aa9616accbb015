#include "Presentation/Chat/ChatThreadRowsModel.h"

namespace Presentation {

ChatThreadRowsModel::ChatThreadRowsModel(QObject* parent) : QAbstractListModel(parent) {}

void ChatThreadRowsModel::setRows(const QList<Domain::ChatThread>& threads, const std::optional<QString>& viewerId)
{
    const qsizetype kept = m_rows.size();
    bool sameOrder = viewerId == m_viewerId && threads.size() >= kept;
    for (qsizetype i = 0; sameOrder && i < kept; ++i)
        sameOrder = threads[i].id == m_rows[i].id;
    if (!sameOrder) {
        beginResetModel();
        m_rows = threads;
        m_viewerId = viewerId;
        endResetModel();
        return;
    }
    for (qsizetype i = 0; i < kept; ++i) {
        if (threads[i] == m_rows[i])
            continue;
        m_rows[i] = threads[i];
        Q_EMIT dataChanged(index(int(i)), index(int(i)));
    }
    if (threads.size() > kept) {
        beginInsertRows({}, int(kept), int(threads.size() - 1));
        m_rows.append(threads.mid(kept));
        endInsertRows();
    }
}

int ChatThreadRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ChatThreadRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return {};
    const Domain::ChatThread& thread = m_rows[index.row()];
    switch (role) {
    case IdRole:
        return thread.id;
    case TitleRole:
        return thread.title(m_viewerId);
    case ImageRole:
        return thread.imageURL ? QVariant(*thread.imageURL) : QVariant();
    case LatestTextRole:
        return thread.latestMessage ? QVariant(thread.latestMessage->text) : QVariant();
    case IsUnreadRole:
        return thread.isUnread(m_viewerId);
    case IsMutedRole:
        return thread.isMuted(m_viewerId);
    case IsPinnedRole:
        return thread.isPinned;
    case IsPublicRole:
        return thread.isPublic;
    case MemberCountRole:
        return thread.memberCount();
    case MinimumScoreRole:
        return thread.minimumScore;
    default:
        return {};
    }
}

QHash<int, QByteArray> ChatThreadRowsModel::roleNames() const
{
    return {{IdRole, "threadId"},          {TitleRole, "title"},       {ImageRole, "imageURL"},
            {LatestTextRole, "latestText"}, {IsUnreadRole, "isUnread"}, {IsMutedRole, "isMuted"},
            {IsPinnedRole, "isPinned"},     {IsPublicRole, "isPublic"}, {MemberCountRole, "memberCount"},
            {MinimumScoreRole, "minimumScore"}};
}

} // namespace Presentation
