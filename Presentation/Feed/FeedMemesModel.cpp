/*
 * Maps each meme row to the named roles that views read. Optional fields become an empty QVariant,
 * and the media variant becomes a kind string and its URL, plus a poster for videos only.
 */
#include "Presentation/Feed/FeedMemesModel.h"

namespace Presentation {

using Domain::FeedMeme;

QVariant FeedMemesModel::data(const QModelIndex& index, int role) const
{
    const FeedMeme* row = itemAt(index);
    if (!row)
        return {};
    const FeedMeme& meme = *row;
    switch (role) {
    case IdRole:
        return meme.id;
    case MediaKindRole:
        // Any media that is neither video nor gif is reported as image.
        if (std::holds_alternative<FeedMeme::Video>(meme.media))
            return QStringLiteral("video");
        return std::holds_alternative<FeedMeme::Gif>(meme.media) ? QStringLiteral("gif") : QStringLiteral("image");
    case MediaURLRole:
        // std::visit reads the url member of whichever alternative is held, so every media
        // alternative must have one.
        return std::visit([](const auto& media) { return media.url; }, meme.media);
    case PosterURLRole: {
        const auto* video = std::get_if<FeedMeme::Video>(&meme.media);
        return video ? QVariant(video->poster) : QVariant();
    }
    case CaptionRole:
        return meme.caption ? QVariant(*meme.caption) : QVariant();
    case CreatorNameRole:
        // A creator with no user name gives no name, the same as having no creator.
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
        // No vote gives an empty QVariant. Any choice other than up reads as down.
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
    // These are the names QML delegates bind to. Renaming one breaks every binding that uses the
    // old name.
    return {{IdRole, "memeId"},         {MediaKindRole, "mediaKind"},     {MediaURLRole, "mediaURL"},
            {PosterURLRole, "posterURL"}, {CaptionRole, "caption"},         {CreatorNameRole, "creatorName"},
            {LikesRole, "likes"},       {DislikesRole, "dislikes"},       {CommentsRole, "comments"},
            {YourVoteRole, "yourVote"}, {IsBookmarkedRole, "isBookmarked"}, {IsPrivateRole, "isPrivate"},
            {IsFeaturedRole, "isFeatured"}};
}

} // namespace Presentation
