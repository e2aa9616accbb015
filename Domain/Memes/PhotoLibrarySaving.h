#pragma once

#include "Support/Async/Task.h"

#include <QUrl>

namespace Domain {

// Adds a local file to the user's photo library. Supplied by the app that hosts the core; on failure its error
// reaches the caller unchanged and nothing was added.
class PhotoLibrarySaving {
public:
    virtual ~PhotoLibrarySaving() = default;
    virtual Support::Task<void> save(QUrl file, bool isVideo) = 0;
};

} // namespace Domain
