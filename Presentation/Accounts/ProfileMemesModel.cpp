/*
 * Exposes the shown profile list's memes as a list model for QML and updates it with the smallest
 * change the data allows. When the new list begins with the current memes by id, changed rows emit
 * dataChanged and extra rows are inserted at the end. Any other new list resets the model. data
 * maps each role to a meme field, and the media kind and URLs are read from the meme's media
 * variant.
 */
#include "Presentation/Accounts/ProfileMemesModel.h"

#include "Domain/Feed/VoteChoice.h"
#include "Presentation/Common/OptionalText.h"

namespace Presentation {

namespace {

// Whether the first rows of `longer` are the memes of `shorter`, by id.
bool profileMemesStartWith(const QList<Domain::FeedMeme>& longer, const QList<Domain::FeedMeme>& shorter)
{
    // A shorter new list means rows were removed, which only a reset conveys.
    if (longer.size() < shorter.size())
        return false;
    for (qsizetype row = 0; row < shorter.size(); ++row) {
        if (longer[row].id != shorter[row].id)
            return false;
    }
    return true;
}

} // namespace

void ProfileMemesModel::setMemes(const QList<Domain::FeedMeme>& memes)
{
    // Old [a, b] and new [a, b', c] keep the ids a and b, so row 1 changes and c is inserted at
    // row 2. New [b, a] resets the model.
    if (!profileMemesStartWith(memes, m_memes)) {
        beginResetModel();
        m_memes = memes;
        endResetModel();
        return;
    }
    for (qsizetype row = 0; row < m_memes.size(); ++row) {
        // Compared by value, so a row whose meme is unchanged emits nothing.
        if (m_memes[row] == memes[row])
            continue;
        m_memes[row] = memes[row];
        Q_EMIT dataChanged(index(static_cast<int>(row)), index(static_cast<int>(row)));
    }
    if (memes.size() > m_memes.size()) {
        // The inserted rows run from the old size to the new last index, for example 2 to 2 when
        // three memes follow two.
        beginInsertRows({}, static_cast<int>(m_memes.size()), static_cast<int>(memes.size() - 1));
        m_memes.append(memes.mid(m_memes.size()));
        endInsertRows();
    }
}

int ProfileMemesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_memes.size());
}

QVariant ProfileMemesModel::data(const QModelIndex& index, int role) const
{
    // Out-of-range rows and unknown roles give an invalid QVariant.
    if (!index.isValid() || index.row() >= m_memes.size())
        return {};
    const Domain::FeedMeme& meme = m_memes[index.row()];
    switch (role) {
    case memeIdRole:
        return meme.id;
    case captionRole:
        return optionalTextForView(meme.caption);
    case mediaKindRole:
        // Any media that is neither Image nor Gif is reported as video.
        return std::holds_alternative<Domain::FeedMeme::Image>(meme.media) ? QStringLiteral("image")
               : std::holds_alternative<Domain::FeedMeme::Gif>(meme.media) ? QStringLiteral("gif")
                                                                           : QStringLiteral("video");
    case mediaURLRole:
        return std::visit([](const auto& media) { return media.url; }, meme.media);
    case posterURLRole:
        // Only a video has a poster URL. Other media give an invalid QVariant.
        if (const auto* video = std::get_if<Domain::FeedMeme::Video>(&meme.media))
            return video->poster;
        return {};
    case likesRole:
        return meme.counts.likes;
    case commentsRole:
        return meme.counts.comments;
    case yourVoteRole:
        if (!meme.yourVote)
            return {};
        // A missing vote gives an invalid QVariant. A vote that likes is "up", and any other vote
        // is "down".
        return Domain::doesLike(*meme.yourVote) ? QStringLiteral("up") : QStringLiteral("down");
    default:
        return {};
    }
}

QHash<int, QByteArray> ProfileMemesModel::roleNames() const
{
    return {{memeIdRole, "memeId"},       {captionRole, "caption"}, {mediaKindRole, "mediaKind"},
            {mediaURLRole, "mediaURL"},   {posterURLRole, "posterURL"}, {likesRole, "likes"},
            {commentsRole, "comments"},   {yourVoteRole, "yourVote"}};
}

} // namespace Presentation
