#pragma once

#include "Domain/Feed/FeedMeme.h"

#include <QAbstractListModel>

namespace Presentation {

// The memes of the shown profile list for a view. A next page reaches it as inserted rows and a changed meme
// as a changed row; any other change resets it.
class ProfileMemesModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { memeIdRole = Qt::UserRole + 1, captionRole, mediaKindRole, mediaURLRole, posterURLRole, likesRole,
                commentsRole, yourVoteRole };

    using QAbstractListModel::QAbstractListModel;

    const QList<Domain::FeedMeme>& memes() const { return m_memes; }
    void setMemes(const QList<Domain::FeedMeme>& memes);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<Domain::FeedMeme> m_memes;
};

} // namespace Presentation
