#pragma once

#include "Domain/Feed/FeaturedDigest.h"
#include "Domain/Feed/FeedMeme.h"
#include "Presentation/Common/LoadState.h"
#include "Support/Date.h"

#include <QList>
#include <optional>

namespace Presentation {

// The paging state of one list of memes (a feed tab, a profile list, a tag's memes).
struct FeedList {
    // `ready` holds the memes in server order; `failed` only when the first page failed while nothing showed.
    LoadState<QList<Domain::FeedMeme>> state = LoadState<QList<Domain::FeedMeme>>::loading();
    // The next page to ask for; pages count from 0.
    qint64 nextPage = 0;
    bool hasMore = true;
    bool isLoadingMore = false;
    // The last next-page load gave up; no further page is asked for until this is cleared.
    bool loadMoreFailed = false;
    // Memes newer than the first one shown, as the last check counted them.
    qint64 newCount = 0;

    // The memes of a ready state, else none.
    QList<Domain::FeedMeme> memes() const { return state.value().value_or(QList<Domain::FeedMeme>{}); }

    bool operator==(const FeedList&) const = default;
};

// What the featured tab shows besides its memes.
struct FeaturedStatus {
    // The drop loaded last: the newest after a load, then each older one as the tab pages back.
    std::optional<Domain::FeaturedDigest> lastDrop;
    // When the next drop is due, when known.
    std::optional<Support::Date> nextDrop;
    // Whether new drops are notified; none until loaded.
    std::optional<bool> notifies;
    // Featured memes not yet seen, as last reported.
    qint64 unseen = 0;

    bool operator==(const FeaturedStatus&) const = default;
};

} // namespace Presentation
