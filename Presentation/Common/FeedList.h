#pragma once

#include "Domain/Feed/FeedMeme.h"
#include "Presentation/Common/LoadState.h"

#include <QList>

namespace Presentation {

// The state of one list of memes that loads page by page from page 0.
struct FeedList {
    LoadState<QList<Domain::FeedMeme>> state = LoadState<QList<Domain::FeedMeme>>::loading();
    // The page the next page request asks for.
    int nextPage = 0;
    bool hasMore = true;
    bool isLoadingMore = false;
    bool loadMoreFailed = false;
    int newCount = 0;

    // The memes of a ready state, else none.
    QList<Domain::FeedMeme> memes() const { return state.value().value_or(QList<Domain::FeedMeme>{}); }

    bool operator==(const FeedList&) const = default;
};

} // namespace Presentation
