/*
 * Turns the server's social graph into Person lists marked with whether the signed-in user follows
 * each account, and carries out follows, blocks and reports for that user. The followed ids sit in
 * m_followed, labelled with the account they were loaded for. followedIds fills it from the
 * repository, and people reads it to mark each listed account. follow, unfollow, block and search
 * change it through updateFollowed only while it carries the acting account's id. Actions aimed at
 * another account first pass requireOtherSignedInUser, which refuses before anything is sent. Most
 * operations keep the object alive through shared_from_this across their waits; the others copy
 * the one shared_ptr they use.
 */
#include "Domain/Accounts/PeopleUseCases.h"

#include "Domain/Accounts/AccountError.h"
#include "Domain/Accounts/AccountRules.h"
#include "Domain/Feed/Moderation/ModerationUseCasesImpl.h"
#include "Support/Errors.h"
#include "Support/Text/ScalarIterator.h"
#include "Support/Text/Trimming.h"
#include "Support/Text/UnicodeProperties.h"

#include <algorithm>

namespace Domain {

namespace {

// Search and filter texts lose white space, line breaks and "@" at both ends.
QString trimmedPeopleQuery(QStringView text)
{
    // The walk goes by whole scalars from both ends. For example, "  @bob " gives "bob".
    const auto strip = [](char32_t c) { return c == U'@' || Support::Text::isWhiteSpace(c); };
    Support::Text::ScalarIterator front(text);
    qsizetype start = 0;
    while (front.hasNext() && strip(front.next()))
        start = front.index();
    Support::Text::ScalarIterator back(text, text.size());
    qsizetype end = text.size();
    // The back walk stops at start so it never crosses what the front already stripped. A text
    // made only of stripped characters, such as " @ ", leaves start equal to end and gives an
    // empty string.
    while (back.index() > start && strip(back.previous()))
        end = back.index();
    return start < end ? text.sliced(start, end - start).toString() : QString();
}

} // namespace

PeopleUseCasesImpl::PeopleUseCasesImpl(std::shared_ptr<PeopleRepository> repository,
                                       std::shared_ptr<SessionRepository> sessions,
                                       std::shared_ptr<NotificationRequesting> notifications)
    : m_repository(std::move(repository)), m_sessions(std::move(sessions)), m_notifications(std::move(notifications))
{
}

// Restores the session and returns the signed-in account's id. It throws needsSignIn when nobody
// is signed in, and notYourself when the target is that same account. It copies m_sessions so the
// pointer outlives the wait.
Support::Task<QString> PeopleUseCasesImpl::requireOtherSignedInUser(Account target)
{
    const auto sessions = m_sessions;
    const Session session = co_await sessions->restore();
    if (!session.account)
        throw AccountError(AccountError::Kind::needsSignIn);
    if (session.account->id == target.id)
        throw AccountError(AccountError::Kind::notYourself);
    co_return QString(session.account->id);
}

// Ignoring another account's cache means a change made while a different account is cached can't
// leak into it. Inserting an id already there, or removing one that is absent, changes nothing.
void PeopleUseCasesImpl::updateFollowed(const QString& accountId, const QString& target, bool follows)
{
    if (!m_followed || m_followed->accountId != accountId)
        return;
    if (follows)
        m_followed->ids.insert(target);
    else
        m_followed->ids.remove(target);
}

Support::Task<QSet<QString>> PeopleUseCasesImpl::followedIds()
{
    const auto self = shared_from_this();
    const Session session = co_await m_sessions->restore();
    // When signed out, this gives an empty set without asking the server.
    if (!session.account)
        co_return QSet<QString>{};
    co_return co_await followedIds(session.account->id);
}

Support::Task<QSet<QString>> PeopleUseCasesImpl::followedIds(QString accountId)
{
    const auto self = shared_from_this();
    // A hit gives a copy, so callers can change their set without touching the cache.
    if (m_followed && m_followed->accountId == accountId)
        co_return QSet<QString>(m_followed->ids);
    if (m_followed)
        m_followed.reset(); // another account's follows
    QList<Account> accounts;
    // Cancellation is rethrown so a cancelled caller stops. Any other failure gives an empty set
    // and caches nothing, so the next read tries the server again.
    try {
        accounts = co_await m_repository->following(accountId);
    } catch (const Support::CancellationError&) {
        throw;
    } catch (...) {
        // Everybody shows as not followed until a later read loads the list.
        co_return QSet<QString>{};
    }
    QSet<QString> ids;
    for (const Account& account : accounts)
        ids.insert(account.id);
    // A late answer for an account that is no longer the one cached does not push out the newer cache.
    if (!m_followed || m_followed->accountId == accountId)
        m_followed = FollowedIds{accountId, ids};
    co_return ids;
}

// Marks each account from the cached follows and keeps only the first of repeated ids, in the
// given order. For example, [a, b, a] with b followed gives [a (not followed), b (followed)].
Support::Task<QList<Person>> PeopleUseCasesImpl::people(QList<Account> accounts)
{
    const auto self = shared_from_this();
    const QSet<QString> followed = co_await followedIds();
    QList<Person> result;
    QSet<QString> seen;
    for (Account& account : accounts) {
        if (seen.contains(account.id))
            continue;
        seen.insert(account.id);
        const bool follows = followed.contains(account.id);
        result.append(Person{std::move(account), follows});
    }
    co_return result;
}

Support::Task<void> PeopleUseCasesImpl::follow(Account account)
{
    const auto self = shared_from_this();
    const QString me = co_await requireOtherSignedInUser(account);
    // The cache changes only after the server accepts the follow. If the call throws, the cache
    // keeps its old state.
    co_await m_repository->follow(account.id);
    updateFollowed(me, account.id, true);
    // The session is read again after the waits. No notification is posted when the account has no
    // username. With username "ana", the target gets "@ana followed you!".
    const Session session = co_await m_sessions->restore();
    if (session.account && session.account->username) {
        m_notifications->post(NotificationRequest{NotificationRequest::Follower{
            account.id, u'@' + *session.account->username + QStringLiteral(" followed you!")}});
    }
}

Support::Task<void> PeopleUseCasesImpl::unfollow(Account account)
{
    const auto self = shared_from_this();
    const QString me = co_await requireOtherSignedInUser(account);
    // As with follow, the cache drops the target only once the server call has succeeded.
    co_await m_repository->unfollow(account.id);
    updateFollowed(me, account.id, false);
}

Support::Task<QList<Person>> PeopleUseCasesImpl::followers(Account of, QString matching)
{
    const auto self = shared_from_this();
    // The filter is trimmed like a search, and an empty one matches everybody. Follow marks
    // reflect the signed-in user, not `of`.
    QList<Account> accounts = co_await m_repository->followers(of.id, trimmedPeopleQuery(matching));
    co_return co_await people(std::move(accounts));
}

Support::Task<QList<Person>> PeopleUseCasesImpl::following(Account of, QString matching)
{
    const auto self = shared_from_this();
    QList<Account> accounts = co_await m_repository->following(of.id, trimmedPeopleQuery(matching));
    co_return co_await people(std::move(accounts));
}

Support::Task<QList<Person>> PeopleUseCasesImpl::suggestions()
{
    const auto self = shared_from_this();
    const Session session = co_await m_sessions->restore();
    // When signed out, me is nullopt, so the id comparison below never matches and only followed
    // people are removed.
    const std::optional<QString> me = session.account ? std::optional<QString>(session.account->id) : std::nullopt;
    QList<Account> accounts = co_await m_repository->suggestions();
    QList<Person> suggested = co_await people(std::move(accounts));
    suggested.removeIf([&me](const Person& person) { return person.follows || person.id() == me; });
    co_return suggested;
}

Support::Task<QList<Person>> PeopleUseCasesImpl::search(QString query)
{
    const auto self = shared_from_this();
    const QString text = trimmedPeopleQuery(query);
    // A query that is empty after trimming returns nothing without a request.
    if (text.isEmpty())
        co_return QList<Person>{};
    // The server marks follows for the account signed in when it is asked.
    const Session session = co_await m_sessions->restore();
    QList<Person> found = co_await m_repository->search(text);
    // Only positive marks go into the cache. A result marked as not followed never removes a
    // cached follow.
    if (session.account) {
        for (const Person& person : found) {
            if (person.follows)
                updateFollowed(session.account->id, person.id(), true);
        }
    }
    co_return found;
}

Support::Task<QList<Person>> PeopleUseCasesImpl::friends(QList<QString> emails)
{
    const auto self = shared_from_this();
    QList<QString> addresses;
    for (const QString& email : emails) {
        const QString address = Support::Text::lowercased(email);
        if (AccountRules::isValidEmail(address))
            addresses.append(address);
    }
    std::sort(addresses.begin(), addresses.end());
    addresses.erase(std::unique(addresses.begin(), addresses.end()), addresses.end());
    // No valid address means no request and no session read.
    if (addresses.isEmpty())
        co_return QList<Person>{};
    const Session session = co_await m_sessions->restore();
    const std::optional<QString> me = session.account ? std::optional<QString>(session.account->id) : std::nullopt;
    QList<Account> accounts = co_await m_repository->accounts(addresses);
    QList<Person> found = co_await people(std::move(accounts));
    // The signed-in user never shows among their own friends.
    found.removeIf([&me](const Person& person) { return person.id() == me; });
    co_return found;
}

Support::Task<void> PeopleUseCasesImpl::block(Account account)
{
    const auto self = shared_from_this();
    const QString me = co_await requireOtherSignedInUser(account);
    co_await m_repository->block(account.id);
    // Blocking removes the target from the cached follows.
    updateFollowed(me, account.id, false);
}

Support::Task<void> PeopleUseCasesImpl::unblock(Account account)
{
    // No sign-in check is made here; the server call alone decides.
    const auto repository = m_repository;
    co_await repository->unblock(account.id);
}

Support::Task<QList<Account>> PeopleUseCasesImpl::blocked()
{
    const auto repository = m_repository;
    co_return co_await repository->blocked();
}

Support::Task<void> PeopleUseCasesImpl::report(Account account, ReportReason reason, std::optional<QString> note)
{
    const auto self = shared_from_this();
    co_await requireOtherSignedInUser(account);
    // The note passes through tidied before it is sent.
    const std::optional<QString> sent = ModerationUseCasesImpl::tidied(note);
    co_await m_repository->report(account.id, reason, sent);
}

Support::Task<QSet<QString>> PeopleUseCasesImpl::trustedAccountIds()
{
    const auto self = shared_from_this();
    const Session session = co_await m_sessions->restore();
    // Signed out gives an empty set. If loading the follows fails, followedIds gives an empty set,
    // so the result is just the user's own id and nothing is thrown.
    if (!session.account)
        co_return QSet<QString>{};
    QSet<QString> trusted = co_await followedIds(session.account->id);
    trusted.insert(session.account->id);
    co_return trusted;
}

} // namespace Domain
