#include "Presentation/App/NotificationRowsModel.h"

namespace Presentation {

NotificationRowsModel::NotificationRowsModel(QObject* parent) : QAbstractListModel(parent) {}

void NotificationRowsModel::setRows(const QList<Domain::AppNotification>& rows)
{
    const qsizetype kept = m_rows.size();
    bool sameIds = rows.size() >= kept;
    for (qsizetype i = 0; sameIds && i < kept; ++i)
        sameIds = rows[i].id == m_rows[i].id;
    if (!sameIds) {
        beginResetModel();
        m_rows = rows;
        endResetModel();
        return;
    }
    for (qsizetype i = 0; i < kept; ++i) {
        if (rows[i] == m_rows[i])
            continue;
        m_rows[i] = rows[i];
        Q_EMIT dataChanged(index(int(i)), index(int(i)));
    }
    if (rows.size() > kept) {
        beginInsertRows({}, int(kept), int(rows.size() - 1));
        m_rows.append(rows.mid(kept));
        endInsertRows();
    }
}

int NotificationRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant NotificationRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return {};
    const Domain::AppNotification& row = m_rows[index.row()];
    switch (role) {
    case IdRole:
        return row.id;
    case TextRole:
        return row.displayText();
    case PreviewRole:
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
