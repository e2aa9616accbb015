/*
 * Answers every preview request with no card, fetching nothing.
 */
#include "Domain/Chat/LinkPreview.h"

namespace Domain {

Support::Task<std::optional<LinkPreview>> NoLinkPreviews::preview(QUrl)
{
    co_return std::nullopt;
}

} // namespace Domain
