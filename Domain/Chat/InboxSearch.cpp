/*
 * Filters the loaded threads for the inbox search. The query is first trimmed to its core, a
 * locale-aware containment test is built once from that core, and then each thread must pass the
 * filter and match on its title, a person's user name or its latest message text.
 */
#include "Domain/Chat/InboxSearch.h"

#include "Support/Text/Collation.h"
#include "Support/Text/UnicodeProperties.h"

namespace Domain::InboxSearch {

namespace {

// White space, newlines and "@" at both ends, so a query typed as a mention searches for the bare name.
QStringView inboxQueryCore(QStringView query)
{
    // Example: "  @alice " becomes "alice"; a query made only of "@" and spaces becomes empty and
    // so matches every thread.
    const auto dropped = [](QChar c) { return c == u'@' || Support::Text::isWhiteSpace(c.unicode()); };
    while (!query.isEmpty() && dropped(query.front()))
        query = query.sliced(1);
    while (!query.isEmpty() && dropped(query.back()))
        query.chop(1);
    return query;
}

bool inboxThreadMatches(const ChatThread& thread, const std::optional<QString>& viewerId,
                        Support::Text::LocalizedContainment& query)
{
    // The first field that contains the query settles it; people without a user name are skipped.
    if (query.isFoundIn(thread.title(viewerId)))
        return true;
    for (const ChatParticipant& person : thread.people()) {
        if (person.account.username && query.isFoundIn(*person.account.username))
            return true;
    }
    return thread.latestMessage && query.isFoundIn(thread.latestMessage->text);
}

} // namespace

QList<ChatThread> threads(const QList<ChatThread>& threads, QStringView query, InboxFilter filter,
                          const std::optional<QString>& viewerId, const QLocale& locale)
{
    const QStringView core = inboxQueryCore(query);
    // Built only for a non-empty core, so an empty query skips matching and keeps every thread the
    // filter passes.
    std::optional<Support::Text::LocalizedContainment> containment;
    if (!core.isEmpty())
        containment.emplace(core, locale);
    QList<ChatThread> result;
    for (const ChatThread& thread : threads) {
        if (!includes(filter, thread, viewerId))
            continue;
        if (containment && !inboxThreadMatches(thread, viewerId, *containment))
            continue;
        result.append(thread);
    }
    return result;
}

} // namespace Domain::InboxSearch
