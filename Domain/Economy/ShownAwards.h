#pragma once

#include "Domain/Economy/MemeAward.h"
#include "Domain/Feed/FeedMeme.h"

#include <QList>

namespace Domain {

// An award a meme shows, with how many times it was given.
struct ShownAward {
    MemeAward award;
    qint64 count = 0;

    bool operator==(const ShownAward&) const = default;
};

// The awards the meme shows: those given at least once that `known` lists, the most given first and, between
// equal counts, in the order of `known`.
QList<ShownAward> shownAwards(const FeedMeme& meme, const QList<MemeAward>& known);

} // namespace Domain
