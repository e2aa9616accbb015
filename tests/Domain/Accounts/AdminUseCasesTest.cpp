/*
 * Tests AdminUseCasesImpl against two doubles: FakeAdmin, a repository that logs each call as a
 * line of text and can be made to throw, and SessionOf, which serves the signed-in account from a
 * FakeSessions store. Each test signs someone in by editing the stored session and runs a use case
 * synchronously. It then checks the AdminError kind the use case failed with, or the exact log of
 * repository calls. Together the tests show that permission and input checks come before any
 * repository call, that server refusals pass through unchanged, and how the staff list is ordered.
 */
#include "Domain/Accounts/AdminError.h"
#include "Domain/Accounts/AdminUseCases.h"

#include "Domain/Accounts/AccountPrinters.h"
#include "Domain/Accounts/ErrorKind.h"
#include "Domain/Accounts/FakeSessions.h"

#include <gtest/gtest.h>

using namespace Domain;
using AccountsTesting::account;
using AccountsTesting::FakeSessions;
using AccountsTesting::kindOf;
using Kind = AdminError::Kind;

namespace {

// Tests compare calls verbatim, so the text format matters: for example, removing curator from
// account 9 logs "setRole curator 0 9".
class FakeAdmin final : public AdminRepository {
public:
    QStringList calls;
    QList<RoleMember> members;
    // When set, every call throws this after logging itself, so a refused call still shows up in
    // calls.
    std::exception_ptr refusal;

    // Every override goes through here: it logs first and then rethrows the refusal, if one is
    // set.
    Support::Task<void> note(QString call)
    {
        calls << call;
        if (refusal)
            std::rethrow_exception(refusal);
        co_return;
    }
    Support::Task<QList<RoleMember>> roleMembers() override
    {
        co_await note("roleMembers");
        co_return QList<RoleMember>(members);
    }
    Support::Task<RoleHistory> roleHistory(QString accountId) override
    {
        co_await note("roleHistory " + accountId);
        // The history always describes a fresh account(accountId) with empty lists, whatever
        // account the caller passed.
        co_return RoleHistory{account(accountId), {}, {}};
    }
    Support::Task<Account> setRole(Role role, bool on, QString accountId) override
    {
        co_await note(QStringLiteral("setRole %1 %2 %3").arg(rawValue(role)).arg(on).arg(accountId));
        // The result is built from the id alone, so a banned input account comes back without the
        // ban.
        co_return account(accountId).setting(role, on);
    }
    Support::Task<void> ban(QString accountId) override { return note("ban " + accountId); }
    Support::Task<void> removeProfilePicture(QString accountId) override { return note("removeProfilePicture " + accountId); }
    Support::Task<void> boost(qint64 templateId) override { return note(QStringLiteral("boost %1").arg(templateId)); }
    Support::Task<void> pinToTrending(qint64 templateId, QString topic, qint64 hours) override
    {
        return note(QStringLiteral("pin %1 [%2] %3").arg(templateId).arg(topic).arg(hours));
    }
    Support::Task<void> unpinFromTrending(qint64 templateId) override { return note(QStringLiteral("unpin %1").arg(templateId)); }
    Support::Task<void> hideTopic(QString id) override { return note("hideTopic " + id); }
    Support::Task<void> deleteTemplate(qint64 templateId) override { return note(QStringLiteral("delete %1").arg(templateId)); }
    Support::Task<void> updateSearchTerms(QString terms, qint64 templateId) override
    {
        return note(QStringLiteral("terms [%1] %2").arg(terms).arg(templateId));
    }
    Support::Task<void> removeFromPopular(QString memeId) override { return note("removeFromPopular " + memeId); }
};

// Both start and restore return the stored session, so signInAs alone decides who the use cases
// see.
class SessionOf final : public SessionUseCases {
public:
    std::shared_ptr<FakeSessions> sessions = std::make_shared<FakeSessions>();
    Support::Task<Session> restore() override { return sessions->restore(); }
    Support::Task<Session> start() override { return sessions->restore(); }
};

// A library template, which boost and delete accept; gif() builds a Giphy one that they refuse
// with notInLibrary.
Template library(qint64 id)
{
    return Template{.source = Template::Source::library(id)};
}

Template gif()
{
    return Template{.source = Template::Source::giphy("g1")};
}

// A GCC 12 fault destroys an aggregate temporary twice when it is built inside a co_await expression: such
// arguments are built outside one.
using Operation = std::function<Support::Task<void>(AdminUseCasesImpl&)>;

class AdminTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeAdmin> repository = std::make_shared<FakeAdmin>();
    std::shared_ptr<SessionOf> session = std::make_shared<SessionOf>();
    AdminUseCasesImpl useCases{repository, session};

    void signInAs(std::optional<Account> a) { session->sessions->stored.account = std::move(a); }
};

// god stays three-state, so tests can tell an unset flag from an explicit false.
Account staff(QString id, bool moderator, bool curator, std::optional<bool> god)
{
    Account a = account(std::move(id));
    a.isModerator = moderator;
    a.isCurator = curator;
    a.god = god;
    return a;
}

} // namespace

TEST_F(AdminTest, WhoMayDoWhat)
{
    // The hide and popular entries build a designated aggregate, so they return the task directly
    // instead of awaiting it in the lambda.
    const std::pair<const char*, Operation> operations[] = {
        {"ban", [](auto& u) -> Support::Task<void> { co_await u.ban(account("9")); }},
        {"boost", [](auto& u) -> Support::Task<void> { co_await u.boost(library(5)); }},
        {"pin", [](auto& u) -> Support::Task<void> { co_await u.pinToTrending(library(5), "cats", 3); }},
        {"unpin", [](auto& u) -> Support::Task<void> { co_await u.unpinFromTrending(library(5)); }},
        {"hide", [](auto& u) -> Support::Task<void> { return u.hideTopic(TopicPack{.id = "t1"}); }},
        {"delete", [](auto& u) -> Support::Task<void> { co_await u.deleteTemplate(library(5)); }},
        {"picture", [](auto& u) -> Support::Task<void> { co_await u.removeProfilePicture(account("9")); }},
        {"terms", [](auto& u) -> Support::Task<void> { co_await u.updateSearchTerms("a b", library(5)); }},
        {"popular", [](auto& u) -> Support::Task<void> { return u.removeFromPopular(FeedMeme{.id = "m1"}); }},
        {"members", [](auto& u) -> Support::Task<void> { co_await u.roleMembers(); }},
        {"history", [](auto& u) -> Support::Task<void> { co_await u.roleHistory(account("9")); }},
        {"grant", [](auto& u) -> Support::Task<void> { co_await u.setRole(Role::curator, true, account("9")); }},
    };
    // Allowed operations, in the order above: staff may do the first six, administrators nine, gods all.
    const struct {
        const char* who;
        std::optional<Account> account;
        int allowed;
    } people[] = {
        {"signed out", std::nullopt, 0},
        {"plain", account("7"), 0},
        {"curator", staff("7", false, true, std::nullopt), 0},
        {"moderator", staff("7", true, false, std::nullopt), 6},
        {"administrator 1", account("1"), 9},
        {"administrator 1, god false", staff("1", false, false, false), 9},
        {"god", staff("7", false, false, true), 12},
    };
    // The curator flag alone grants none of these, and an explicit god false does not take
    // administrator rights from account 1.
    for (const auto& person : people) {
        signInAs(person.account);
        for (int i = 0; i < int(std::size(operations)); ++i) {
            // Cleared for each operation, so the size check below counts only this operation's
            // calls.
            repository->calls.clear();
            const auto refusal = kindOf<AdminError>(operations[i].second(useCases));
            const bool allowed = i < person.allowed;
            EXPECT_EQ(refusal, allowed ? std::nullopt : std::optional(Kind::notAllowed)) << person.who << " " << operations[i].first;
            // A refused operation must reach the repository zero times, and an allowed one exactly
            // once.
            EXPECT_EQ(repository->calls.size(), allowed ? 1 : 0) << person.who << " " << operations[i].first;
        }
    }
}

TEST_F(AdminTest, InputsAreCheckedAndTidiedFirst)
{
    // The caller is signed out, yet bad input is reported by its own kind rather than notAllowed,
    // and the session is never read; input checks therefore run before the permission check.
    signInAs(std::nullopt);
    // A topic made only of whitespace counts as empty after trimming.
    EXPECT_EQ(kindOf<AdminError>(useCases.pinToTrending(gif(), " \n", 3)), Kind::emptyTopic);
    EXPECT_EQ(kindOf<AdminError>(useCases.boost(gif())), Kind::notInLibrary);
    EXPECT_EQ(kindOf<AdminError>(useCases.updateSearchTerms("\n\n", library(5))), Kind::emptySearchTerms);
    EXPECT_EQ(kindOf<AdminError>(useCases.deleteTemplate(gif())), Kind::notInLibrary);
    EXPECT_TRUE(session->sessions->calls.isEmpty());

    signInAs(account("1"));
    // The topic is 60 characters wrapped in spaces and a newline: the call trims it and keeps the
    // first 40. The 300-character terms below are trimmed but not shortened.
    const QString topic = QString(60, u't');
    TestKit::runSync(useCases.pinToTrending(library(5), "  " + topic + "\n", 24));
    const QString terms = QString(300, u's');
    TestKit::runSync(useCases.updateSearchTerms(" " + terms + " ", library(5)));
    EXPECT_EQ(repository->calls, (QStringList{"pin 5 [" + topic.left(40) + "] 24", "terms [" + terms + "] 5"}));
}

TEST_F(AdminTest, RoleRules)
{
    // Signed in as god G, so the refusals below come from the role rules, not from permissions.
    signInAs(staff("G", false, false, true));
    Account banned = account("9");
    banned.isBanned = true;
    // Granting a role to a banned account is refused, while removing one from it, further down, is
    // allowed.
    EXPECT_EQ(kindOf<AdminError>(useCases.setRole(Role::curator, true, banned)), Kind::notAllowed);
    // A temporary account cannot receive a role.
    EXPECT_EQ(kindOf<AdminError>(useCases.setRole(Role::moderator, true, account("T", true))), Kind::notAllowed);
    // A god cannot drop their own god role; dropping another's, as for H below, goes through.
    EXPECT_EQ(kindOf<AdminError>(useCases.setRole(Role::god, false, account("G"))), Kind::ownGodRole);
    EXPECT_TRUE(repository->calls.isEmpty());

    // The returned account is the repository's, which FakeAdmin rebuilds from the id without the
    // ban.
    EXPECT_EQ(TestKit::runSync(useCases.setRole(Role::curator, false, banned)), account("9").setting(Role::curator, false));
    TestKit::runSync(useCases.setRole(Role::god, false, account("H")));
    TestKit::runSync(useCases.setRole(Role::god, true, account("9")));
    // rawValue prints the role's name, and the bool prints as 0 or 1.
    EXPECT_EQ(repository->calls, (QStringList{"setRole curator 0 9", "setRole god 0 H", "setRole god 1 9"}));
}

TEST_F(AdminTest, TheServersRefusalReachesTheCallerUnchanged)
{
    signInAs(account("1"));
    repository->refusal = std::make_exception_ptr(AccountsTesting::ServerRefusal("Already banned"));
    try {
        TestKit::runSync(useCases.ban(account("9")));
        FAIL() << "no failure";
    } catch (const Support::Error& error) {
        // The reason arrives as the server gave it, so the use case neither wraps nor replaces the
        // error.
        EXPECT_EQ(error.serverReason(), QStringLiteral("Already banned"));
    }
}

TEST_F(AdminTest, StaffListSortsByRankThenNameInTheLocale)
{
    // Builds a member with at most one grant: no role means an empty grant list, and the name may
    // be absent.
    const auto member = [](std::optional<Role> role, std::optional<QString> name, QString id) {
        Account a = account(std::move(id));
        a.username = std::move(name);
        return RoleMember{a, role ? QList<RoleGrant>{RoleGrant{*role}} : QList<RoleGrant>{}, 0, std::nullopt};
    };
    repository->members = {
        member(Role::curator, "b", "1"), member(std::nullopt, "a", "2"),    member(Role::god, "Z", "3"),
        member(Role::moderator, "c", "4"), member(Role::god, "a", "5"),      member(std::nullopt, std::nullopt, "6"),
        member(std::nullopt, std::nullopt, "7"), member(Role::moderator, "\u00E9mile", "8"), member(Role::moderator, "Eve", "9"),
    };
    signInAs(staff("G", false, false, true));
    QStringList order;
    for (const RoleMember& m : TestKit::runSync(useCases.roleMembers()))
        order << m.id();
    // Collation, not code units: "émile" sorts between "c" and "Eve", and case does not count.
    EXPECT_EQ(order, (QStringList{"5", "3", "4", "8", "9", "1", "6", "7", "2"}));
}

TEST(Roles, ValuesAndAccountMembers)
{
    // Role names parse by exact lowercase spelling, so "Moderator" gives none.
    EXPECT_EQ(role(u"moderator"), Role::moderator);
    EXPECT_EQ(role(u"Moderator"), std::nullopt);
    EXPECT_EQ(badge(Role::god), QStringLiteral("\u26A1\uFE0F"));
    // topRole takes the highest grant: curator plus moderator gives moderator, and no grants gives
    // none.
    EXPECT_EQ((RoleMember{account("1"), {RoleGrant{Role::curator}, RoleGrant{Role::moderator}}, 0, {}}).topRole(), Role::moderator);
    EXPECT_EQ((RoleMember{account("1"), {}, 0, {}}).topRole(), std::nullopt);

    const Account all = staff("7", true, true, true);
    // roles() lists the held roles from highest to lowest.
    EXPECT_EQ(all.roles(), (QList<Role>{Role::god, Role::moderator, Role::curator}));
    EXPECT_TRUE(account("1").roles().isEmpty());
    // Turning god off stores an explicit false, not an unset value.
    EXPECT_EQ(account("7").setting(Role::god, false).god, std::optional<bool>(false));
    Account moderator = account("7");
    moderator.isModerator = true;
    // setting changes only the flag for the given role and leaves the rest of the account equal.
    EXPECT_EQ(account("7").setting(Role::moderator, true), moderator);
}
