/*
 * Reads a meme record from the server's JSON and maps it to a domain feed meme. fromJson requires
 * only the id and reads every other field as optional, with lenient numbers and booleans.
 * mapFeedMeme rejects a record without an id or a usable picture, and chooses video, GIF or still
 * image. It fills the rest with defaults for absent fields: false flags, zero counts, no vote.
 * mapFeedMemes maps a list, skipping rejected records and keeping order.
 */
#include "DataLayer/Wire/FeedMemeDTO.h"

#include "DataLayer/Api/APIError.h"
#include "DataLayer/Api/WireReading.h"
#include "DataLayer/Creation/SecureURL.h"
#include "Support/Text/Trimming.h"

#include <QFileInfo>

namespace DataLayer {

FeedMemeDTO::CountsDTO FeedMemeDTO::CountsDTO::fromJson(const QJsonValue& json)
{
    const QJsonObject o = Wire::object(json, QStringLiteral("CountsDTO"));
    return CountsDTO{Wire::optional<FlexibleInt>(o, QStringLiteral("likes")),
                     Wire::optional<FlexibleInt>(o, QStringLiteral("dislikes")),
                     Wire::optional<FlexibleInt>(o, QStringLiteral("comments")),
                     Wire::optional<FlexibleInt>(o, QStringLiteral("impressions"))};
}

FeedMemeDTO::HashtagDTO FeedMemeDTO::HashtagDTO::fromJson(const QJsonValue& json)
{
    const QJsonObject o = Wire::object(json, QStringLiteral("HashtagDTO"));
    return HashtagDTO{Wire::required<FlexibleInt>(o, QStringLiteral("id")),
                      Wire::required<QString>(o, QStringLiteral("text"))};
}

FeedMemeDTO FeedMemeDTO::fromJson(const QJsonValue& json)
{
    using Wire::optional;
    const QJsonObject o = Wire::object(json, QStringLiteral("FeedMemeDTO"));
    FeedMemeDTO dto;
    dto.id = Wire::required<FlexibleString>(o, QStringLiteral("id"));
    dto.imageURL = optional<QString>(o, QStringLiteral("image_url"));
    dto.videoURL = optional<QString>(o, QStringLiteral("video_url"));
    dto.mediaType = optional<QString>(o, QStringLiteral("media_type"));
    dto.width = optional<FlexibleInt>(o, QStringLiteral("width"));
    dto.height = optional<FlexibleInt>(o, QStringLiteral("height"));
    dto.caption = optional<QString>(o, QStringLiteral("caption"));
    dto.createdAt = optional<FlexibleInt>(o, QStringLiteral("created_at"));
    dto.account = optional<AccountDTO>(o, QStringLiteral("account"));
    dto.counts = optional<CountsDTO>(o, QStringLiteral("counts"));
    dto.yourVote = optional<FlexibleBool>(o, QStringLiteral("your_vote"));
    dto.isBookmarked = optional<FlexibleBool>(o, QStringLiteral("is_bookmarked"));
    dto.hashtags = optional<QList<Lossy<HashtagDTO>>>(o, QStringLiteral("hashtags"));
    dto.creatableMemeId = optional<FlexibleInt>(o, QStringLiteral("creatable_meme_id"));
    dto.isFeatured = optional<FlexibleBool>(o, QStringLiteral("is_featured"));
    dto.disableComments = optional<FlexibleBool>(o, QStringLiteral("disable_comments"));
    dto.isPrivate = optional<FlexibleBool>(o, QStringLiteral("is_private"));
    dto.isRepost = optional<FlexibleBool>(o, QStringLiteral("is_repost"));
    dto.hasAttachedAccounts = optional<FlexibleBool>(o, QStringLiteral("has_attached_accounts"));
    dto.awards = optional<AwardSummaryDTO>(o, QStringLiteral("awards"));
    return dto;
}

namespace {

// An absent flag counts as false.
bool feedMemeFlag(const std::optional<FlexibleBool>& value)
{
    return value && value->value;
}

// An absent count counts as 0.
qint64 feedMemeCount(const std::optional<FlexibleInt>& value)
{
    return value ? value->value : 0;
}

} // namespace

std::optional<Domain::FeedMeme> mapFeedMeme(const FeedMemeDTO& dto)
{
    using Domain::FeedMeme;
    // An empty id or a missing image address rejects the record; the picture is needed even for
    // videos.
    if (dto.id.value.isEmpty() || !dto.imageURL)
        return std::nullopt;
    const std::optional<QUrl> picture = secureURL(*dto.imageURL);
    if (!picture)
        return std::nullopt;

    FeedMeme meme;
    meme.id = dto.id.value;
    // Compared in lower case, so "VIDEO" and "video" match; an absent type is empty and falls
    // through to the GIF check.
    const QString mediaType = dto.mediaType.value_or(QString()).toLower();
    if (mediaType == u"video") {
        // A video needs its own usable address as well; without one the record is dropped rather
        // than shown as a still.
        const std::optional<QUrl> video = dto.videoURL ? secureURL(*dto.videoURL) : std::nullopt;
        if (!video)
            return std::nullopt;
        meme.media = FeedMeme::Video{*video, *picture};
    } else if (mediaType == u"gif" || QFileInfo(picture->path()).suffix().toLower() == u"gif") {
        meme.media = FeedMeme::Gif{*picture};
    } else {
        meme.media = FeedMeme::Image{*picture};
    }
    // A caption that is only whitespace or newlines is left unset.
    const QString caption = Support::Text::trimmedWhitespaceAndNewlines(dto.caption.value_or(QString()));
    if (!caption.isEmpty())
        meme.caption = caption;
    // Size is kept only when both sides are at least 1: width 640 with height 0 gives no size.
    if (dto.width && dto.height && dto.width->value >= 1 && dto.height->value >= 1)
        meme.pixelSize = Domain::PixelSize{dto.width->value, dto.height->value};
    if (dto.account) {
        try {
            // mapAccount can throw APIError; catching it here keeps the meme without a creator.
            meme.creator = mapAccount(*dto.account);
        } catch (const APIError&) {
            // Only the creator is lost.
        }
    }
    if (dto.createdAt)
        meme.createdAt = Support::Date::fromUnixSeconds(double(dto.createdAt->value));
    if (dto.counts)
        meme.counts = Domain::MemeCounts{feedMemeCount(dto.counts->likes), feedMemeCount(dto.counts->dislikes),
                                         feedMemeCount(dto.counts->comments), feedMemeCount(dto.counts->impressions)};
    // true gives an up vote, false a down vote, absence no vote.
    if (dto.yourVote)
        meme.yourVote = dto.yourVote->value ? Domain::VoteChoice::up : Domain::VoteChoice::down;
    meme.isBookmarked = feedMemeFlag(dto.isBookmarked);
    if (dto.hashtags) {
        for (const FeedMemeDTO::HashtagDTO& tag : kept(*dto.hashtags))
            meme.tags.append(Domain::MemeTag{tag.id.value, tag.text});
    }
    // Values below 1, such as 0, leave the meme with no template.
    if (dto.creatableMemeId && dto.creatableMemeId->value >= 1)
        meme.templateId = dto.creatableMemeId->value;
    meme.isFeatured = feedMemeFlag(dto.isFeatured);
    meme.commentsDisabled = feedMemeFlag(dto.disableComments);
    meme.isPrivate = feedMemeFlag(dto.isPrivate);
    meme.isRepost = feedMemeFlag(dto.isRepost);
    meme.hasAttachedAccounts = feedMemeFlag(dto.hasAttachedAccounts);
    if (dto.awards)
        meme.awards = dto.awards->counts;
    return meme;
}

QList<Domain::FeedMeme> mapFeedMemes(const QList<FeedMemeDTO>& records)
{
    QList<Domain::FeedMeme> memes;
    for (const FeedMemeDTO& record : records) {
        // Rejected records are skipped, so the result can be shorter than the input.
        if (auto meme = mapFeedMeme(record))
            memes.append(std::move(*meme));
    }
    return memes;
}

} // namespace DataLayer
