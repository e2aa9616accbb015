#pragma once

#include "Domain/Chat/ChatThread.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace Presentation {

// The paging of the inbox's chat list: the cursor of the next older page and which shown chats came from
// older pages, so that fetching the first page again keeps the older chats already loaded.
struct InboxPages {
    // None before the first page and once nothing older remains.
    std::optional<QString> nextBefore;
    // Ids of shown chats that older pages brought in.
    QSet<QString> olderIds;

    // The page's chats followed by the shown chats of older pages that the page does not list again.
    QList<Domain::ChatThread> applyFirstPage(const QList<Domain::ChatThread>& page, std::optional<QString> pageNextBefore,
                                             const QList<Domain::ChatThread>& shown);
    // The shown chats followed by the page's chats not shown yet; the cursor moves past the page.
    QList<Domain::ChatThread> applyOlderPage(const QList<Domain::ChatThread>& page, std::optional<QString> pageNextBefore,
                                             const QList<Domain::ChatThread>& shown);

    bool operator==(const InboxPages&) const = default;
};

} // namespace Presentation
