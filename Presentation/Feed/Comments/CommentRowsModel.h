#pragma once

#include "Domain/Feed/Comments/MemeComment.h"
#include "Presentation/Common/RowListModel.h"

#include <functional>

namespace Presentation {

// The top-level comments of a thread for a view. What the viewer may do with a row and whether its picture
// waits behind a blur are asked of the thread.
class CommentRowsModel : public RowListModel<Domain::MemeComment> {
    Q_OBJECT

public:
    enum Role {
        commentIdRole = Qt::UserRole + 1,
        textRole,
        authorNameRole,
        attachmentURLRole,
        pictureWaitsRole,
        upRole,
        downRole,
        yourVoteRole,
        replyCountRole,
        isDeletedRole,
        canDeleteRole,
        isByCreatorRole,
    };
    using Question = std::function<bool(const Domain::MemeComment&)>;

    using RowListModel::RowListModel;

    void setQuestions(Question pictureWaits, Question canDelete, Question isByCreator);
    // The answers of the questions changed (the viewer loaded, a picture was revealed).
    void answersChanged();

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    Question m_pictureWaits;
    Question m_canDelete;
    Question m_isByCreator;
};

} // namespace Presentation
