#pragma once

#include "Domain/Accounts/PeopleUseCases.h"
#include "Presentation/Accounts/PeopleListModel.h"
#include "Presentation/Accounts/PeopleSource.h"
#include "Presentation/Common/LoadState.h"
#include "Presentation/Feed/MemeActions.h"
#include "Support/Async/Task.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace Presentation {

// A screen that lists people: followers, followed accounts, suggestions, a search, friends from the contacts
// or the blocked accounts. Follows and unfollows change the row at once and are undone on refusal;
// confirmations and failures go to the shared action centre. Confined to the main thread.
class PeopleListViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool isSearchable READ isSearchable CONSTANT)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(QString stateKind READ stateKindName NOTIFY stateChanged)
    Q_PROPERTY(bool contactsDenied READ contactsDenied NOTIFY contactsDeniedChanged)
    Q_PROPERTY(QAbstractItemModel* people READ peopleModel CONSTANT)

public:
    using People = QList<Domain::Person>;
    // Reads the e-mail addresses of the device's contacts on the main thread; none when access was refused.
    using ContactEmails = std::function<Support::Task<std::optional<QStringList>>()>;

    PeopleListViewModel(PeopleSource source, std::shared_ptr<Domain::PeopleUseCases> people,
                        std::shared_ptr<MemeActions> actions, ContactEmails contactEmails,
                        QObject* parent = nullptr);
    ~PeopleListViewModel() override;

    const PeopleSource& source() const { return m_source; }
    QString title() const { return m_source.title(); }
    bool isSearchable() const { return m_source.isSearchable(); }
    // The search text as typed.
    QString query() const { return m_query; }
    void setQuery(const QString& query);
    const LoadState<People>& state() const { return m_state; }
    bool contactsDenied() const { return m_contactsDenied; }
    const std::shared_ptr<MemeActions>& actions() const { return m_actions; }
    bool isMe(const Domain::Person& person) const;

    // Loads the list for the current query. An answer for a load that a newer one replaced is dropped.
    Support::Task<void> load();
    Support::Task<void> toggleFollow(Domain::Person person);
    Support::Task<void> unblock(Domain::Person person);

    // What QML calls; each starts the matching job above for a row of `people`.
    Q_INVOKABLE void startLoad();
    Q_INVOKABLE void toggleFollowAt(int row);
    Q_INVOKABLE void unblockAt(int row);

    QString stateKindName() const { return loadKindName(m_state.kind()); }
    PeopleListModel* peopleModel() { return &m_model; }

Q_SIGNALS:
    void queryChanged();
    void stateChanged();
    void contactsDeniedChanged();

private:
    Support::Task<People> fetch(QString query);
    void setState(LoadState<People> state);
    // Sets the follow flag of the first row of that account, when the list shows it.
    void setFollows(const QString& accountId, bool follows);

    PeopleSource m_source;
    std::shared_ptr<Domain::PeopleUseCases> m_people;
    std::shared_ptr<MemeActions> m_actions;
    ContactEmails m_contactEmails;

    QString m_query;
    LoadState<People> m_state = LoadState<People>::loading();
    bool m_contactsDenied = false;
    PeopleListModel m_model;
    // Counts loads; only the newest one's answer is shown.
    quint64 m_loadGeneration = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Presentation
