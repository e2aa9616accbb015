/*
 * Checks AdminRepositoryImpl's staff operations against a loopback API: the method, path, query
 * and body of each request, how answers are decoded, and how failures surface. Answers use an
 * envelope with a status code and an optional data field. The helpers build such envelopes and
 * flatten decoded role members and role histories into single lines of text, so a whole decoded
 * result is compared as one string. Table rows run through TestKit::checkWireCases. The other
 * tests check that some acts need a signed-in account, that refusals and HTTP errors become
 * APIError values, and that role answers missing their account fail to decode.
 */
#include "DataLayer/Moderation/AdminRepositoryImpl.h"

#include "DataLayer/Accounts/AccountDTO.h"
#include "DataLayer/Api/APIError.h"
#include "DataLayer/Kit/ApiErrorOf.h"
#include "DataLayer/Kit/LoopbackAPI.h"
#include "Domain/Accounts/AdminError.h"
#include "Support/Kit/RunSync.h"

#include <functional>
#include <gtest/gtest.h>

using namespace DataLayer;
using Domain::Role;
using TestKit::LoopbackAPI;
using TestKit::runSync;

namespace {

// A success envelope with no data field.
const QByteArray okStatus = R"({"status":{"code":200}})";
// A 403 status with a result text, which must surface as APIError::server(403, "Not staff").
const QByteArray refused = R"({"status":{"code":403,"result":"Not staff"}})";

// Wraps data in a success envelope; the text is inserted as is, so it must already be valid JSON.
QByteArray withData(const QByteArray& data)
{
    return R"({"status":{"code":200},"data":)" + data + "}";
}

// Prints a date as whole Unix seconds, or "-" when absent.
QString when(const std::optional<Support::Date>& date)
{
    return date ? QString::number(qint64(date->unixSeconds())) : "-";
}

// Each member becomes "id [role@since by byId/byName,...] actions last lastAction", with members
// joined by "|" and missing optional parts printed as "-".
QString membersText(const QList<Domain::RoleMember>& members)
{
    QStringList parts;
    for (const auto& member : members) {
        QStringList grants;
        for (const auto& grant : member.grants)
            grants.append(QStringLiteral("%1@%2 by %3/%4")
                              .arg(Domain::rawValue(grant.role), when(grant.since), grant.byId.value_or("-"),
                                   grant.byName.value_or("-")));
        parts.append(QStringLiteral("%1 [%2] %3 last %4")
                         .arg(member.account.id, grants.join(u','))
                         .arg(member.actionsLast30Days)
                         .arg(when(member.lastActionAt)));
    }
    return parts.join(u'|');
}

// The account id, then each change as "+role" or "-role" with date and granter, then each action
// with its moderator id and name, all separated by spaces.
QString historyText(const Domain::RoleHistory& history)
{
    QStringList parts{history.account.id};
    for (const auto& change : history.changes)
        parts.append(QStringLiteral("%1%2@%3 by %4/%5")
                         .arg(change.granted ? "+" : "-", Domain::rawValue(change.role), when(change.date),
                              change.byId.value_or("-"), change.byName.value_or("-")));
    for (const auto& action : history.actions)
        parts.append(QStringLiteral("%1 by %2/%3").arg(action.id, action.moderatorId.value_or("-"), action.moderatorName.value_or("-")));
    return parts.join(u' ');
}

const QString done = "done";

class AdminRepositoryTest : public ::testing::Test {
protected:
    LoopbackAPI loop;
    // The repository shares the loop's API and credentials, so loop.signIn decides which account
    // acts.
    AdminRepositoryImpl repository{loop.api, loop.credentials};
};

} // namespace

TEST_F(AdminRepositoryTest, OperationsOnTheWire)
{
    // Decoding member 5 keeps moderator, whose since of 0 reads as absent, granted by 1/boss, and
    // god since 100. It drops janitor, the mixed-case Curator and the entry with no role.
    // actions_30d given as the text "12" still counts as 12. Member 6 has no roles and 0 actions.
    // The member with id "0" and the one with no account are dropped.
    const QByteArray members = R"([
        {"account":{"id":"5"},"roles":[{"role":"moderator","since":0,"by":{"id":1,"username":"boss"}},{"role":"janitor"},
            {"role":"Curator"},{"role":"god","since":100},{"since":3}],"actions_30d":"12","last_action_at":200},
        {"account":{"id":"6"}},{"account":{"id":"0"}},{"roles":[]}])";
    // For history, granted "true" counts as granted and 0 as taken, and "at":0 reads as absent.
    // The unknown emperor role, the change with no granted and the unknown action "nope" are
    // dropped. Actions without a moderator are credited to the account itself (5/bo), and a2's
    // moderator, who has only id 9, also gets the name bo.
    const QByteArray history = R"({"account":{"id":"5","username":"bo"},
        "changes":[{"role":"moderator","granted":"true","at":10,"by":{"username":"boss"}},{"role":"curator","granted":0},
                   {"role":"god","granted":1,"at":0},{"role":"emperor","granted":1},{"role":"god"}],
        "actions":[{"id":"a1","action":"ban","target_id":"7"},{"id":"a2","action":"keep","target_id":"8","moderator":{"id":"9"}},
                   {"id":"a3","action":"nope","target_id":"8"}]})";
    using Case = TestKit::WireCase<AdminRepositoryImpl>;
    // Rows marked true are the acts that need the signed-in account, and their requests carry 42
    // as the acting account. Some bodies are JSON and others form-encoded: "cat, dog" is sent as
    // cat%2C%20dog. ban and boost succeed even when the answer is not an envelope. setRole reads
    // the account id whether it arrives as text or as a number.
    const QList<Case> cases = {
        {"role members", false, "GET", "roles/list.php", withData(members),
         [](auto& r) { return membersText(runSync(r.roleMembers())); }, {}, nullptr,
         "5 [moderator@- by 1/boss,god@100 by -/-] 12 last 200|6 [] 0 last -"},
        {"no role members", false, "GET", "roles/list.php", okStatus,
         [](auto& r) { return membersText(runSync(r.roleMembers())); }, {}, nullptr, ""},
        {"role history", false, "GET", "roles/history.php", withData(history),
         [](auto& r) { return historyText(runSync(r.roleHistory("5"))); }, {{"account_id", "5"}}, nullptr,
         "5 +moderator@10 by -/boss -curator@- by -/- +god@- by -/- a1 by 5/bo a2 by 9/bo"},
        {"take the moderator role", false, "POST", "roles/set.php", withData(R"({"account":{"id":"5","isModerator":0}})"),
         [](auto& r) { return runSync(r.setRole(Role::moderator, false, "5")).id; }, {},
         R"({"account_id":"5","role":"moderator","on":0})", "5"},
        {"grant god", false, "POST", "roles/set.php", withData(R"({"account":{"id":5}})"),
         [](auto& r) { return runSync(r.setRole(Role::god, true, "5")).id; }, {}, R"({"account_id":"5","role":"god","on":1})",
         "5"},
        {"ban", true, "POST", "admin/ban_account.php", "not an envelope",
         [](auto& r) { runSync(r.ban("5")); return done; }, {}, "account_id=5&moderator_account_id=42", done},
        {"remove picture signed out", false, "POST", "account/remove_profile_picture.php", okStatus,
         [](auto& r) { runSync(r.removeProfilePicture("5")); return done; }, {}, "account_id=5", done},
        {"boost", true, "GET", "admin/boost_meme.php", "",
         [](auto& r) { runSync(r.boost(12)); return done; }, {{"creatable_meme_id", "12"}, {"account_id", "42"}}, nullptr, done},
        {"pin", false, "POST", "creation/trending/pin.php", okStatus,
         [](auto& r) { runSync(r.pinToTrending(5, "cats & dogs", 24)); return done; }, {},
         R"({"template_id":5,"topic":"cats & dogs","hours":24})", done},
        {"unpin", false, "POST", "creation/trending/unpin.php", okStatus,
         [](auto& r) { runSync(r.unpinFromTrending(5)); return done; }, {}, R"({"template_id":5})", done},
        {"hide topic", false, "POST", "creation/topics/hide.php", okStatus,
         [](auto& r) { runSync(r.hideTopic("p1")); return done; }, {}, R"({"pack_id":"p1"})", done},
        {"delete template", true, "POST", "templates/review_template.php", okStatus,
         [](auto& r) { runSync(r.deleteTemplate(9)); return done; }, {},
         "account_id=42&approve=0&creatable_id=9&demote_position=0&title=", done},
        {"search terms", true, "POST", "templates/update.php", "{}",
         [](auto& r) { runSync(r.updateSearchTerms("cat, dog", 9)); return done; }, {},
         "account_id=42&creatable_id=9&title=cat%2C%20dog", done},
        {"remove from popular", false, "POST", "admin/remove_from_popular.php", "[]",
         [](auto& r) { runSync(r.removeFromPopular("m1")); return done; }, {}, "meme_id=m1", done},
    };
    // Rows run in order, so the request at index 8 belongs to the pin row.
    TestKit::checkWireCases(loop, repository, cases);
    const QByteArray pin = loop.requests()[8].body;
    // The raw body text is checked, so template_id and hours must be JSON numbers; quoted values
    // would not contain these substrings.
    EXPECT_TRUE(pin.contains("\"hours\":24") && pin.contains("\"template_id\":5")) << "numbers, not texts: " << pin.constData();
}

TEST_F(AdminRepositoryTest, ActingStaffMustBeSignedIn)
{
    // The four acts that need the acting staff member's id. Signed out, each throws AdminError
    // notAllowed before any request is made, so the loop records none.
    const std::function<void()> acts[] = {
        [&] { runSync(repository.ban("5")); },
        [&] { runSync(repository.boost(1)); },
        [&] { runSync(repository.deleteTemplate(1)); },
        [&] { runSync(repository.updateSearchTerms("x", 1)); },
    };
    for (const auto& act : acts) {
        try {
            act();
            ADD_FAILURE() << "acted while signed out";
        } catch (const Domain::AdminError& error) {
            EXPECT_EQ(error.kind(), Domain::AdminError::Kind::notAllowed);
        }
    }
    EXPECT_TRUE(loop.requests().isEmpty());
}

TEST_F(AdminRepositoryTest, ARefusingStatusIsAFailureEverywhere)
{
    // Signing in as 42 ensures each failure below comes from the answer, not from the signed-out
    // check.
    loop.signIn("42");
    const QList<std::tuple<QByteArray, QByteArray, std::function<void()>>> operations = {
        {"POST", "admin/ban_account.php", [&] { runSync(repository.ban("5")); }},
        {"POST", "account/remove_profile_picture.php", [&] { runSync(repository.removeProfilePicture("5")); }},
        {"GET", "admin/boost_meme.php", [&] { runSync(repository.boost(1)); }},
        {"POST", "creation/trending/pin.php", [&] { runSync(repository.pinToTrending(1, "t", 1)); }},
        {"POST", "creation/trending/unpin.php", [&] { runSync(repository.unpinFromTrending(1)); }},
        {"POST", "creation/topics/hide.php", [&] { runSync(repository.hideTopic("p")); }},
        {"POST", "templates/review_template.php", [&] { runSync(repository.deleteTemplate(1)); }},
        {"POST", "templates/update.php", [&] { runSync(repository.updateSearchTerms("x", 1)); }},
        {"POST", "admin/remove_from_popular.php", [&] { runSync(repository.removeFromPopular("m")); }},
        {"GET", "roles/list.php", [&] { runSync(repository.roleMembers()); }},
        {"GET", "roles/history.php", [&] { runSync(repository.roleHistory("5")); }},
        {"POST", "roles/set.php", [&] { runSync(repository.setRole(Role::curator, true, "5")); }},
    };
    // Every operation, including those whose success answer need not be an envelope, must turn a
    // 403 status into a server error and an HTTP 500 with an empty body into an http error.
    for (const auto& [method, path, run] : operations) {
        loop.answer(method, path, refused);
        EXPECT_EQ(TestKit::apiErrorOf(run), APIError::server(403, QString("Not staff"))) << path.constData();
        loop.answer(method, path, "", 500);
        EXPECT_EQ(TestKit::apiErrorOf(run), APIError::http(500)) << path.constData();
    }
}

TEST_F(AdminRepositoryTest, RoleAnswersWithoutTheirAccount)
{
    // A success envelope without data makes each role call fail with its own missing-account
    // decoding message.
    loop.answer("GET", "roles/history.php", okStatus);
    EXPECT_EQ(TestKit::apiErrorOf([&] { runSync(repository.roleHistory("5")); }),
              APIError::decoding("roles/history.php without an account"));
    loop.answer("POST", "roles/set.php", okStatus);
    EXPECT_EQ(TestKit::apiErrorOf([&] { runSync(repository.setRole(Role::god, true, "5")); }),
              APIError::decoding("roles/set.php without the account"));
    // An account id of "0", like an empty id, counts as no id at all, matching the member list
    // where id "0" was dropped.
    loop.answer("GET", "roles/history.php", withData(R"({"account":{"id":"0"}})"));
    EXPECT_EQ(TestKit::apiErrorOf([&] { runSync(repository.roleHistory("5")); }), APIError::decoding(accountWithoutId));
    loop.answer("POST", "roles/set.php", withData(R"({"account":{"id":""}})"));
    EXPECT_EQ(TestKit::apiErrorOf([&] { runSync(repository.setRole(Role::god, true, "5")); }),
              APIError::decoding(accountWithoutId));
}
