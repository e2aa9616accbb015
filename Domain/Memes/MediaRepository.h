#pragma once

#include "Domain/Memes/MemeBackground.h"
#include "Domain/Memes/PreparedMedia.h"
#include "Support/Async/Cancellation.h"
#include "Support/Async/Task.h"

namespace Domain {

// Fetches and measures a document's background media. Implemented by the data layer.
class MediaRepository {
public:
    virtual ~MediaRepository() = default;

    // A template's picture or GIF fetched to a local file, or the named photo or video inside `assets`, with its
    // kind and size in pixels. Fails when the media cannot be fetched or read.
    virtual Support::Task<PreparedMedia> prepare(MemeBackground background, QUrl assets,
                                                 Support::CancelToken cancel = {}) = 0;
};

} // namespace Domain
