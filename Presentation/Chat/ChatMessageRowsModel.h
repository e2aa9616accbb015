#pragma once

#include "Domain/Chat/ChatMessage.h"

#include <QAbstractListModel>
#include <QList>
#include <functional>
#include <optional>

namespace Presentation {

// The messages of a conversation as rows for views. A change that keeps the rows' order (messages added at
// either end or in between, a pending message replaced by the server's, a message removed, a message changed)
// reaches the view as row inserts, removals and changes, so the view keeps its place; only a reordering or
// repeated ids reset the rows.
class ChatMessageRowsModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        messageIdRole = Qt::UserRole + 1,
        textRole,
        authorIdRole,
        usernameRole,
        stateRole,
        isMineRole,
        isFromBotRole,
        createdAtRole,
        memeIdRole,
        pictureURLRole,
        quotedTextRole,
        quotedUsernameRole,
        reactionsRole,
    };

    using Reactions = std::function<QList<Domain::MessageReaction>(const Domain::ChatMessage&)>;

    explicit ChatMessageRowsModel(QObject* parent = nullptr);

    void setRows(const QList<Domain::ChatMessage>& rows);
    const QList<Domain::ChatMessage>& rows() const { return m_rows; }
    void setViewerId(const std::optional<QString>& viewerId);
    // Where a message's reactions are read; `reactionsChanged` tells the rows to read them again.
    void setReactions(Reactions reactions) { m_reactions = std::move(reactions); }
    void reactionsChanged();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    bool followsInOrder(const QList<Domain::ChatMessage>& rows) const;

    QList<Domain::ChatMessage> m_rows;
    std::optional<QString> m_viewerId;
    Reactions m_reactions;
};

} // namespace Presentation
