#pragma once

#include "Support/Async/Cancellation.h"
#include "Support/Async/Task.h"

#include <QUrl>
#include <optional>

namespace Domain {

// Brings a video under a byte budget. Implemented by the renderer's video shrinker.
class VideoShrinking {
public:
    virtual ~VideoShrinking() = default;

    // A new video inside `folder` of at most `budget` bytes, or none when the video cannot be brought under it.
    // Throws when the video cannot be read or written.
    virtual Support::Task<std::optional<QUrl>> shrunk(QUrl video, qint64 budget, QUrl folder,
                                                      Support::CancelToken cancel = {}) = 0;
};

// Shrinks nothing: with it every video over the budget is refused.
class NoVideoShrinking final : public VideoShrinking {
public:
    Support::Task<std::optional<QUrl>> shrunk(QUrl, qint64, QUrl, Support::CancelToken = {}) override
    {
        co_return std::nullopt;
    }
};

} // namespace Domain
