#pragma once

#include "Domain/Chat/ChatThread.h"
#include "Presentation/Common/RowListModel.h"

#include <QList>
#include <optional>

namespace Presentation {

// Chats as rows for views (the inbox's chats, its public rooms, its invitations), changed row by row while
// the chats keep their order, so a view keeps its scroll position.
class ChatThreadRowsModel : public RowListModel<Domain::ChatThread> {
    Q_OBJECT

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        TitleRole,
        ImageRole,
        LatestTextRole,
        IsUnreadRole,
        IsMutedRole,
        IsPinnedRole,
        IsPublicRole,
        MemberCountRole,
        MinimumScoreRole,
    };

    using RowListModel::RowListModel;

    // `viewerId` words the titles and decides what is unread or muted for the viewer.
    void setRows(const QList<Domain::ChatThread>& threads, const std::optional<QString>& viewerId);

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    std::optional<QString> m_viewerId;
};

} // namespace Presentation
