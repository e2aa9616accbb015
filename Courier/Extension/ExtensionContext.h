#pragma once

#include "Courier/Extension/ExtensionItem.h"

#include <QList>
#include <functional>
#include <memory>

namespace Courier {

// What the share sheet gives the extension: the share's input items, and the way to end the request.
class ExtensionContext {
public:
    virtual ~ExtensionContext() = default;

    virtual QList<std::shared_ptr<InputItem>> inputItems() const = 0;
    // Ends the share request, handing `returningItems` back to the sharing program; the handler (may be
    // empty) learns whether the request had already expired.
    virtual void completeRequest(QList<std::shared_ptr<ExtensionItem>> returningItems,
                                 std::function<void(bool expired)> completionHandler) = 0;
};

} // namespace Courier
