#include "Courier/Host/HostExtensionContext.h"

namespace Courier {

HostExtensionContext::HostExtensionContext(QList<std::shared_ptr<InputItem>> items, std::function<void()> completed)
    : m_items(std::move(items)), m_completed(std::move(completed))
{
}

void HostExtensionContext::completeRequest(QList<std::shared_ptr<ExtensionItem>>,
                                           std::function<void(bool expired)> completionHandler)
{
    // Nothing goes back to the sharing program; a request ends once.
    const bool expired = m_done;
    m_done = true;
    if (completionHandler)
        completionHandler(expired);
    if (!expired && m_completed)
        m_completed();
}

} // namespace Courier
