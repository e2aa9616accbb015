#pragma once

#include "Domain/Feed/FeedMeme.h"

#include <QList>
#include <optional>

namespace Domain {

// One page of a feed or of search results, in the server's order.
struct FeedPage {
    QList<FeedMeme> memes;
    bool hasMore = false;

    bool operator==(const FeedPage&) const = default;
};

// The first page of a feed, fetched to see what is new.
struct LatestPage {
    QList<FeedMeme> memes;
    // How many memes of `memes` come before the newest one already shown; absent when not counted.
    std::optional<qint64> newerCount;

    bool operator==(const LatestPage&) const = default;
};

} // namespace Domain
