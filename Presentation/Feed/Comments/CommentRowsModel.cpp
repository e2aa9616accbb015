/*
 * Turns the top-level comments held by the RowListModel base into roles for a view. Three
 * callbacks set by the thread answer the per-viewer questions: whether the picture waits, whether
 * the viewer may delete, and whether the author is the creator. Those answers are computed at read
 * time, so answersChanged only has to tell the view to reread those three roles.
 */
#include "Presentation/Feed/Comments/CommentRowsModel.h"

#include "Presentation/Common/OptionalText.h"

namespace Presentation {

using Domain::MemeComment;

void CommentRowsModel::setQuestions(Question pictureWaits, Question canDelete, Question isByCreator)
{
    // Stored as given; a question left empty answers false in data.
    m_pictureWaits = std::move(pictureWaits);
    m_canDelete = std::move(canDelete);
    m_isByCreator = std::move(isByCreator);
}

void CommentRowsModel::answersChanged()
{
    // An empty model sends no signal, since index(rowCount() - 1) would be invalid.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0), index(rowCount() - 1), {pictureWaitsRole, canDeleteRole, isByCreatorRole});
}

QVariant CommentRowsModel::data(const QModelIndex& index, int role) const
{
    const MemeComment* comment = itemAt(index);
    // Invalid indexes get an empty value for every role.
    if (!comment)
        return {};
    // Asked on every read, so the answer follows the thread's current viewer and picture-gate
    // state without being stored.
    const auto ask = [&](const Question& question) { return question ? question(*comment) : false; };
    switch (role) {
    case commentIdRole:
        return comment->id;
    case textRole:
        return comment->text;
    case authorNameRole:
        // A comment without an author, or an author without a username, takes the shared
        // empty-text form of optionalTextForView.
        return optionalTextForView(comment->author ? comment->author->username : std::nullopt);
    case attachmentURLRole:
        return comment->attachment ? QVariant(*comment->attachment) : QVariant();
    case pictureWaitsRole:
        return ask(m_pictureWaits);
    case upRole:
        return comment->votes.up;
    case downRole:
        return comment->votes.down;
    case yourVoteRole:
        // No vote of the viewer's is a null value, so the view can tell "none" from "up" and
        // "down".
        if (!comment->votes.yours)
            return {};
        return *comment->votes.yours == Domain::VoteChoice::up ? QStringLiteral("up") : QStringLiteral("down");
    case replyCountRole:
        return comment->replies.count;
    case isDeletedRole:
        return comment->isDeleted;
    case canDeleteRole:
        return ask(m_canDelete);
    case isByCreatorRole:
        return ask(m_isByCreator);
    default:
        return {};
    }
}

QHash<int, QByteArray> CommentRowsModel::roleNames() const
{
    // The keys are the names QML delegates use, such as model.pictureWaits.
    return {{commentIdRole, "commentId"},   {textRole, "text"},
            {authorNameRole, "authorName"}, {attachmentURLRole, "attachmentURL"},
            {pictureWaitsRole, "pictureWaits"}, {upRole, "up"},
            {downRole, "down"},             {yourVoteRole, "yourVote"},
            {replyCountRole, "replyCount"}, {isDeletedRole, "isDeleted"},
            {canDeleteRole, "canDelete"},   {isByCreatorRole, "isByCreator"}};
}

} // namespace Presentation
