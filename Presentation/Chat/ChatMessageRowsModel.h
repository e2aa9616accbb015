#pragma once

#include "Domain/Chat/ChatMessage.h"
#include "Presentation/Common/RowListModel.h"

#include <QList>
#include <functional>
#include <optional>

namespace Presentation {

// The messages of a conversation as rows for views: an older page put in front, a pending message replaced by
// the server's, a message removed or changed reach the view row by row, so the view keeps its place.
class ChatMessageRowsModel : public RowListModel<Domain::ChatMessage> {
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

    using RowListModel::RowListModel;

    void setViewerId(const std::optional<QString>& viewerId);
    // Where a message's reactions are read; `reactionsChanged` tells the rows to read them again.
    void setReactions(Reactions reactions) { m_reactions = std::move(reactions); }
    void reactionsChanged();

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    std::optional<QString> m_viewerId;
    Reactions m_reactions;
};

} // namespace Presentation
