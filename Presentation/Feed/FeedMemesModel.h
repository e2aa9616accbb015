#pragma once

#include "Domain/Feed/FeedMeme.h"

#include "Presentation/Common/RowListModel.h"

#include <QList>

namespace Presentation {

// A list of memes for views, changed row by row (changes, inserts, removals), so the view keeps its place.
class FeedMemesModel : public RowListModel<Domain::FeedMeme> {
    Q_OBJECT

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        MediaKindRole,
        MediaURLRole,
        PosterURLRole,
        CaptionRole,
        CreatorNameRole,
        LikesRole,
        DislikesRole,
        CommentsRole,
        YourVoteRole,
        IsBookmarkedRole,
        IsPrivateRole,
        IsFeaturedRole,
    };

    using RowListModel::RowListModel;

    void setMemes(const QList<Domain::FeedMeme>& memes) { setRows(memes); }
    const QList<Domain::FeedMeme>& memes() const { return rows(); }

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};

} // namespace Presentation
