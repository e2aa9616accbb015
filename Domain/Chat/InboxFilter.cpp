/*
 * Maps each inbox filter to its raw text and back, and decides whether a thread passes a filter.
 * Parsing walks the list of every filter and compares raw texts, so `rawValue` and
 * `allInboxFilters` must stay in step for a filter to be parsable.
 */
#include "Domain/Chat/InboxFilter.h"

namespace Domain {

const QList<InboxFilter>& allInboxFilters()
{
    static const QList<InboxFilter> cases{InboxFilter::all, InboxFilter::unread, InboxFilter::people,
                                          InboxFilter::groups};
    return cases;
}

QString rawValue(InboxFilter filter)
{
    switch (filter) {
    case InboxFilter::all: return QStringLiteral("all");
    case InboxFilter::unread: return QStringLiteral("unread");
    case InboxFilter::people: return QStringLiteral("people");
    case InboxFilter::groups: return QStringLiteral("groups");
    }
    // Only a value outside the enum reaches here; its empty text differs from every listed
    // filter's raw text.
    return {};
}

std::optional<InboxFilter> inboxFilter(QStringView raw)
{
    for (InboxFilter filter : allInboxFilters()) {
        if (rawValue(filter) == raw)
            return filter;
    }
    return std::nullopt;
}

bool includes(InboxFilter filter, const ChatThread& thread, const std::optional<QString>& viewerId)
{
    switch (filter) {
    case InboxFilter::all: return true;
    case InboxFilter::unread: return thread.isUnread(viewerId);
    case InboxFilter::people: return !thread.isPublic && !thread.isGroup();
    case InboxFilter::groups: return thread.isGroup();
    }
    // A value outside the enum passes no thread.
    return false;
}

} // namespace Domain
