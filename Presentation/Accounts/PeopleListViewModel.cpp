/*
 * Loads one kind of people list chosen by the PeopleSource, holds it as a LoadState and mirrors
 * each new state into the PeopleListModel. load makes sure the viewer is known, fetches for the
 * current query and keeps only the newest load's answer. Follow toggles change the row first and
 * restore it on failure; unblock removes the row only after success. Coroutines keep a copy of
 * m_alive and stop after the destructor clears it.
 */
#include "Presentation/Accounts/PeopleListViewModel.h"

#include "Presentation/Common/ViewModelGone.h"
#include "Support/Async/Spawn.h"
#include "Support/Localization.h"
#include "Support/Observation.h"

namespace Presentation {

using Domain::Person;
using Support::Localization::text;

PeopleListViewModel::PeopleListViewModel(PeopleSource source, std::shared_ptr<Domain::PeopleUseCases> people,
                                         std::shared_ptr<MemeActions> actions, ContactEmails contactEmails,
                                         QObject* parent)
    : QObject(parent), m_source(std::move(source)), m_people(std::move(people)), m_actions(std::move(actions)),
      m_contactEmails(std::move(contactEmails))
{
}

PeopleListViewModel::~PeopleListViewModel()
{
    *m_alive = false;
}

void PeopleListViewModel::setQuery(const QString& query)
{
    Support::Observation::assign(this, m_query, query, &PeopleListViewModel::queryChanged);
}

void PeopleListViewModel::setState(LoadState<People> state)
{
    // When assign returns false, the model is left alone; a state without a value empties the
    // model.
    if (!Support::Observation::assign(this, m_state, std::move(state), &PeopleListViewModel::stateChanged))
        return;
    m_model.setPeople(m_state.value().value_or(People{}));
}

bool PeopleListViewModel::isMe(const Person& person) const
{
    // Reads the action centre's viewer, not the id held by the model.
    const std::optional<QString>& viewer = m_actions->viewer().accountId;
    return viewer && *viewer == person.account.id;
}

Support::Task<void> PeopleListViewModel::load()
{
    // Incremented before any await: if loads 1 and 2 overlap and load 1 ends last, it sees 1 ≠ 2
    // and drops its answer.
    const quint64 generation = ++m_loadGeneration;
    const auto alive = m_alive;
    std::optional<People> loaded;
    try {
        // The viewer is loaded only when its id is unknown; the model gets it before the fetch so
        // isMe is right when rows arrive.
        if (!m_actions->viewer().accountId) {
            co_await m_actions->loadViewer();
            throwIfViewModelGone(alive);
        }
        m_model.setViewerId(m_actions->viewer().accountId);
        loaded = co_await fetch(m_query);
    } catch (...) {
        // Shown as the failed state below, unless a list is already shown; the error itself never is.
    }
    // A newer load (the user typed on) decides what the list shows.
    if (!*alive || generation != m_loadGeneration)
        co_return;
    // An empty answer becomes the empty state; a failed refresh keeps an already ready list
    // instead of replacing it.
    if (loaded)
        setState(loaded->isEmpty() ? LoadState<People>::empty() : LoadState<People>::ready(*loaded));
    else if (!m_state.isReady())
        setState(LoadState<People>::failed());
}

Support::Task<PeopleListViewModel::People> PeopleListViewModel::fetch(QString query)
{
    const auto alive = m_alive;
    // Sources without an account pass a default-constructed Account.
    const Domain::Account whose = m_source.account.value_or(Domain::Account());
    switch (m_source.kind) {
    case PeopleSource::Kind::followers:
        // Only followers, following and search use the query.
        co_return co_await m_people->followers(whose, query);
    case PeopleSource::Kind::following:
        co_return co_await m_people->following(whose, query);
    case PeopleSource::Kind::suggestions:
        co_return co_await m_people->suggestions();
    case PeopleSource::Kind::search:
        co_return co_await m_people->search(query);
    case PeopleSource::Kind::blocked: {
        const QList<Domain::Account> accounts = co_await m_people->blocked();
        People result;
        result.reserve(accounts.size());
        for (const Domain::Account& account : accounts)
            result.append(Person{account, false});
        co_return result;
    }
    case PeopleSource::Kind::contacts: {
        const std::optional<QStringList> emails = co_await m_contactEmails();
        throwIfViewModelGone(alive);
        // A refusal yields an empty list, which load shows as the empty state.
        if (!emails) {
            // Stays true for the life of the list, also after a later load that may read the contacts.
            Support::Observation::assign(this, m_contactsDenied, true, &PeopleListViewModel::contactsDeniedChanged);
            co_return People{};
        }
        co_return co_await m_people->friends(*emails);
    }
    }
    co_return People{};
}

void PeopleListViewModel::setFollows(const QString& accountId, bool follows)
{
    // Does nothing unless a list is ready; it edits a copy and sets it as a new ready state.
    if (!m_state.isReady())
        return;
    People people = *m_state.value();
    for (Person& row : people) {
        if (row.account.id == accountId) {
            row.follows = follows;
            setState(LoadState<People>::ready(people));
            return;
        }
    }
}

Support::Task<void> PeopleListViewModel::toggleFollow(Person person)
{
    const bool followed = person.follows;
    const auto alive = m_alive;
    // The row flips before the request; the value passed in still holds the old flag to restore.
    setFollows(person.account.id, !followed);
    bool done = true;
    try {
        if (followed)
            co_await m_people->unfollow(person.account);
        else
            co_await m_people->follow(person.account);
    } catch (...) {
        done = false;
    }
    // Nothing is restored once the object is gone.
    if (!*alive || done)
        co_return;
    setFollows(person.account.id, followed);
    m_actions->setFailure(text("Couldn't change that. Try again."));
}

Support::Task<void> PeopleListViewModel::unblock(Person person)
{
    const auto alive = m_alive;
    bool done = true;
    try {
        co_await m_people->unblock(person.account);
    } catch (...) {
        done = false;
    }
    if (!*alive)
        co_return;
    if (!done) {
        m_actions->setFailure(text("Couldn't unblock them."));
        co_return;
    }
    // Removes every row with that account id; an emptied list becomes the empty state.
    People remaining = m_state.value().value_or(People{});
    remaining.removeIf([&](const Person& row) { return row.account.id == person.account.id; });
    setState(remaining.isEmpty() ? LoadState<People>::empty() : LoadState<People>::ready(remaining));
    // The toast's name is empty when the account has no username.
    m_actions->setToast(text("Unblocked %1", person.account.username.value_or(QString())));
}

// MARK: - QML

void PeopleListViewModel::startLoad()
{
    Support::spawn(load());
}

void PeopleListViewModel::toggleFollowAt(int row)
{
    // Rows index the model's current people; out-of-range rows are ignored.
    if (row >= 0 && row < m_model.people().size())
        Support::spawn(toggleFollow(m_model.people().at(row)));
}

void PeopleListViewModel::unblockAt(int row)
{
    if (row >= 0 && row < m_model.people().size())
        Support::spawn(unblock(m_model.people().at(row)));
}

} // namespace Presentation
