#pragma once

#include "Domain/Chat/ChatThread.h"

#include <QList>
#include <QString>
#include <optional>

namespace Domain {

// The filters of the inbox list. Public rooms pass only `all` and, when unread, `unread`.
enum class InboxFilter {
    all,
    // Marked unread, or an unread latest message not written by the viewer.
    unread,
    // Direct chats: not public and no group.
    people,
    groups,
};

// Raw texts "all", "unread", "people", "groups".
QString rawValue(InboxFilter filter);
// Exact and case-sensitive: "Unread" is no filter.
std::optional<InboxFilter> inboxFilter(QStringView rawValue);
// Every filter, in the order shown.
const QList<InboxFilter>& allInboxFilters();
bool includes(InboxFilter filter, const ChatThread& thread, const std::optional<QString>& viewerId);

} // namespace Domain
