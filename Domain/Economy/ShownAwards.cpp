/*
 * Picks and orders the awards a meme shows from its award counts and the known awards.
 */
#include "Domain/Economy/ShownAwards.h"

#include <algorithm>

namespace Domain {

QList<ShownAward> shownAwards(const FeedMeme& meme, const QList<MemeAward>& known)
{
    struct Ranked {
        ShownAward shown;
        qsizetype position;
    };
    QList<Ranked> ranked;
    for (auto it = meme.awards.cbegin(); it != meme.awards.cend(); ++it) {
        // Zero and negative counts are skipped.
        if (it.value() <= 0)
            continue;
        const QString& id = it.key();
        // The first occurrence counts; a meme shows no award the screen does not know.
        const auto award = std::find_if(known.begin(), known.end(), [&id](const MemeAward& a) { return a.id == id; });
        if (award != known.end())
            ranked.append(Ranked{ShownAward{*award, it.value()}, award - known.begin()});
    }
    // Distinct award ids find distinct positions, so the order is total. For example, with the
    // defaults, goat 5, haha 2 and fire 2 come out as goat, haha, fire.
    std::sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        if (a.shown.count != b.shown.count)
            return a.shown.count > b.shown.count;
        return a.position < b.position;
    });
    QList<ShownAward> shown;
    for (const Ranked& r : ranked)
        shown.append(r.shown);
    return shown;
}

} // namespace Domain
