/*
 * Tests RolesScreenViewModel with a fake role service and a search function supplied by the
 * fixture, where each search call records its text and returns a gate the test opens later.
 * refresh() loads members that are grouped per role. setQuery() followed by searchChanged() runs
 * an account search. The tests check grouping by highest role, load states across refreshes, how
 * the search text is trimmed, and that answers for outdated text are dropped.
 */
#include "Presentation/Moderation/RolesScreenViewModel.h"

#include "Support/Kit/RunSync.h"
#include "tests/Presentation/Moderation/FakeStaffServices.h"

#include <gtest/gtest.h>

using Domain::Role;
using Domain::RoleGrant;
using Domain::RoleMember;
using Presentation::LoadKind;
using Presentation::RolesScreenViewModel;
using StaffFakes::Offline;
using StaffFakes::person;
using TestKit::runSync;

namespace {

// The member's username is its id, and each listed role becomes one grant.
RoleMember holding(QString id, QList<Role> roles)
{
    RoleMember result{person(id, id), {}};
    for (Role role : roles)
        result.grants.append(RoleGrant{role});
    return result;
}

QStringList ids(const QList<RoleMember>& members)
{
    QStringList result;
    for (const RoleMember& member : members)
        result.append(member.id());
    return result;
}

class RolesScreenTest : public ::testing::Test {
protected:
    struct Search {
        QString text;
        TestKit::Gate<QList<Domain::Account>> answer;
    };

    std::shared_ptr<StaffFakes::FakeRoles> roles = std::make_shared<StaffFakes::FakeRoles>();
    std::deque<Search> searches;
    // Each search pushes its record before waiting, so searches[i] is the i-th search started. The
    // deque keeps earlier records in place as more are pushed.
    RolesScreenViewModel model{roles, [this](QString text) {
                                   searches.push_back({text, {}});
                                   return searches.back().answer.wait();
                               }};
};

} // namespace

TEST_F(RolesScreenTest, MembersAreGroupedUnderTheirHighestRoleOnly)
{
    for (Role role : Domain::allRoles())
        EXPECT_TRUE(model.members(role).isEmpty());
    auto load = model.refresh();
    // The rank seen here runs god over moderator over curator. A member with god and curator shows
    // only under god, and one with no grants shows nowhere.
    roles->memberAnswers.back().open(QList<RoleMember>{holding("g", {Role::curator, Role::god}),
                                                       holding("m", {Role::moderator, Role::curator}),
                                                       holding("c", {Role::curator}), holding("n", {})});
    runSync(std::move(load));
    EXPECT_EQ(ids(model.members(Role::god)), QStringList{"g"});
    EXPECT_EQ(ids(model.members(Role::moderator)), QStringList{"m"});
    EXPECT_EQ(ids(model.members(Role::curator)), QStringList{"c"});
}

TEST_F(RolesScreenTest, RefreshStates)
{
    // An empty answer gives the empty state rather than a ready empty list.
    auto empty = model.refresh();
    roles->memberAnswers.back().open(QList<RoleMember>{});
    runSync(std::move(empty));
    EXPECT_EQ(model.members().kind(), LoadKind::empty);

    auto failing = model.refresh();
    // After an empty list a new refresh shows loading, and a failure then gives failed.
    EXPECT_EQ(model.members().kind(), LoadKind::loading);
    roles->memberAnswers.back().fail(Offline());
    runSync(std::move(failing));
    EXPECT_EQ(model.members().kind(), LoadKind::failed);

    auto shown = model.refresh();
    roles->memberAnswers.back().open(QList<RoleMember>{holding("c", {Role::curator})});
    runSync(std::move(shown));
    // Once a list is shown it stays ready through both the reload and its failure.
    auto failingAgain = model.refresh();
    EXPECT_TRUE(model.members().isReady()) << "a shown list stays while reloading";
    roles->memberAnswers.back().fail(Offline());
    runSync(std::move(failingAgain));
    EXPECT_TRUE(model.members().isReady());
}

TEST_F(RolesScreenTest, TheSearchTextIsTrimmedOfSpaceThenAtSigns)
{
    // Whitespace is trimmed first, then @ signs: " \n@@ \n" becomes "@@" and then empty. So no
    // search is started, isSearching stays false and the results are empty.
    model.setQuery(QStringLiteral(" \n@@ \n"));
    EXPECT_FALSE(model.isSearching());
    runSync(model.searchChanged());
    EXPECT_TRUE(searches.empty());
    EXPECT_EQ(model.results().kind(), LoadKind::empty);

    // "  @ kim@ " trims to "@ kim@" and then loses its outer @ signs to leave " kim". The space
    // uncovered by removing the @ is not trimmed again.
    model.setQuery(QStringLiteral("  @ kim@ "));
    auto search = model.searchChanged();
    ASSERT_EQ(searches.size(), 1u);
    EXPECT_EQ(searches.back().text, QStringLiteral(" kim")) << "the space after the @ stays";
    searches.back().answer.open(QList<Domain::Account>{});
    runSync(std::move(search));
    EXPECT_EQ(model.results().kind(), LoadKind::empty) << "nothing found is empty, not an empty list";
}

TEST_F(RolesScreenTest, AnAnswerForAnOlderTextIsDropped)
{
    model.setQuery(QStringLiteral("ki"));
    auto older = model.searchChanged();
    model.setQuery(QStringLiteral("kim"));
    auto newer = model.searchChanged();
    // The first answer belongs to "ki", which is no longer the query, so the results stay loading.
    searches[0].answer.open(QList<Domain::Account>{person("1", "kite")});
    runSync(std::move(older));
    EXPECT_EQ(model.results().kind(), LoadKind::loading) << "still waiting for the current text";
    searches[1].answer.open(QList<Domain::Account>{person("2", "kim")});
    runSync(std::move(newer));
    ASSERT_TRUE(model.results().isReady());
    EXPECT_EQ(model.results().value()->first().id, QStringLiteral("2"));

    // Starts a search for "zed" whose answer arrives only after the query is cleared.
    auto late = [&] {
        model.setQuery(QStringLiteral("zed"));
        return model.searchChanged();
    }();
    model.setQuery(QString());
    runSync(model.searchChanged());
    EXPECT_EQ(model.results().kind(), LoadKind::empty) << "clearing empties the results at once";
    // The late answer for "zed" is ignored and the results stay empty.
    searches.back().answer.open(QList<Domain::Account>{person("3", "zed")});
    runSync(std::move(late));
    EXPECT_EQ(model.results().kind(), LoadKind::empty);
}
