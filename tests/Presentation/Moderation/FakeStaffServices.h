/*
 * Fakes for staff-side tests: small builders for accounts and memes, an Offline error, and fake
 * moderation and role use cases. Each fake method records its arguments and returns the wait of a
 * fresh gate appended to a deque. The test then decides when and how each call finishes by opening
 * or failing that gate. std::deque keeps references to earlier elements valid when later calls
 * append, so a test can hold one call's gate while more calls arrive.
 */
#pragma once

#include "Domain/Accounts/AdminUseCases.h"
#include "Domain/Feed/Moderation/ModerationUseCases.h"
#include "Support/Errors.h"
#include "Support/Kit/Gate.h"

#include <QStringList>
#include <deque>

namespace StaffFakes {

// An error with the text offline, which tests pass to fail() on a gate or on a fake.
struct Offline : Support::Error {
    Offline() : Error(QStringLiteral("offline")) {}
};

// Sets only id and, optionally, username; every other field keeps its Domain::Account default.
inline Domain::Account person(QString id, std::optional<QString> username = std::nullopt)
{
    Domain::Account account{.id = std::move(id)};
    account.username = std::move(username);
    return account;
}

// Sets only id and creator; leaving creator empty gives a meme with no known poster.
inline Domain::FeedMeme meme(QString id, std::optional<Domain::Account> creator = std::nullopt)
{
    Domain::FeedMeme result;
    result.id = std::move(id);
    result.creator = std::move(creator);
    return result;
}

// Every call waits on a gate of its own that the test opens or fails.
class FakeModeration final : public Domain::ModerationUseCases {
public:
    // One recorded resolve call: the target, the decision and the gate that answers it.
    struct Resolution {
        Domain::ModerationTarget target;
        Domain::ModerationDecision decision;
        TestKit::Gate<Domain::ModerationOutcome> answer;
    };

    // Each page request is stored with its page number, so tests can check which page was asked
    // for.
    std::deque<std::pair<qint64, TestKit::Gate<QList<Domain::ReportedMeme>>>> memePages;
    std::deque<std::pair<qint64, TestKit::Gate<QList<Domain::ReportedAccount>>>> accountPages;
    std::deque<std::pair<qint64, TestKit::Gate<QList<Domain::ModerationLogEntry>>>> logPages;
    std::deque<Resolution> resolutions;

    Support::Task<QList<Domain::ReportedMeme>> reportedMemes(qint64 page) override
    {
        memePages.emplace_back(page, TestKit::Gate<QList<Domain::ReportedMeme>>());
        return memePages.back().second.wait();
    }
    Support::Task<QList<Domain::ReportedAccount>> reportedAccounts(qint64 page) override
    {
        accountPages.emplace_back(page, TestKit::Gate<QList<Domain::ReportedAccount>>());
        return accountPages.back().second.wait();
    }
    Support::Task<Domain::ModerationOutcome> resolve(Domain::ModerationTarget target,
                                                     Domain::ModerationDecision decision) override
    {
        // The answer starts as a fresh gate that the test later opens or fails.
        resolutions.push_back({std::move(target), std::move(decision), {}});
        return resolutions.back().answer.wait();
    }
    Support::Task<QList<Domain::ModerationLogEntry>> log(qint64 page) override
    {
        logPages.emplace_back(page, TestKit::Gate<QList<Domain::ModerationLogEntry>>());
        return logPages.back().second.wait();
    }
};

// Role use cases whose answers the test gives; `setRoleCalls` records "role on|off <id> <god flag of target>".
class FakeRoles final : public Domain::RoleUseCases {
public:
    std::deque<TestKit::Gate<QList<Domain::RoleMember>>> memberAnswers;
    std::deque<TestKit::Gate<Domain::RoleHistory>> historyAnswers;
    std::deque<TestKit::Gate<Domain::Account>> setRoleAnswers;
    // Each call is stored in order as a tuple of role, on flag and target account.
    std::vector<std::tuple<Domain::Role, bool, Domain::Account>> setRoleCalls;

    Support::Task<QList<Domain::RoleMember>> roleMembers() override
    {
        memberAnswers.emplace_back();
        return memberAnswers.back().wait();
    }
    // The account argument is ignored; only the number of requests shows, through historyAnswers.
    Support::Task<Domain::RoleHistory> roleHistory(Domain::Account) override
    {
        historyAnswers.emplace_back();
        return historyAnswers.back().wait();
    }
    Support::Task<Domain::Account> setRole(Domain::Role role, bool on, Domain::Account target) override
    {
        // The call is recorded before its gate is added, so setRoleCalls and setRoleAnswers stay
        // index-aligned.
        setRoleCalls.emplace_back(role, on, std::move(target));
        setRoleAnswers.emplace_back();
        return setRoleAnswers.back().wait();
    }
};

} // namespace StaffFakes
