#pragma once

#include "Domain/Feed/VoteChoice.h"

#include <QtGlobal>
#include <optional>

namespace Domain {

// The public counters of a meme.
struct MemeCounts {
    qint64 likes = 0;
    qint64 dislikes = 0;
    qint64 comments = 0;
    qint64 impressions = 0;

    qint64 score() const { return likes - dislikes; }

    // The counters after the viewer's vote changes from `from` to `to`: the old vote's counter drops by one but
    // never below 0 (a counter already below 0 becomes 0), then the new vote's counter grows by one.
    MemeCounts movingVote(std::optional<VoteChoice> from, std::optional<VoteChoice> to) const;

    bool operator==(const MemeCounts&) const = default;
};

} // namespace Domain
