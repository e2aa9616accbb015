/*
 * Serves chat threads to views as model rows. setRows hands the list to RowListModel and keeps the
 * viewer's id, `data` answers each role from the thread at an index, wording the title, unread and
 * muted flags for that viewer, and `roleNames` gives views the names they bind to.
 */
#include "Presentation/Chat/ChatThreadRowsModel.h"

namespace Presentation {

void ChatThreadRowsModel::setRows(const QList<Domain::ChatThread>& threads, const std::optional<QString>& viewerId)
{
    RowListModel::setRows(threads);
    // With the same viewer, only the base class's own row updates stand.
    if (viewerId == m_viewerId)
        return;
    // Titles, unread and muted flags are worded for the viewer: every row reads anew.
    m_viewerId = viewerId;
    // Guarded because `index(0)` does not exist in an empty model; three threads give rows 0 to 2.
    if (!threads.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(threads.size() - 1)));
}

QVariant ChatThreadRowsModel::data(const QModelIndex& index, int role) const
{
    const Domain::ChatThread* row = itemAt(index);
    // An index with no thread answers every role with an empty value.
    if (!row)
        return {};
    const Domain::ChatThread& thread = *row;
    switch (role) {
    case IdRole:
        return thread.id;
    case TitleRole:
        return thread.title(m_viewerId);
    case ImageRole:
        // A missing image or latest message gives an invalid QVariant, not an empty string, so a
        // view can tell absent from blank.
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
