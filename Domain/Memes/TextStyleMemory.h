#pragma once

#include "Domain/Memes/TextStyle.h"

#include <optional>

namespace Domain {

// Remembers the last caption style, also across restarts. Implemented by the data layer.
class TextStyleMemory {
public:
    virtual ~TextStyleMemory() = default;

    virtual std::optional<TextStyle> lastStyle() = 0;
    virtual void remember(const TextStyle& style) = 0;
};

} // namespace Domain
