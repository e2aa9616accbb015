#pragma once

#include "Support/Async/Task.h"

#include <QString>
#include <optional>

namespace Presentation {

// Where the publish screen hands each post it has just made, so that the feeds show it on top: the app-wide list
// of the user's fresh posts answers it. Main thread only; never fails.
class FreshPosts {
public:
    virtual ~FreshPosts() = default;
    // The server's id of the new post, when it gave one.
    virtual Support::Task<void> posted(std::optional<QString> id) = 0;
};

} // namespace Presentation
