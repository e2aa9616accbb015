#pragma once

#include "DataLayer/Api/Flexible.h"
#include "DataLayer/Wire/FeedMemeDTO.h"

#include <QJsonValue>
#include <QList>
#include <optional>

namespace DataLayer {

// One featured drop: its id and its memes (rows that do not read are dropped).
struct DigestDTO {
    FlexibleString id;
    std::optional<QList<Lossy<FeedMemeDTO>>> memes;

    static DigestDTO fromJson(const QJsonValue& json);
};

// The small records of the featured endpoints; every member is required.
namespace FeaturedDTO {

struct UnseenCount {
    FlexibleInt unseenCount; // "unseen_count"
    static UnseenCount fromJson(const QJsonValue& json);
};

struct NextSlotTime {
    FlexibleInt timeUntilNextSlot; // "time_until_next_slot", seconds
    static NextSlotTime fromJson(const QJsonValue& json);
};

struct NotificationStatus {
    FlexibleBool enabled;
    static NotificationStatus fromJson(const QJsonValue& json);
};

struct Slot {
    FlexibleInt id;
    FlexibleInt count;
    FlexibleBool isFull; // "isFull", the one camel-case key of the server
    static Slot fromJson(const QJsonValue& json);
};

} // namespace FeaturedDTO
} // namespace DataLayer
