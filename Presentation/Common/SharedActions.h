#pragma once

#include "Presentation/Common/MemeEditsOverlay.h"
#include "Support/Async/Task.h"

#include <QString>
#include <memory>
#include <optional>

namespace Presentation {

// What the screens outside the feed use of the app-wide action centre: who is looking, and where short
// confirmations and failure messages go. The app's one action centre answers it for every screen.
class SharedActions {
public:
    virtual ~SharedActions() = default;
    // The signed-in viewer's account id; none until the viewer is loaded.
    virtual std::optional<QString> viewerAccountId() const = 0;
    // Loads the viewer; never fails.
    virtual Support::Task<void> loadViewer() = 0;
    virtual void setToast(std::optional<QString> toast) = 0;
    virtual void setFailure(std::optional<QString> failure) = 0;
    // The app-wide overlay of locally changed memes.
    virtual std::shared_ptr<MemeEditsOverlay> edits() const = 0;
};

} // namespace Presentation
