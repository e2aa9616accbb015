/*
 * Fake people use cases. Follow, unfollow, block, unblock, blocked and report log a line and go
 * through FakeFailures::pass, so a test can gate or fail them by name. The list queries
 * (followers, following, suggestions, search and friends) log through list() and then wait on a
 * fresh gate appended to lists, which the test opens with an answer or fails. Because each list
 * call adds its own gate, a test controls which answer arrives first.
 */
#pragma once

#include "Domain/Accounts/PeopleUseCases.h"
#include "Support/Kit/Gate.h"
#include "tests/Presentation/Accounts/FakeAccountServices.h"

#include <deque>

namespace AccountFakes {

// The username is "user" followed by the id, and follows defaults to false, so person("2") and
// person("2", true) differ only in that flag.
inline Domain::Person person(QString id, bool follows = false)
{
    return Domain::Person{account(id, QStringLiteral("user") + id), follows};
}

// Lists answer through gates, one per call in the order asked, so a test decides which answer comes first.
class FakePeople final : public Domain::PeopleUseCases, public FakeFailures {
public:
    QStringList calls;
    std::deque<TestKit::Gate<QList<Domain::Person>>> lists;
    QList<Domain::Account> blockedAccounts;

    Support::Task<void> follow(Domain::Account account) override
    {
        calls.append(QStringLiteral("follow %1").arg(account.id));
        co_await pass("follow");
    }
    Support::Task<void> unfollow(Domain::Account account) override
    {
        calls.append(QStringLiteral("unfollow %1").arg(account.id));
        co_await pass("unfollow");
    }
    Support::Task<QList<Domain::Person>> followers(Domain::Account of, QString matching) override
    {
        // The query is logged untrimmed after one space, so " @bo " gives "followers 5  @bo ".
        co_return co_await list(QStringLiteral("followers %1 %2").arg(of.id, matching));
    }
    Support::Task<QList<Domain::Person>> following(Domain::Account of, QString matching) override
    {
        co_return co_await list(QStringLiteral("following %1 %2").arg(of.id, matching));
    }
    Support::Task<QList<Domain::Person>> suggestions() override { co_return co_await list("suggestions"); }
    Support::Task<QList<Domain::Person>> search(QString query) override
    {
        co_return co_await list(QStringLiteral("search %1").arg(query));
    }
    Support::Task<QList<Domain::Person>> friends(QList<QString> emails) override
    {
        // The emails are comma-joined; an empty list logs "friends " with a trailing space.
        co_return co_await list(QStringLiteral("friends %1").arg(QStringList(emails).join(',')));
    }
    Support::Task<void> block(Domain::Account account) override
    {
        calls.append(QStringLiteral("block %1").arg(account.id));
        co_await pass("block");
    }
    Support::Task<void> unblock(Domain::Account account) override
    {
        calls.append(QStringLiteral("unblock %1").arg(account.id));
        co_await pass("unblock");
    }
    Support::Task<QList<Domain::Account>> blocked() override
    {
        calls.append(QStringLiteral("blocked"));
        co_await pass("blocked");
        co_return QList<Domain::Account>(blockedAccounts);
    }
    Support::Task<void> report(Domain::Account account, Domain::ReportReason reason, std::optional<QString> note) override
    {
        calls.append(QStringLiteral("report %1 %2 %3").arg(account.id, Domain::rawValue(reason), note.value_or("-")));
        co_await pass("report");
    }
    // Always answers with an empty set, without logging and without pass().
    Support::Task<QSet<QString>> trustedAccountIds() override { co_return QSet<QString>{}; }

private:
    // List calls skip pass(), so names stored in FakeFailures have no effect on them; a test fails
    // one by failing its gate. The reference stays valid while later calls append, because a deque
    // keeps existing elements in place.
    Support::Task<QList<Domain::Person>> list(QString call)
    {
        calls.append(call);
        lists.emplace_back();
        auto& gate = lists.back();
        co_return co_await gate.wait();
    }
};

} // namespace AccountFakes
