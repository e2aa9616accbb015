#pragma once

#include "DataLayer/Accounts/AccountDTO.h"
#include "DataLayer/Wire/FeedMemeDTO.h"

#include <QJsonValue>
#include <QList>
#include <optional>

namespace DataLayer {

// Who voted on a meme. Every member may be missing.
struct FeedbackDTO {
    std::optional<QList<Lossy<UserRowDTO>>> likeUsers;    // "like_users"
    std::optional<QList<Lossy<UserRowDTO>>> dislikeUsers; // "dislike_users"
    std::optional<FlexibleInt> otherCount;                 // "other_count"

    static FeedbackDTO fromJson(const QJsonValue& json);
};

// The bare answer of the single-meme endpoint: "result" 0 with the meme as "content".
struct MemeResultDTO {
    FlexibleInt result;
    std::optional<FeedMemeDTO> content;

    static MemeResultDTO fromJson(const QJsonValue& json);
};

} // namespace DataLayer
