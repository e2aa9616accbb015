/*
 * Checks that each account-screen view model, built over fakes and never loaded, starts with its
 * stated empty values. It also checks that building them sends no request: the closing
 * expectations over every fake's call log would fail if a constructor started a call.
 */
#include "Presentation/Accounts/ChangePasswordViewModel.h"
#include "Presentation/Accounts/EditProfileViewModel.h"
#include "Presentation/Accounts/PeopleListViewModel.h"
#include "Presentation/Accounts/ProfileScreenViewModel.h"
#include "Presentation/Accounts/SignInViewModel.h"

#include "Support/Kit/TestClock.h"
#include "tests/Presentation/Accounts/FakeAccountServices.h"
#include "tests/Presentation/Accounts/FakePeople.h"
#include "tests/Presentation/Economy/FakeEconomy.h"
#include "tests/Presentation/Feed/FakeFeedServices.h"

#include <gtest/gtest.h>

using namespace AccountFakes;
using namespace Presentation;

// A view model built with fakes and never started shows exactly its stated initial values.
TEST(AccountScreensInitialState, FreshViewModelsShowTheirStartingValues)
{
    auto auth = std::make_shared<FakeAuth>();
    auto profiles = std::make_shared<FakeProfiles>();

    // The shared events object starts with no account at version 0, before any view model is
    // attached.
    AccountEvents events;
    EXPECT_FALSE(events.account());
    EXPECT_EQ(events.version(), 0);

    SignInViewModel signIn(auth, &events, std::make_shared<NoAppleSignIn>(), std::make_shared<TestKit::TestClock>(),
                           std::chrono::milliseconds(400));
    EXPECT_FALSE(signIn.error());
    EXPECT_FALSE(signIn.foundUsername());
    EXPECT_FALSE(signIn.signedIn());
    EXPECT_FALSE(signIn.agreedToTerms());
    EXPECT_FALSE(signIn.isWorking());
    EXPECT_FALSE(signIn.resetSent());
    EXPECT_EQ(signIn.email(), QString());
    EXPECT_EQ(signIn.username(), QString());
    EXPECT_EQ(signIn.step(), SignInViewModel::Step::of(SignInViewModel::Step::Kind::choose));
    EXPECT_EQ(signIn.usernameCheck(), SignInViewModel::UsernameCheck::none);
    EXPECT_TRUE(signIn.needsTerms());
    EXPECT_FALSE(signIn.canSubmit());

    ChangePasswordViewModel password(auth);
    EXPECT_FALSE(password.error());
    EXPECT_FALSE(password.isDone());
    EXPECT_FALSE(password.isSaving());
    EXPECT_FALSE(password.canSave());
    EXPECT_FALSE(password.isLongEnough());
    EXPECT_FALSE(password.confirmationDiffers());

    // An account with only an id set; the edit view model built from it is then expected to show
    // empty text fields and the full 200 for bioRemaining.
    Domain::Account bare;
    bare.id = QStringLiteral("7");
    EditProfileViewModel edit(bare, profiles, auth, &events);
    EXPECT_FALSE(edit.coverPath());
    EXPECT_FALSE(edit.error());
    EXPECT_FALSE(edit.isDone());
    EXPECT_FALSE(edit.isUploadingCover());
    EXPECT_FALSE(edit.isWorking());
    EXPECT_TRUE(edit.covers().isEmpty());
    EXPECT_EQ(edit.bio(), QString());
    EXPECT_EQ(edit.website(), QString());
    EXPECT_EQ(edit.emoji(), QString());
    EXPECT_EQ(edit.username(), QString());
    EXPECT_EQ(edit.email(), QString());
    EXPECT_EQ(edit.bioRemaining(), 200);

    auto people = std::make_shared<FakePeople>();
    FeedFakes::ActionsKit centre;
    // The contacts reader here is a stub coroutine that answers with an empty optional.
    PeopleListViewModel list(PeopleSource::of(PeopleSource::Kind::search), people, centre.make(),
                             []() -> Support::Task<std::optional<QStringList>> { co_return std::nullopt; });
    EXPECT_FALSE(list.contactsDenied());
    EXPECT_EQ(list.query(), QString());
    EXPECT_EQ(list.state().kind(), LoadKind::loading);

    auto coins = std::make_shared<EconomyFakes::FakeCoins>();
    auto clock = std::make_shared<TestKit::TestClock>();
    // The same TestClock instance is passed for both clock parameters.
    ProfileScreenViewModel profile(ProfileTarget::me(), profiles, people, centre.make(), &events,
                                   coins, clock, clock);
    EXPECT_EQ(profile.state().kind(), LoadKind::loading);
    EXPECT_FALSE(profile.isMine());
    EXPECT_FALSE(profile.votes());
    EXPECT_TRUE(profile.prankOffers().isEmpty());
    EXPECT_FALSE(profile.prankMoment());
    EXPECT_FALSE(profile.queuedPrank());
    EXPECT_EQ(profile.events(), &events);
    EXPECT_FALSE(profile.canPrank());
    EXPECT_FALSE(profile.undoPrice());
    // Its lists: the first tab, the newest first, nothing loaded.
    EXPECT_EQ(profile.lists()->selected(), Domain::ProfileList::memes);
    EXPECT_EQ(profile.lists()->sort(), Domain::ProfileMemeSort::new_);
    EXPECT_EQ(profile.lists()->current(), FeedList{});
    // These pin FeedList's own defaults, so the equality with current() above means nothing is
    // loaded: loading state, next page 0, more pages expected, no load-more running or failed, and
    // no new items.
    EXPECT_EQ(FeedList{}.state.kind(), LoadKind::loading);
    EXPECT_EQ(FeedList{}.nextPage, 0);
    EXPECT_TRUE(FeedList{}.hasMore);
    EXPECT_FALSE(FeedList{}.isLoadingMore);
    EXPECT_FALSE(FeedList{}.loadMoreFailed);
    EXPECT_EQ(FeedList{}.newCount, 0);
    // Every moment made is a new one.
    EXPECT_NE(ProfileScreenViewModel::PrankMoment{}, ProfileScreenViewModel::PrankMoment{});

    // No fake was asked anything, so constructing the view models has no side effects.
    EXPECT_TRUE(auth->calls.isEmpty());
    EXPECT_TRUE(profiles->calls.isEmpty());
    EXPECT_TRUE(profiles->memeCalls.isEmpty());
    EXPECT_TRUE(people->calls.isEmpty());
    EXPECT_TRUE(coins->calls.isEmpty());
}
