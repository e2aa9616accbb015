/*
 * Tests the settings screen's model. load() reads the session through the fake session use cases,
 * and the model derives guest and moderator status, the shown account and the watermark switch
 * from it. Sign-out and deletion go through the fake auth, whose failures and gates are keyed by
 * call name. On success the model reports the fresh account to its construction callback, and this
 * test collects those accounts in told. The watermark preference is reached only through a real
 * PublishUseCasesImpl, so build(false) leaves the model with nowhere to store it.
 */
#include "Presentation/App/SettingsViewModel.h"

#include "Domain/Memes/PublishUseCasesImpl.h"
#include "Domain/Memes/WatermarkPreference.h"
#include "Support/Kit/RunSync.h"
#include "tests/Presentation/Accounts/FakeAccountServices.h"
#include "tests/Presentation/App/FakeShellServices.h"

#include <QMetaProperty>
#include <gtest/gtest.h>

using Presentation::SettingsViewModel;
using TestKit::runSync;

namespace {

// Keeps the switch in memory and records each write, so tests can count how often it is stored.
class RecordingWatermark final : public Domain::WatermarkPreference {
public:
    bool stored = false;
    QList<bool> writes;
    bool userKeepsWatermark() const override { return stored; }
    void setUserKeepsWatermark(bool keeps) override
    {
        stored = keeps;
        writes.append(keeps);
    }
};

class SettingsTest : public ::testing::Test {
protected:
    // Rebuilding replaces only the model. The fakes, the stored watermark and told carry over
    // between builds.
    void build(bool withPublish)
    {
        std::shared_ptr<Domain::PublishUseCases> publish;
        if (withPublish) {
            Domain::PublishUseCasesImpl::Services services;
            services.watermarkPreference = watermark;
            publish = std::make_shared<Domain::PublishUseCasesImpl>(services);
        }
        model = std::make_unique<SettingsViewModel>(auth, session, publish,
                                                    [this](const Domain::Account& account) { told.append(account); });
    }

    // Each load makes one restore call and answers the newest one with that account, or with no
    // account.
    void loadWith(std::optional<Domain::Account> account)
    {
        auto task = model->load();
        session->restores.back().open(ShellFakes::session(std::move(account)));
        runSync(std::move(task));
    }

    std::shared_ptr<AccountFakes::FakeAuth> auth = std::make_shared<AccountFakes::FakeAuth>();
    std::shared_ptr<ShellFakes::FakeSessionUseCases> session = std::make_shared<ShellFakes::FakeSessionUseCases>();
    std::shared_ptr<RecordingWatermark> watermark = std::make_shared<RecordingWatermark>();
    QList<Domain::Account> told;
    std::unique_ptr<SettingsViewModel> model;
};

} // namespace

TEST_F(SettingsTest, GuestsModeratorsAndAdmins)
{
    build(false);
    // Before any load, the model counts as a guest.
    EXPECT_TRUE(model->isGuest());
    loadWith(std::nullopt);
    EXPECT_TRUE(model->isGuest());
    EXPECT_FALSE(model->isModerator());

    // A temporary account, the second account() argument, still counts as a guest.
    loadWith(ShellFakes::account("t", true));
    EXPECT_TRUE(model->isGuest());

    Domain::Account admin = AccountFakes::account("9", "ada");
    // The god flag alone makes an admin.
    admin.god = true;
    loadWith(admin);
    EXPECT_FALSE(model->isGuest());
    EXPECT_TRUE(model->isModerator()) << "an admin gets the moderator tools";
    EXPECT_FALSE(model->account()->accessToken) << "the shown account carries no token";

    Domain::Account moderator = AccountFakes::account("8", "mo");
    moderator.isModerator = true;
    loadWith(moderator);
    EXPECT_TRUE(model->isModerator());
    loadWith(AccountFakes::account("7", "alice"));
    EXPECT_FALSE(model->isModerator());
}

TEST_F(SettingsTest, TheWatermarkSwitchIsStoredOnlyWhenItChanges)
{
    build(false);
    loadWith(std::nullopt);
    model->setKeepsWatermark(true);
    EXPECT_TRUE(model->keepsWatermark());
    EXPECT_TRUE(watermark->writes.isEmpty()) << "nowhere to store it";

    // The preference already holds true before this model is built, and the load shows it.
    watermark->stored = true;
    build(true);
    loadWith(std::nullopt);
    EXPECT_TRUE(model->keepsWatermark());
    model->setKeepsWatermark(false);
    // The second identical call stores nothing.
    model->setKeepsWatermark(false);
    EXPECT_EQ(watermark->writes, (QList<bool>{true, false})) << "the load's change, then the switch, once";
}

TEST_F(SettingsTest, SigningOutShowsAndAnnouncesTheFreshAccount)
{
    build(false);
    loadWith(AccountFakes::account("7", "alice"));
    // Sign-out fails, so the account stays, a message is shown and the app is not told.
    auth->fail("signOut", AccountFakes::Offline());
    runSync(model->signOut());
    EXPECT_EQ(model->failure(), QStringLiteral("Couldn't sign out. Try again."));
    EXPECT_EQ(model->account()->id, QStringLiteral("7"));
    EXPECT_TRUE(told.isEmpty());

    auth->failures.clear();
    runSync(model->signOut());
    // The fake auth hands out the temporary account t1 after signing out, and every shown field
    // comes from it.
    EXPECT_EQ(model->account()->id, QStringLiteral("t1"));
    EXPECT_TRUE(model->isGuest());
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told.first().id, QStringLiteral("t1"));
    EXPECT_EQ(model->property("username").toString(), QStringLiteral("guest-t1")) << "nothing of alice stays";
}

TEST_F(SettingsTest, DeletingTheAccount)
{
    build(false);
    loadWith(std::nullopt);
    auth->fail("deleteAccount", AccountFakes::Offline());
    // The gate holds deleteAccount open so isDeleting can be seen while the call is in flight.
    TestKit::Gate<> hold;
    auth->gates["deleteAccount"] = &hold;
    auto failing = model->deleteAccount();
    EXPECT_TRUE(model->isDeleting());
    hold.open();
    runSync(std::move(failing));
    EXPECT_FALSE(model->isDeleting());
    EXPECT_EQ(model->failure(), QStringLiteral("Couldn't delete your account. Check your connection and try again."));
    EXPECT_TRUE(told.isEmpty());

    auth->failures.clear();
    auth->gates.clear();
    bool deletingWhenTold = false;
    // A new model whose callback reads isDeleting at the moment it is told.
    model = std::make_unique<SettingsViewModel>(auth, session, nullptr, [&](const Domain::Account& account) {
        told.append(account);
        deletingWhenTold = model->isDeleting();
    });
    runSync(model->deleteAccount());
    EXPECT_EQ(model->notice(), QStringLiteral("Your account is deleted."));
    EXPECT_EQ(model->account()->id, QStringLiteral("t1"));
    EXPECT_EQ(told.size(), 1);
    EXPECT_TRUE(deletingWhenTold) << "the app hears of the account before the deletion ends";
    EXPECT_FALSE(model->isDeleting());
}

TEST_F(SettingsTest, TheAppMayCloseTheScreenWhenItHearsOfTheNewAccount)
{
    // The callback destroys the model from inside deleteAccount. The task must still finish
    // without the model existing.
    model = std::make_unique<SettingsViewModel>(auth, session, nullptr,
                                                [this](const Domain::Account&) { model.reset(); });
    runSync(model->deleteAccount());
    EXPECT_FALSE(model);
}
