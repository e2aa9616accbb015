#pragma once

#include "Domain/Accounts/AdminUseCases.h"
#include "Presentation/Common/LoadState.h"
#include "Support/Async/Task.h"

#include <QObject>
#include <functional>
#include <memory>

namespace Presentation {

// The staff screen listing who holds which role, grouped by each member's highest role, with a search for
// any account by name. An answer for a search text that is no longer current is dropped. Main thread only.
class RolesScreenViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString membersState READ membersStateName NOTIFY membersChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(QString resultsState READ resultsStateName NOTIFY resultsChanged)
    Q_PROPERTY(bool isSearching READ isSearching NOTIFY queryChanged)

public:
    using Search = std::function<Support::Task<QList<Domain::Account>>(QString text)>;

    RolesScreenViewModel(std::shared_ptr<Domain::RoleUseCases> roles, Search search, QObject* parent = nullptr);
    ~RolesScreenViewModel() override;

    const LoadState<QList<Domain::RoleMember>>& members() const { return m_members; }
    const QString& query() const { return m_query; }
    void setQuery(const QString& query);
    const LoadState<QList<Domain::Account>>& results() const { return m_results; }

    bool isSearching() const { return !trimmedQuery().isEmpty(); }
    // The members whose highest role is `role`, in the loaded order.
    QList<Domain::RoleMember> members(Domain::Role role) const;

    Support::Task<void> refresh();
    // Call after `query` changed.
    Support::Task<void> searchChanged();

    QString membersStateName() const { return loadKindName(m_members.kind()); }
    QString resultsStateName() const { return loadKindName(m_results.kind()); }

Q_SIGNALS:
    void membersChanged();
    void queryChanged();
    void resultsChanged();

private:
    // White space, then "@" characters, taken off both ends.
    QString trimmedQuery() const;
    void setMembers(LoadState<QList<Domain::RoleMember>> members);
    void setResults(LoadState<QList<Domain::Account>> results);

    std::shared_ptr<Domain::RoleUseCases> m_roles;
    Search m_search;
    LoadState<QList<Domain::RoleMember>> m_members = LoadState<QList<Domain::RoleMember>>::loading();
    QString m_query;
    LoadState<QList<Domain::Account>> m_results = LoadState<QList<Domain::Account>>::empty();
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Presentation
