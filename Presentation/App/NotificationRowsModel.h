#pragma once

#include "Domain/App/AppNotification.h"

#include "Presentation/Common/RowListModel.h"

namespace Presentation {

// The notifications list's rows for views. A list that keeps its rows in order and grows at its end only
// changes and inserts rows, so the view keeps its scroll position.
class NotificationRowsModel : public RowListModel<Domain::AppNotification> {
    Q_OBJECT

public:
    enum Role { IdRole = Qt::UserRole + 1, TextRole, PreviewRole, CreatedAtRole, IsReadRole };

    using RowListModel::RowListModel;

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};

} // namespace Presentation
