/*
 * Backs the new-chat sheet. The query becomes a trimmed needle, and search() filters the whole
 * contact list by it, then appends wider-search results that are neither already listed nor the
 * viewer. load() shows that answer only if no newer load began. Picks are kept by account id, and
 * start() hands them to the inbox chat call, then records either the thread or a failure text. A
 * shared alive flag, cleared by the destructor, stops coroutines that finish late from touching
 * members, and the invokable wrappers spawn these tasks and map rows of the shown people to
 * accounts.
 */
#include "Presentation/Chat/NewChatViewModel.h"

#include "Presentation/Common/OptionalText.h"
#include "Presentation/Common/ViewModelGone.h"
#include "Support/Async/Spawn.h"
#include "Support/Errors.h"
#include "Support/Localization.h"
#include "Support/Observation.h"
#include "Support/Text/Collation.h"
#include "Support/Text/Trimming.h"

#include <QSet>

namespace Presentation {

using Domain::Account;
using Support::Observation::assign;
using Accounts = NewChatViewModel::Accounts;

namespace {

// The typed name without spaces and tabs around it and without at signs at its ends: " @ann" finds "ann".
QString newChatNeedle(const QString& query)
{
    // Example: " @@ann@ " trims to "@@ann@", then the loops strip two leading and one trailing at
    // sign, leaving "ann"; a query of only at signs gives an empty needle, which lists every
    // contact.
    QString needle = Support::Text::trimmedWhitespace(query);
    qsizetype start = 0;
    qsizetype end = needle.size();
    while (start < end && needle[start] == u'@')
        ++start;
    while (end > start && needle[end - 1] == u'@')
        --end;
    return needle.mid(start, end - start);
}

// One row per account in order; isPicked compares ids, so a picked copy whose other fields differ
// still marks the row.
QVariantList newChatAccountsForView(const Accounts& accounts, const Accounts& picked)
{
    QVariantList rows;
    for (const Account& account : accounts) {
        const bool isPicked =
            std::any_of(picked.begin(), picked.end(), [&](const Account& other) { return other.id == account.id; });
        rows.append(QVariantMap{{QStringLiteral("accountId"), account.id},
                                {QStringLiteral("username"), optionalTextForView(account.username)},
                                {QStringLiteral("isPicked"), isPicked}});
    }
    return rows;
}

} // namespace

NewChatViewModel::NewChatViewModel(std::shared_ptr<Domain::InboxUseCases> inbox, SearchPeople searchPeople,
                                   QObject* parent)
    : QObject(parent), m_inbox(std::move(inbox)), m_searchPeople(std::move(searchPeople))
{
    // People rows carry isPicked, so any change of picks must also make the people list redraw.
    connect(this, &NewChatViewModel::pickedChanged, this, &NewChatViewModel::peopleChanged);
}

// Suspended coroutines hold their own copy of this flag and check it before writing members.
NewChatViewModel::~NewChatViewModel()
{
    *m_alive = false;
}

// MARK: - Properties

void NewChatViewModel::setQuery(const QString& query)
{
    assign(this, m_query, query, &NewChatViewModel::queryChanged);
}

void NewChatViewModel::setFailure(const std::optional<QString>& failure)
{
    assign(this, m_failure, failure, &NewChatViewModel::failureChanged);
}

void NewChatViewModel::setPeople(LoadState<Accounts> people)
{
    assign(this, m_people, std::move(people), &NewChatViewModel::peopleChanged);
}

void NewChatViewModel::setPicked(const Accounts& picked)
{
    assign(this, m_picked, picked, &NewChatViewModel::pickedChanged);
}

void NewChatViewModel::setIsStarting(bool value)
{
    assign(this, m_isStarting, value, &NewChatViewModel::isStartingChanged);
}

QVariantList NewChatViewModel::peopleForView() const
{
    // Rows come only from a ready state; loading, empty and failed show none.
    return newChatAccountsForView(m_people.value().value_or(Accounts{}), m_picked);
}

QVariantList NewChatViewModel::pickedForView() const
{
    return newChatAccountsForView(m_picked, m_picked);
}

QVariant NewChatViewModel::failureForView() const
{
    return optionalTextForView(m_failure);
}

void NewChatViewModel::setFailureForView(const QVariant& failure)
{
    setFailure(optionalTextFromView(failure));
}

QVariant NewChatViewModel::startedThreadIdForView() const
{
    // Null until a chat has started.
    return m_started ? QVariant(m_started->id) : QVariant();
}

// MARK: - Search

Support::Task<void> NewChatViewModel::load()
{
    // Example: loads 1 and 2 overlap and load 1 answers last; its generation 1 no longer equals 2,
    // so its answer is dropped.
    const quint64 generation = ++m_loadGeneration;
    const auto alive = m_alive;
    std::optional<Accounts> found;
    try {
        // The needle is read from the query when the load begins; later typing needs another load.
        found = co_await search(newChatNeedle(m_query));
    } catch (const Support::CancellationError&) {
        // A cancelled search leaves the people state as it was.
        co_return;
    } catch (...) {
        // Shown as the failed state below, also in place of results shown before.
    }
    // The user typed on: the newer search decides what is shown.
    if (!*alive || generation != m_loadGeneration)
        co_return;
    // An empty answer shows the empty state, never a ready empty list.
    if (!found)
        setPeople(LoadState<Accounts>::failed());
    else
        setPeople(found->isEmpty() ? LoadState<Accounts>::empty() : LoadState<Accounts>::ready(*found));
}

Support::Task<std::optional<Accounts>> NewChatViewModel::search(QString needle)
{
    // Local copies keep the inbox and the callback usable across the suspensions below.
    const auto alive = m_alive;
    const auto inbox = m_inbox;
    const SearchPeople searchPeople = m_searchPeople;
    // The whole messaging list is asked for; the needle filters it here.
    const Accounts contacts = co_await inbox->people(QString());
    // An empty needle returns every contact and skips the viewer and wider lookups.
    if (needle.isEmpty())
        co_return contacts;

    Accounts result;
    {
        Support::Text::LocalizedContainment containment(needle);
        for (const Account& contact : contacts) {
            // Contacts without a username never match a nonempty needle.
            if (contact.username && containment.isFoundIn(*contact.username))
                result.append(contact);
        }
    }
    const std::optional<Account> viewer = co_await inbox->viewer();
    // Stops if the view model was destroyed during the awaits above; load() checks the flag too
    // before writing state.
    throwIfViewModelGone(alive);
    // Example: contacts match a and b, the viewer is v, the wider search answers b, c, v, c; only
    // one c is appended, since each added id joins the set.
    QSet<QString> excluded;
    for (const Account& contact : result)
        excluded.insert(contact.id);
    if (viewer)
        excluded.insert(viewer->id);
    if (searchPeople) {
        const Accounts wider = co_await searchPeople(needle);
        for (const Account& account : wider) {
            if (excluded.contains(account.id))
                continue;
            excluded.insert(account.id);
            result.append(account);
        }
    }
    // Matching contacts first in their own order, then new wider results in theirs.
    co_return result;
}

// MARK: - Picking and starting

void NewChatViewModel::toggle(const Account& account)
{
    Accounts picked = m_picked;
    const auto at = std::find_if(picked.begin(), picked.end(), [&](const Account& other) { return other.id == account.id; });
    if (at != picked.end())
        picked.erase(at);
    else
        picked.append(account);
    setPicked(picked);
}

bool NewChatViewModel::isPicked(const Account& account) const
{
    return std::any_of(m_picked.begin(), m_picked.end(), [&](const Account& other) { return other.id == account.id; });
}

Support::Task<void> NewChatViewModel::start()
{
    // The isStarting guard keeps a second tap from starting a second chat.
    if (m_picked.isEmpty() || m_isStarting)
        co_return;
    setIsStarting(true);
    const auto alive = m_alive;
    const auto inbox = m_inbox;
    std::optional<Domain::ChatThread> thread;
    std::optional<QString> reason;
    bool cancelled = false;
    try {
        thread = co_await inbox->chat(m_picked);
    } catch (const Support::CancellationError&) {
        cancelled = true;
    } catch (const Support::Error& error) {
        // A server-given reason is shown as it is; without one, the generic text below is used.
        reason = error.serverReason();
    } catch (...) {
    }
    if (!*alive)
        co_return;
    // A cancellation records neither thread nor failure; only isStarting is cleared.
    if (thread)
        assign(this, m_started, thread, &NewChatViewModel::startedChanged);
    else if (!cancelled)
        setFailure(reason ? *reason : Support::Localization::text("Couldn't start that chat."));
    setIsStarting(false);
}

Support::Task<void> NewChatViewModel::start(Account account)
{
    // Replaces all picks; if a chat is already starting, start() returns at once and only this
    // pick remains.
    setPicked({account});
    co_await start();
}

// MARK: - QML

std::optional<Account> NewChatViewModel::personAt(int row) const
{
    // Rows index the ready list exactly as peopleForView built it; a row outside it, or a state
    // that is not ready, gives none, so the row invokables do nothing.
    const Accounts shown = m_people.value().value_or(Accounts{});
    if (row < 0 || row >= shown.size())
        return std::nullopt;
    return shown[row];
}

void NewChatViewModel::startLoad()
{
    // Runs detached; the coroutine's own alive and generation checks decide what it may still
    // change.
    Support::spawn(load());
}

void NewChatViewModel::startChat()
{
    Support::spawn(start());
}

void NewChatViewModel::toggleAt(int row)
{
    if (const std::optional<Account> person = personAt(row))
        toggle(*person);
}

void NewChatViewModel::startChatWithAt(int row)
{
    if (const std::optional<Account> person = personAt(row))
        Support::spawn(start(*person));
}

} // namespace Presentation
