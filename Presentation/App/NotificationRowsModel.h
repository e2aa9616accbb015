#pragma once

#include "Domain/App/AppNotification.h"

#include <QAbstractListModel>
#include <QList>

namespace Presentation {

// The notifications list's rows for views. A list that keeps its rows in order and grows at its end only
// changes and inserts rows, so the view keeps its scroll position; any other change resets the rows.
class NotificationRowsModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { IdRole = Qt::UserRole + 1, TextRole, PreviewRole, CreatedAtRole, IsReadRole };

    explicit NotificationRowsModel(QObject* parent = nullptr);

    void setRows(const QList<Domain::AppNotification>& rows);
    const QList<Domain::AppNotification>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<Domain::AppNotification> m_rows;
};

} // namespace Presentation
