/*
 * Backs the roles screen. refresh loads every role member once, and members(role) groups them by
 * each member's top role. searchChanged runs the injected search for the trimmed query. Both
 * coroutines hold the shared alive flag, so an answer that arrives after destruction is ignored.
 */
#include "Presentation/Moderation/RolesScreenViewModel.h"

#include "Support/Errors.h"
#include "Support/Observation.h"

namespace Presentation {

using Domain::Account;
using Domain::RoleMember;
using Support::Observation::assign;

RolesScreenViewModel::RolesScreenViewModel(std::shared_ptr<Domain::RoleUseCases> roles, Search search, QObject* parent)
    : QObject(parent), m_roles(std::move(roles)), m_search(std::move(search))
{
}

RolesScreenViewModel::~RolesScreenViewModel()
{
    *m_alive = false;
}

void RolesScreenViewModel::setQuery(const QString& query)
{
    assign(this, m_query, query, &RolesScreenViewModel::queryChanged);
}

void RolesScreenViewModel::setMembers(LoadState<QList<RoleMember>> members)
{
    assign(this, m_members, std::move(members), &RolesScreenViewModel::membersChanged);
}

void RolesScreenViewModel::setResults(LoadState<QList<Account>> results)
{
    assign(this, m_results, std::move(results), &RolesScreenViewModel::resultsChanged);
}

// Example: "  @@ann@ " trims to "@@ann@" and then loses its at signs at both ends to become "ann";
// a query of only at signs becomes empty.
QString RolesScreenViewModel::trimmedQuery() const
{
    QString text = m_query.trimmed();
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text[start] == u'@')
        ++start;
    while (end > start && text[end - 1] == u'@')
        --end;
    return text.mid(start, end - start);
}

QList<RoleMember> RolesScreenViewModel::members(Domain::Role role) const
{
    QList<RoleMember> result;
    // Nothing is grouped until the list is ready, so loading, empty and failed all give no
    // members.
    if (!m_members.isReady())
        return result;
    for (const RoleMember& member : *m_members.value()) {
        if (member.topRole() == role)
            result.append(member);
    }
    return result;
}

Support::Task<void> RolesScreenViewModel::refresh()
{
    // Loading is shown only over an empty or failed state; a ready list stays visible while it
    // reloads.
    if (m_members.kind() == LoadKind::empty || m_members.kind() == LoadKind::failed)
        setMembers(LoadState<QList<RoleMember>>::loading());
    const auto alive = m_alive;
    const auto roles = m_roles;
    std::optional<QList<RoleMember>> answer;
    try {
        answer = co_await roles->roleMembers();
    } catch (const Support::CancellationError&) {
        co_return;
    } catch (...) {
        // Not shown: the list's state tells the screen.
    }
    if (!*alive)
        co_return;
    // An empty answer becomes the empty state rather than ready; a failure replaces only a list
    // that is not ready.
    if (answer)
        setMembers(answer->isEmpty() ? LoadState<QList<RoleMember>>::empty() : LoadState<QList<RoleMember>>::ready(*answer));
    else if (!m_members.isReady())
        setMembers(LoadState<QList<RoleMember>>::failed());
}

Support::Task<void> RolesScreenViewModel::searchChanged()
{
    // A blank query clears the results without calling the search.
    const QString term = trimmedQuery();
    if (term.isEmpty()) {
        setResults(LoadState<QList<Account>>::empty());
        co_return;
    }
    setResults(LoadState<QList<Account>>::loading());
    const auto alive = m_alive;
    // The search function is copied first, so the call does not rely on this object staying alive.
    const Search search = m_search;
    const QList<Account> found = co_await search(term);
    // A newer text has its own search running; this answer belongs to the old one.
    if (!*alive || trimmedQuery() != term)
        co_return;
    setResults(found.isEmpty() ? LoadState<QList<Account>>::empty() : LoadState<QList<Account>>::ready(found));
}

} // namespace Presentation
