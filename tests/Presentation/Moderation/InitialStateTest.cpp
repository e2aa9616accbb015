/*
 * Builds staff and settings view models from fakes, never starts their loads, and checks the
 * values each one exposes before any work happens. NoPrivacy is a local privacy service whose
 * lookup answers no privacy and whose setters answer a default value. The test only reads getters,
 * so none of the fakes' gates is ever opened.
 */
#include "Presentation/App/AccountPrivacyViewModel.h"
#include "Presentation/App/MemeListScreenViewModel.h"
#include "Presentation/App/SearchScreenViewModel.h"
#include "Presentation/App/SettingsViewModel.h"
#include "Presentation/Moderation/ModerationActionViewModel.h"
#include "Presentation/Moderation/ModerationScreenViewModel.h"
#include "Presentation/Moderation/RoleEditorViewModel.h"
#include "Presentation/Moderation/RolesScreenViewModel.h"

#include "Support/Kit/TestClock.h"
#include "tests/Presentation/Accounts/FakeAccountServices.h"
#include "tests/Presentation/App/FakeSearch.h"
#include "tests/Presentation/App/FakeShellServices.h"
#include "tests/Presentation/Feed/FakeFeedServices.h"
#include "tests/Presentation/Moderation/FakeStaffServices.h"

#include <gtest/gtest.h>

using namespace Presentation;

namespace {

// A privacy service with nothing set: privacy() yields nullopt and both setters yield a default
// AccountPrivacy.
class NoPrivacy final : public Domain::PrivacyUseCases {
public:
    Support::Task<std::optional<Domain::AccountPrivacy>> privacy() override { co_return std::nullopt; }
    Support::Task<Domain::AccountPrivacy> setMessagesFrom(Domain::AccountPrivacy::MessagesFrom) override
    {
        co_return Domain::AccountPrivacy{};
    }
    Support::Task<Domain::AccountPrivacy> setDiscoverable(bool) override { co_return Domain::AccountPrivacy{}; }
};

} // namespace

// Built with fakes and never started, each view model shows exactly its stated starting values.
TEST(StaffAndSettingsScreensInitialState, FreshViewModelsShowTheirStartingValues)
{
    auto moderation = std::make_shared<StaffFakes::FakeModeration>();
    auto roles = std::make_shared<StaffFakes::FakeRoles>();
    auto session = std::make_shared<ShellFakes::FakeSessionUseCases>();

    // A request built from target and kind alone leaves strike and bannedUntil empty.
    const ModerationRequest request{Domain::ModerationTarget::account(StaffFakes::person("1")),
                                    ModerationRequest::Kind::ban};
    EXPECT_FALSE(request.strike);
    EXPECT_FALSE(request.bannedUntil);

    ModerationActionViewModel sheet(request, moderation, std::make_shared<TestKit::TestClock>());
    EXPECT_FALSE(sheet.failure());
    EXPECT_FALSE(sheet.reason());
    EXPECT_FALSE(sheet.isWorking());
    EXPECT_EQ(sheet.note(), QString());
    // removesMeme starts true even though this request targets an account.
    EXPECT_TRUE(sheet.removesMeme());

    ModerationScreenViewModel queue(moderation);
    EXPECT_FALSE(queue.failure());
    EXPECT_FALSE(queue.pending());
    EXPECT_FALSE(queue.toast());
    EXPECT_EQ(queue.section(), ModerationScreenViewModel::Section::memes);
    // None of the three lists has been asked for a page, yet each already reports loading.
    EXPECT_EQ(queue.memes().state().kind(), LoadKind::loading);
    EXPECT_EQ(queue.accounts().state().kind(), LoadKind::loading);
    EXPECT_EQ(queue.log().state().kind(), LoadKind::loading);

    RoleEditorViewModel editor(StaffFakes::person("2"), roles, session);
    EXPECT_FALSE(editor.failure());
    EXPECT_FALSE(editor.saving());
    EXPECT_FALSE(editor.toast());
    EXPECT_FALSE(editor.confirmingGod());
    EXPECT_EQ(editor.history().kind(), LoadKind::loading);
    EXPECT_FALSE(editor.isOwnGodRole(Domain::Role::god)) << "no viewer yet";

    // The second argument is an account search that always yields an empty list.
    RolesScreenViewModel staff(roles, [](QString) -> Support::Task<QList<Domain::Account>> { co_return {}; });
    EXPECT_EQ(staff.query(), QString());
    EXPECT_EQ(staff.members().kind(), LoadKind::loading);
    // Results start empty rather than loading, because the query is still empty.
    EXPECT_EQ(staff.results().kind(), LoadKind::empty);

    AccountPrivacyViewModel privacy(std::make_shared<NoPrivacy>());
    EXPECT_FALSE(privacy.failure());
    EXPECT_FALSE(privacy.privacy());
    // No privacy has been fetched, so both the value and the availability flag stay unset.
    EXPECT_FALSE(privacy.isAvailable());

    SettingsViewModel settings(std::make_shared<AccountFakes::FakeAuth>(), session, nullptr, {});
    EXPECT_FALSE(settings.account());
    EXPECT_FALSE(settings.failure());
    EXPECT_FALSE(settings.notice());
    EXPECT_FALSE(settings.isDeleting());
    EXPECT_FALSE(settings.keepsWatermark());

    // The test clock is never advanced, so the 300 ms interval never passes during this test.
    SearchScreenViewModel search(std::make_shared<SearchFakes::FakeSearch>(), {}, std::chrono::milliseconds(300),
                                 std::make_shared<TestKit::TestClock>());
    EXPECT_EQ(search.query(), QString());
    EXPECT_EQ(search.matchedQuery(), QString());
    EXPECT_TRUE(search.matches().isEmpty());
    EXPECT_TRUE(search.people().isEmpty());
    EXPECT_TRUE(search.popular().isEmpty());

    FeedFakes::ActionsKit kit;
    // The actions object and the clock both come from the same ActionsKit.
    MemeListScreenViewModel memes(MemeListSource::search(QStringLiteral("cats")),
                                  std::make_shared<SearchFakes::FakeSearch>(), kit.make(), std::chrono::seconds(1),
                                  kit.clock);
    // Comparing with a default FeedList checks every field at once; nextPage is then checked by
    // name.
    EXPECT_EQ(memes.list(), FeedList()) << "a feed list with its defaults";
    EXPECT_EQ(memes.list().nextPage, 0);
}
