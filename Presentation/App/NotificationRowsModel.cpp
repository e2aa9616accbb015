/*
 * Turns each notification into the values a view reads by role: data finds the row through the
 * base list's itemAt and answers for the role asked, and roleNames gives the names views use for
 * those roles. An index without a row, or an unknown role, gives an empty QVariant.
 */
#include "Presentation/App/NotificationRowsModel.h"

namespace Presentation {

QVariant NotificationRowsModel::data(const QModelIndex& index, int role) const
{
    const Domain::AppNotification* item = itemAt(index);
    if (!item)
        return {};
    const Domain::AppNotification& row = *item;
    switch (role) {
    case IdRole:
        return row.id;
    case TextRole:
        return row.displayText();
    case PreviewRole:
        // A missing preview or creation time gives an empty QVariant rather than a default value,
        // so a view can tell that it is absent.
        return row.previewURL ? QVariant(*row.previewURL) : QVariant();
    case CreatedAtRole:
        return row.createdAt ? QVariant(row.createdAt->toQDateTime()) : QVariant();
    case IsReadRole:
        return row.isRead;
    default:
        return {};
    }
}

QHash<int, QByteArray> NotificationRowsModel::roleNames() const
{
    return {{IdRole, "notificationId"},
            {TextRole, "text"},
            {PreviewRole, "previewURL"},
            {CreatedAtRole, "createdAt"},
            {IsReadRole, "isRead"}};
}

} // namespace Presentation
