#pragma once

#include "Domain/Memes/StickerSource.h"
#include "Support/Async/Cancellation.h"
#include "Support/Async/Task.h"

namespace Domain {

// The GIF service's stickers, in pages numbered from 0. Implemented by the data layer.
class GiphyStickerRepository {
public:
    virtual ~GiphyStickerRepository() = default;

    virtual Support::Task<GiphyStickerPage> trendingStickers(int page, Support::CancelToken cancel = {}) = 0;
    virtual Support::Task<GiphyStickerPage> searchStickers(QString query, int page,
                                                           Support::CancelToken cancel = {}) = 0;
};

} // namespace Domain
