#include "Presentation/Feed/FeedMemesModel.h"

#include <QSet>

namespace Presentation {

using Domain::FeedMeme;

FeedMemesModel::FeedMemesModel(QObject* parent) : QAbstractListModel(parent) {}

void FeedMemesModel::setMemes(const QList<FeedMeme>& memes)
{
    QSet<QString> nextIds;
    for (const FeedMeme& meme : memes)
        nextIds.insert(meme.id);
    // Rows that are gone go first, from the end so that the rows before keep their numbers.
    for (qsizetype row = m_memes.size() - 1; row >= 0; --row) {
        if (nextIds.contains(m_memes[row].id))
            continue;
        beginRemoveRows({}, int(row), int(row));
        m_memes.removeAt(row);
        endRemoveRows();
    }
    const qsizetype kept = m_memes.size();
    bool samePlaces = memes.size() >= kept;
    for (qsizetype row = 0; samePlaces && row < kept; ++row)
        samePlaces = memes[row].id == m_memes[row].id;
    if (!samePlaces) {
        beginResetModel();
        m_memes = memes;
        endResetModel();
        return;
    }
    for (qsizetype row = 0; row < kept; ++row) {
        if (memes[row] == m_memes[row])
            continue;
        m_memes[row] = memes[row];
        Q_EMIT dataChanged(index(int(row)), index(int(row)));
    }
    if (memes.size() > kept) {
        beginInsertRows({}, int(kept), int(memes.size() - 1));
        m_memes.append(memes.mid(kept));
        endInsertRows();
    }
}

int FeedMemesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_memes.size());
}

QVariant FeedMemesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_memes.size())
        return {};
    const FeedMeme& meme = m_memes[index.row()];
    switch (role) {
    case IdRole:
        return meme.id;
    case MediaKindRole:
        if (std::holds_alternative<FeedMeme::Video>(meme.media))
            return QStringLiteral("video");
        return std::holds_alternative<FeedMeme::Gif>(meme.media) ? QStringLiteral("gif") : QStringLiteral("image");
    case MediaURLRole:
        return std::visit([](const auto& media) { return media.url; }, meme.media);
    case PosterURLRole: {
        const auto* video = std::get_if<FeedMeme::Video>(&meme.media);
        return video ? QVariant(video->poster) : QVariant();
    }
    case CaptionRole:
        return meme.caption ? QVariant(*meme.caption) : QVariant();
    case CreatorNameRole:
        return meme.creator && meme.creator->username ? QVariant(*meme.creator->username) : QVariant();
    case LikesRole:
        return meme.counts.likes;
    case DislikesRole:
        return meme.counts.dislikes;
    case CommentsRole:
        return meme.counts.comments;
    case YourVoteRole:
        if (!meme.yourVote)
            return QVariant();
        return *meme.yourVote == Domain::VoteChoice::up ? QStringLiteral("up") : QStringLiteral("down");
    case IsBookmarkedRole:
        return meme.isBookmarked;
    case IsPrivateRole:
        return meme.isPrivate;
    case IsFeaturedRole:
        return meme.isFeatured;
    default:
        return {};
    }
}

QHash<int, QByteArray> FeedMemesModel::roleNames() const
{
    return {{IdRole, "memeId"},         {MediaKindRole, "mediaKind"},     {MediaURLRole, "mediaURL"},
            {PosterURLRole, "posterURL"}, {CaptionRole, "caption"},         {CreatorNameRole, "creatorName"},
            {LikesRole, "likes"},       {DislikesRole, "dislikes"},       {CommentsRole, "comments"},
            {YourVoteRole, "yourVote"}, {IsBookmarkedRole, "isBookmarked"}, {IsPrivateRole, "isPrivate"},
            {IsFeaturedRole, "isFeatured"}};
}

} // namespace Presentation
