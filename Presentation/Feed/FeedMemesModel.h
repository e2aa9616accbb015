#pragma once

#include "Domain/Feed/FeedMeme.h"

#include <QAbstractListModel>
#include <QList>

namespace Presentation {

// A list of memes for views, changed row by row: rows that keep their place are updated in place, rows that
// vanish are removed and new rows at the end inserted, so the view keeps its scroll position. Any other
// change (new rows on top, a new order) resets the rows.
class FeedMemesModel : public QAbstractListModel {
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

    explicit FeedMemesModel(QObject* parent = nullptr);

    void setMemes(const QList<Domain::FeedMeme>& memes);
    const QList<Domain::FeedMeme>& memes() const { return m_memes; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<Domain::FeedMeme> m_memes;
};

} // namespace Presentation
