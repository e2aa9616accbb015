#pragma once

#include "DataLayer/Accounts/AccountDTO.h"
#include "DataLayer/Api/Flexible.h"
#include "DataLayer/Wire/AwardSummaryDTO.h"
#include "Domain/Feed/FeedMeme.h"

#include <QJsonValue>
#include <QList>
#include <optional>

namespace DataLayer {

// The server's one form of a posted meme, wherever memes appear in an answer. Only "id" is required; a text
// field holding anything but a string, or "counts", "account" or "hashtags" of the wrong kind, fails the record.
struct FeedMemeDTO {
    struct CountsDTO {
        std::optional<FlexibleInt> likes;
        std::optional<FlexibleInt> dislikes;
        std::optional<FlexibleInt> comments;
        std::optional<FlexibleInt> impressions;
        static CountsDTO fromJson(const QJsonValue& json);
    };
    struct HashtagDTO {
        FlexibleInt id;
        QString text;
        static HashtagDTO fromJson(const QJsonValue& json);
    };

    FlexibleString id;
    std::optional<QString> imageURL;
    std::optional<QString> videoURL;
    std::optional<QString> mediaType;
    std::optional<FlexibleInt> width;
    std::optional<FlexibleInt> height;
    std::optional<QString> caption;
    // Seconds since 1970.
    std::optional<FlexibleInt> createdAt;
    std::optional<AccountDTO> account;
    std::optional<CountsDTO> counts;
    std::optional<FlexibleBool> yourVote;
    std::optional<FlexibleBool> isBookmarked;
    std::optional<QList<Lossy<HashtagDTO>>> hashtags;
    std::optional<FlexibleInt> creatableMemeId;
    std::optional<FlexibleBool> isFeatured;
    std::optional<FlexibleBool> disableComments;
    std::optional<FlexibleBool> isPrivate;
    std::optional<FlexibleBool> isRepost;
    std::optional<FlexibleBool> hasAttachedAccounts;
    std::optional<AwardSummaryDTO> awards;

    static FeedMemeDTO fromJson(const QJsonValue& json);
};

// The feed meme of a record, or none when it has no id, no usable picture, or is a video without a usable video
// address. A creator that does not map is dropped alone. Never throws.
std::optional<Domain::FeedMeme> mapFeedMeme(const FeedMemeDTO& dto);
// The memes of the records that are not rejected, in order.
QList<Domain::FeedMeme> mapFeedMemes(const QList<FeedMemeDTO>& records);

} // namespace DataLayer
