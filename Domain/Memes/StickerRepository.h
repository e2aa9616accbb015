#pragma once

#include "Domain/Memes/StickerSource.h"
#include "Support/Async/Task.h"

#include <optional>

namespace Domain {

// The built-in stickers and those the app's server lists. Implemented by the data layer.
class StickerRepository {
public:
    virtual ~StickerRepository() = default;

    // Never fails.
    virtual Support::Task<QList<StickerSource>> stickers() = 0;
    // The picture file of a built-in sticker, when there is one.
    virtual std::optional<QUrl> linkForBundled(const QString& name) = 0;
};

} // namespace Domain
