#pragma once

#include "Domain/Chat/ChatThread.h"

#include <QAbstractListModel>
#include <QList>
#include <optional>

namespace Presentation {

// Chats as rows for views (the inbox's chats, its public rooms, its invitations). Rows whose chats keep their
// order change in place and new rows are appended, so a view keeps its scroll position; any other change
// resets the rows.
class ChatThreadRowsModel : public QAbstractListModel {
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

    explicit ChatThreadRowsModel(QObject* parent = nullptr);

    // `viewerId` words the titles and decides what is unread or muted for the viewer.
    void setRows(const QList<Domain::ChatThread>& threads, const std::optional<QString>& viewerId);
    const QList<Domain::ChatThread>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<Domain::ChatThread> m_rows;
    std::optional<QString> m_viewerId;
};

} // namespace Presentation
