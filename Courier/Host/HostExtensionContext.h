#pragma once

#include "Courier/Extension/ExtensionContext.h"

#include <functional>

namespace Courier {

// The share sheet's side of courier-share: the items it was started with, and what happens when the
// extension ends the request.
class HostExtensionContext : public ExtensionContext {
public:
    HostExtensionContext(QList<std::shared_ptr<InputItem>> items, std::function<void()> completed);

    QList<std::shared_ptr<InputItem>> inputItems() const override { return m_items; }
    void completeRequest(QList<std::shared_ptr<ExtensionItem>> returningItems,
                         std::function<void(bool expired)> completionHandler) override;

private:
    QList<std::shared_ptr<InputItem>> m_items;
    std::function<void()> m_completed;
    bool m_done = false;
};

} // namespace Courier
