/*
 * Drives RoleEditorViewModel against fake role and session services whose answers are gates the
 * test opens or fails by hand, so each step of an async flow can be checked in between. The
 * fixture builds the model with editing(), which replaces any earlier one. Its helpers run
 * appeared() (session restore, then history) and flip() (role change, then history reload) to
 * completion. The tests cover locking the viewer's own admin role, confirmation before granting
 * god, optimistic switches with toasts, refusals that put the switch back, and a history that does
 * not override a change in flight.
 */
#include "Presentation/Moderation/RoleEditorViewModel.h"

#include "Domain/Accounts/AdminError.h"
#include "Support/Kit/RunSync.h"
#include "tests/Presentation/App/FakeShellServices.h"
#include "tests/Presentation/Moderation/FakeStaffServices.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using Domain::AdminError;
using Domain::Role;
using Presentation::LoadKind;
using Presentation::RoleEditorViewModel;
using StaffFakes::Offline;
using TestKit::runSync;

namespace {

Domain::Account member(QString id, QString username)
{
    // The token is set here so the tests can show that the editor drops it.
    Domain::Account account = StaffFakes::person(std::move(id), std::move(username));
    account.accessToken = QStringLiteral("secret-token");
    return account;
}

class RoleEditorTest : public ::testing::Test {
protected:
    // Each call swaps in a new model that shares the same fakes, so gates queued by an earlier
    // model stay in roles and session.
    void editing(Domain::Account account)
    {
        model = std::make_unique<RoleEditorViewModel>(std::move(account), roles, session);
    }

    // Runs appeared() for `viewer` and answers the history with `shown`.
    void appear(std::optional<Domain::Account> viewer, Domain::Account shown)
    {
        // appeared() first waits on a session restore and then on a history request, so the gates
        // are opened in that order. runSync only finishes once both are answered.
        auto task = model->appeared();
        session->restores.back().open(ShellFakes::session(std::move(viewer)));
        roles->historyAnswers.back().open(Domain::RoleHistory{std::move(shown), {}, {}});
        runSync(std::move(task));
    }

    // Flips `role`, answers the change with `answer` and the history reload with `shown`.
    void flipAnswered(Role role, Domain::Account answer)
    {
        auto task = model->flip(role);
        // processEvents lets the flip's continuation run after the change answer, and that
        // continuation queues the history reload answered next. Without it historyAnswers.back()
        // would be an older gate or missing.
        roles->setRoleAnswers.back().open(answer);
        QCoreApplication::processEvents();
        roles->historyAnswers.back().open(Domain::RoleHistory{answer, {}, {}});
        runSync(std::move(task));
    }

    std::shared_ptr<StaffFakes::FakeRoles> roles = std::make_shared<StaffFakes::FakeRoles>();
    std::shared_ptr<ShellFakes::FakeSessionUseCases> session = std::make_shared<ShellFakes::FakeSessionUseCases>();
    std::unique_ptr<RoleEditorViewModel> model;
};

} // namespace

TEST_F(RoleEditorTest, FreshEditorLocksNothingAndKeepsNoToken)
{
    Domain::Account me = member("1", "root");
    me.god = true;
    editing(me);
    // Before appeared() the viewer is unknown, so no role is locked and the history is still
    // loading.
    EXPECT_EQ(model->history().kind(), LoadKind::loading);
    for (Role role : Domain::allRoles())
        EXPECT_TRUE(model->canChange(role));
    EXPECT_FALSE(model->isOwnGodRole(Role::god)) << "the viewer is not known yet";
    // The account kept by the model carries no access token, although member() set one.
    EXPECT_FALSE(model->account().accessToken);

    // Once the session shows the viewer is this same god account, its own god switch locks while
    // the other roles stay changeable.
    appear(me, me);
    EXPECT_TRUE(model->isOwnGodRole(Role::god));
    EXPECT_FALSE(model->canChange(Role::god));
    EXPECT_TRUE(model->canChange(Role::moderator));
}

TEST_F(RoleEditorTest, GrantingGodAsksFirstThenShowsAtOnce)
{
    editing(member("8", "kim"));
    QSignalSpy confirming(model.get(), &RoleEditorViewModel::confirmingGodChanged);
    // Two flips of god on a non-god account: the first asks for confirmation and the second leaves
    // it asking. So confirmingGodChanged fires once and no role change is sent.
    runSync(model->flip(Role::god));
    runSync(model->flip(Role::god));
    EXPECT_TRUE(model->confirmingGod());
    EXPECT_EQ(confirming.count(), 1);
    EXPECT_TRUE(roles->setRoleCalls.empty());

    // Confirming sends the change and shows it at once. While it saves, every switch is locked.
    auto task = model->confirmGod();
    EXPECT_FALSE(model->confirmingGod());
    EXPECT_TRUE(model->isOn(Role::god)) << "shown before the answer";
    EXPECT_EQ(model->saving(), Role::god);
    for (Role role : Domain::allRoles())
        EXPECT_FALSE(model->canChange(role));
    Domain::Account answered = member("8", "kim");
    answered.god = true;
    roles->setRoleAnswers.back().open(answered);
    QCoreApplication::processEvents();
    EXPECT_EQ(model->toast(), QStringLiteral("@kim is an admin now"));
    // saving stays set after the change answer and through the history reload. It only clears when
    // that reload ends, here by failing.
    EXPECT_EQ(model->saving(), Role::god) << "until the history is back";
    roles->historyAnswers.back().fail(Offline());
    runSync(std::move(task));
    EXPECT_FALSE(model->saving());
    EXPECT_TRUE(model->isOn(Role::god)) << "a failed reload does not undo the change";
}

TEST_F(RoleEditorTest, ChangesSendThePreviousAccountAndWordTheResult)
{
    Domain::Account moderator = member("8", "kim");
    moderator.isModerator = true;
    editing(moderator);
    // Turning moderator off on a moderator shows the switch off before any answer. The call
    // carries the account as it was, with isModerator still true.
    auto task = model->flip(Role::moderator);
    EXPECT_FALSE(model->isOn(Role::moderator));
    const auto& [role, on, sent] = roles->setRoleCalls.back();
    EXPECT_EQ(role, Role::moderator);
    EXPECT_FALSE(on);
    EXPECT_TRUE(sent.isModerator) << "the account as it was before the change";
    Domain::Account answered = member("8", "kim");
    roles->setRoleAnswers.back().open(answered);
    QCoreApplication::processEvents();
    roles->historyAnswers.back().open(Domain::RoleHistory{answered, {}, {}});
    runSync(std::move(task));
    EXPECT_EQ(model->toast(), QStringLiteral("@kim isn't a moderator any more"));

    // person("9") has no username, so the toast keeps the @ with nothing after it.
    editing(StaffFakes::person("9"));
    flipAnswered(Role::curator, [] {
        Domain::Account curator = StaffFakes::person("9");
        curator.isCurator = true;
        return curator;
    }());
    EXPECT_EQ(model->toast(), QString::fromUtf8("@ is a curator now \xF0\x9F\x8E\xAD")) << "no name, nothing between";

    editing(member("8", "kim"));
    flipAnswered(Role::moderator, [] {
        Domain::Account m = member("8", "kim");
        m.isModerator = true;
        return m;
    }());
    EXPECT_EQ(model->toast(), QString::fromUtf8("@kim is a moderator now \xF0\x9F\x9B\xA1\xEF\xB8\x8F"));
    // From here two flips, off then back on, leave exactly two toastChanged signals: one per
    // change, and nothing else in the round trips re-emits the shown toast.
    QSignalSpy toasts(model.get(), &RoleEditorViewModel::toastChanged);
    flipAnswered(Role::moderator, member("8", "kim"));
    flipAnswered(Role::moderator, [] {
        Domain::Account m = member("8", "kim");
        m.isModerator = true;
        return m;
    }());
    EXPECT_EQ(toasts.count(), 2) << "a toast equal to the shown one is silent";
}

TEST_F(RoleEditorTest, RefusalsPutTheSwitchBackWithTheirOwnWords)
{
    using Refuse = std::function<void(TestKit::Gate<Domain::Account>&)>;
    struct Case {
        Refuse refuse;
        QString text;
    };
    // Builds a refusal that fails the change gate with an AdminError of the given kind.
    const auto admin = [](AdminError::Kind kind) -> Refuse {
        return [kind](TestKit::Gate<Domain::Account>& gate) { gate.fail(AdminError(kind)); };
    };
    // notAllowed and ownGodRole have their own words. Any other AdminError kind, and a non-admin
    // error such as Offline, share the generic retry text.
    const Case cases[] = {
        {admin(AdminError::Kind::notAllowed), "Only admins can change roles."},
        {admin(AdminError::Kind::ownGodRole), "You can't take away your own admin role. Another admin can."},
        {admin(AdminError::Kind::emptyTopic), "That didn't work. Try again."},
        {[](TestKit::Gate<Domain::Account>& gate) { gate.fail(Offline()); }, "That didn't work. Try again."},
    };
    for (const Case& c : cases) {
        Domain::Account me = member("1", "root");
        me.god = true;
        editing(me);
        // The god account turns off its own god role. The switch goes off at once and comes back
        // on after the refusal, with saving cleared and no history reload requested.
        auto task = model->flip(Role::god);
        EXPECT_FALSE(model->isOn(Role::god));
        c.refuse(roles->setRoleAnswers.back());
        runSync(std::move(task));
        EXPECT_TRUE(model->isOn(Role::god)) << c.text.toStdString();
        EXPECT_EQ(model->failure(), c.text);
        EXPECT_FALSE(model->saving());
        EXPECT_EQ(roles->historyAnswers.size(), 0u) << "no reload after a refusal";
    }
}

TEST_F(RoleEditorTest, TheHistoryFollowsTheServerExceptDuringAChange)
{
    editing(member("8", "kim"));
    // A failed first history load leaves the history failed. The later appear() with a curator
    // account makes it ready and moves the switches to the server's values.
    auto first = model->appeared();
    session->restores.back().open(ShellFakes::session(std::nullopt));
    roles->historyAnswers.back().fail(Offline());
    runSync(std::move(first));
    EXPECT_EQ(model->history().kind(), LoadKind::failed);

    Domain::Account curator = member("8", "kim");
    curator.isCurator = true;
    appear(std::nullopt, curator);
    EXPECT_TRUE(model->history().isReady());
    EXPECT_TRUE(model->isOn(Role::curator)) << "the switches follow the server";

    // A reload answered while a moderator change is in flight must not take its account, whose
    // isModerator is false, so the optimistic on state stays. The change is then failed only so
    // its task finishes.
    auto change = model->flip(Role::moderator);
    auto reload = model->appeared();
    session->restores.back().open(ShellFakes::session(std::nullopt));
    roles->historyAnswers.back().open(Domain::RoleHistory{member("8", "kim"), {}, {}});
    runSync(std::move(reload));
    EXPECT_TRUE(model->isOn(Role::moderator)) << "a history during a change does not take its account";
    roles->setRoleAnswers.back().fail(Offline());
    runSync(std::move(change));
}
