/*
 * Tests how ProfileScreenViewModel loads and acts on a profile for the viewer's own target, an
 * account or a name: completing one's own profile from the signed-in account, keeping access
 * tokens out of everything a view can read, dropping stale refresh answers, and the follow,
 * post-alert, block, unblock and report actions with their toasts and failure texts. The fixture
 * gives the signed-in account extra fields and stores profiles for ids 7 and 5, each built by
 * profileOf with a token attached. make() builds a screen without loading, while loaded() also
 * finishes a refresh. objectCanRead and viewCanRead walk properties, maps, lists, child objects
 * and model rows looking for a string.
 */
#include "Presentation/Accounts/ProfileScreenViewModel.h"

#include "Support/Kit/RunSync.h"
#include "Support/Kit/TestClock.h"
#include "tests/Presentation/Accounts/FakePeople.h"
#include "tests/Presentation/Economy/FakeEconomy.h"
#include "tests/Presentation/Feed/FakeFeedServices.h"

#include <QAbstractItemModel>
#include <QMetaProperty>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace AccountFakes;
using Domain::Profile;
using Presentation::LoadKind;
using Presentation::ProfileScreenViewModel;
using Presentation::ProfileTarget;
using TestKit::runSync;

namespace {

// Defaults to five followers, not followed, and followable, which the follow and block tests count
// from.
Profile profileOf(const QString& id, const QString& username, qint64 followers = 5, bool follows = false)
{
    Profile profile;
    profile.account = account(id, username);
    // A server that wrongly sends a token with another account's profile must not get it shown either.
    profile.account.accessToken = QStringLiteral("secret-token");
    profile.counts.followers = followers;
    profile.relationship.follows = follows;
    profile.relationship.canFollow = true;
    return profile;
}

class ProfileScreen : public ::testing::Test {
protected:
    ProfileScreen()
    {
        profiles->current.email = QStringLiteral("alice@example.com");
        profiles->current.daroduvId = QStringLiteral("dv-7");
        profiles->profilesById.insert("7", profileOf("7", "alice"));
        profiles->profilesById.insert("5", profileOf("5", "bob"));
    }

    std::unique_ptr<ProfileScreenViewModel> make(ProfileTarget target)
    {
        return std::make_unique<ProfileScreenViewModel>(std::move(target), profiles, people, actions, &events, coins,
                                                         clock, clock);
    }
    std::unique_ptr<ProfileScreenViewModel> loaded(ProfileTarget target)
    {
        auto screen = make(std::move(target));
        runSync(screen->refresh());
        return screen;
    }
    // Falls back to a default Profile so field checks read defaults rather than reaching into an
    // empty optional.
    Profile shown(const ProfileScreenViewModel& screen) const { return screen.profile().value_or(Profile{}); }

    std::shared_ptr<FakeProfiles> profiles = std::make_shared<FakeProfiles>();
    std::shared_ptr<FakePeople> people = std::make_shared<FakePeople>();
    FeedFakes::ActionsKit centre;
    std::shared_ptr<Presentation::MemeActions> actions = centre.make();
    std::shared_ptr<EconomyFakes::FakeCoins> coins = std::make_shared<EconomyFakes::FakeCoins>();
    std::shared_ptr<TestKit::TestClock> clock = std::make_shared<TestKit::TestClock>();
    Presentation::AccountEvents events;
};

// Whether the text shows up anywhere a view can read: values, maps, lists, child objects and row models.
bool viewCanRead(const QVariant& value, const QString& needle, int depth = 0);

// Depth stops the walk on object cycles; objects give up past 6 and values past 8, with each level
// adding one.
bool objectCanRead(const QObject* object, const QString& needle, int depth)
{
    if (!object || depth > 6)
        return false;
    const QMetaObject* meta = object->metaObject();
    // Reads every property, inherited ones included, since propertyCount covers the whole class
    // chain.
    for (int i = 0; i < meta->propertyCount(); ++i) {
        if (viewCanRead(meta->property(i).read(object), needle, depth + 1))
            return true;
    }
    // For models, every role name of every row is read, in column 0 only.
    if (const auto* model = qobject_cast<const QAbstractItemModel*>(object)) {
        const auto roles = model->roleNames();
        for (int row = 0; row < model->rowCount(); ++row) {
            for (int role : roles.keys()) {
                if (viewCanRead(model->data(model->index(row, 0), role), needle, depth + 1))
                    return true;
            }
        }
    }
    return false;
}

// QObject values are walked as objects, maps by key and value, lists item by item, and anything
// else by its string form.
bool viewCanRead(const QVariant& value, const QString& needle, int depth)
{
    if (depth > 8)
        return false;
    if (value.canConvert<QObject*>() && value.value<QObject*>())
        return objectCanRead(value.value<QObject*>(), needle, depth);
    if (value.metaType() == QMetaType::fromType<QVariantMap>()) {
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (it.key().contains(needle) || viewCanRead(it.value(), needle, depth + 1))
                return true;
        }
        return false;
    }
    if (value.metaType() == QMetaType::fromType<QVariantList>()) {
        for (const QVariant& item : value.toList()) {
            if (viewCanRead(item, needle, depth + 1))
                return true;
        }
        return false;
    }
    return value.toString().contains(needle);
}

} // namespace

TEST_F(ProfileScreen, OwnProfileIsCompletedFromTheViewerAndOthersAreNot)
{
    profiles->profilesById["7"].account.email.reset();
    auto mine = loaded(ProfileTarget::me());
    // One's own profile is asked by the signed-in id, then its votes.
    EXPECT_EQ(profiles->calls.mid(0, 2), (QStringList{"profile 7", "votes 7"}));
    EXPECT_TRUE(mine->isMine());
    // The server copy has no email here, so the one shown comes from the signed-in account.
    EXPECT_EQ(shown(*mine).account.email, QStringLiteral("alice@example.com"));
    EXPECT_EQ(shown(*mine).account.daroduvId, QStringLiteral("dv-7"));
    // The access token is never copied in, and one the server sent is dropped.
    EXPECT_FALSE(shown(*mine).account.accessToken);

    auto other = loaded(ProfileTarget::of(account("5", "bob")));
    EXPECT_FALSE(other->isMine());
    EXPECT_EQ(other->state().kind(), LoadKind::ready);
    EXPECT_EQ(shown(*other).account.username, QStringLiteral("bob"));
    // Another user's profile is not completed with the viewer's fields.
    EXPECT_FALSE(shown(*other).account.daroduvId);
    EXPECT_FALSE(shown(*other).account.accessToken);
}

TEST_F(ProfileScreen, TheAccessTokenIsReachableFromNoProperty)
{
    profiles->votes = Profile::Votes{3, 1};
    // Every meme page holds a meme by alice, so the walk also reaches an account through the memes
    // model.
    profiles->memeAnswer = [](Domain::ProfileList, int) {
        Domain::FeedMeme meme;
        meme.id = QStringLiteral("m1");
        meme.creator = account("7", "alice");
        return Domain::FeedPage{{meme}, false};
    };
    // The same checks run for ProfileTarget::me() and for the signed-in account named directly.
    for (const ProfileTarget& target : {ProfileTarget::me(), ProfileTarget::of(profiles->current)}) {
        auto screen = make(target);
        runSync(screen->refresh());
        // Toggling follow changes the shown profile once more before the walk, so that path is
        // searched too.
        runSync(screen->toggleFollow());
        ASSERT_EQ(screen->state().kind(), LoadKind::ready);
        EXPECT_FALSE(objectCanRead(screen.get(), QStringLiteral("secret-token"), 0));
        EXPECT_FALSE(shown(*screen).account.accessToken);
        // The account kept in the target must not carry a token either.
        EXPECT_FALSE(screen->target().account && screen->target().account->accessToken);
        // The walk itself finds what the view does read.
        EXPECT_TRUE(objectCanRead(screen.get(), QStringLiteral("alice"), 0));
    }
}

TEST_F(ProfileScreen, LoadsThatFindNothingOrFail)
{
    profiles->signedOut = true;
    // Signed out, one's own profile cannot be asked for at all: it fails with no calls.
    auto nobody = loaded(ProfileTarget::me());
    EXPECT_EQ(nobody->state().kind(), LoadKind::failed);
    EXPECT_TRUE(profiles->calls.isEmpty());

    auto unknown = loaded(ProfileTarget::named("ghost"));
    // A name that finds no one is empty, not failed.
    EXPECT_EQ(unknown->state().kind(), LoadKind::empty);

    profiles->signedOut = false;
    auto screen = make(ProfileTarget::of(account("5", "bob")));
    profiles->fail("profile", Offline());
    runSync(screen->onAppear());
    EXPECT_EQ(screen->state().kind(), LoadKind::failed);
    profiles->failures.clear();
    // After a failure, appearing again tries once more and loads.
    runSync(screen->onAppear());
    EXPECT_EQ(screen->state().kind(), LoadKind::ready);
    // A shown profile stays through a failed refresh, and appearing again asks nothing.
    profiles->fail("profile", Offline());
    runSync(screen->refresh());
    EXPECT_EQ(shown(*screen).account.id, QStringLiteral("5"));
    profiles->calls.clear();
    // With a profile already shown, onAppear asks nothing, even though the refresh just before it
    // failed.
    runSync(screen->onAppear());
    EXPECT_TRUE(profiles->calls.isEmpty());
}

TEST_F(ProfileScreen, VotesAndListsFollowEachRefresh)
{
    profiles->votes = Profile::Votes{12, 4};
    auto screen = loaded(ProfileTarget::of(account("5", "bob")));
    EXPECT_EQ(screen->votes(), (Profile::Votes{12, 4}));
    // One refresh loads the votes and page 0 of the memes list, newest first.
    EXPECT_EQ(profiles->memeCalls, QStringList{"memes memes 5 0 new"});

    // Another user's banned account is shown without its memes; one's own banned account loads them.
    profiles->profilesById["5"].isBanned = true;
    profiles->profilesById["7"].isBanned = true;
    profiles->memeCalls.clear();
    auto banned = loaded(ProfileTarget::of(account("5", "bob")));
    EXPECT_TRUE(banned->hidesMemes());
    auto mine = loaded(ProfileTarget::me());
    EXPECT_FALSE(mine->hidesMemes());
    EXPECT_EQ(profiles->memeCalls, QStringList{"memes memes 7 0 new"});

    // Only the viewer's own profile reloads when the signed-in account changes.
    profiles->calls.clear();
    // bob's screen ignores a change of the signed-in account.
    runSync(banned->accountChanged());
    EXPECT_TRUE(profiles->calls.isEmpty());
    runSync(mine->accountChanged());
    EXPECT_TRUE(profiles->calls.contains("profile 7"));
}

TEST_F(ProfileScreen, AnOlderRefreshAnsweringLastIsDropped)
{
    // Each profile request waits in profileAnswers until the test opens it.
    profiles->gatesProfiles = true;
    auto screen = make(ProfileTarget::me());
    auto first = screen->refresh();
    // The signed-in account changes between the two refreshes, so they ask for different ids.
    profiles->current = account("8", "carol");
    auto second = screen->refresh();
    ASSERT_EQ(profiles->profileAnswers.size(), 2u);
    profiles->profileAnswers[1].open(profileOf("8", "carol"));
    runSync(std::move(second));
    // The first refresh answers last and is dropped, so carol stays shown and still counts as
    // one's own.
    profiles->profileAnswers[0].open(profileOf("7", "alice"));
    runSync(std::move(first));
    EXPECT_EQ(shown(*screen).account.id, QStringLiteral("8"));
    EXPECT_TRUE(screen->isMine());
}

TEST_F(ProfileScreen, FollowShowsAtOnceAndIsUndoneOnRefusal)
{
    auto screen = loaded(ProfileTarget::of(account("5", "bob")));
    TestKit::Gate<> held;
    people->gates["follow"] = &held;
    people->fail("follow", Offline());
    // The follow shows before the answer: followers go from 5 to 6 and follows turns on.
    auto follow = screen->toggleFollow();
    EXPECT_EQ(shown(*screen).counts.followers, 6);
    EXPECT_TRUE(shown(*screen).relationship.follows);
    held.open();
    // The refusal undoes both changes and shows the failure text.
    runSync(std::move(follow));
    EXPECT_EQ(shown(*screen).counts.followers, 5);
    EXPECT_FALSE(shown(*screen).relationship.follows);
    EXPECT_EQ(actions->failure(), QStringLiteral("Couldn't change that. Try again."));

    // Unfollowing at 0 keeps 0 and switches the post alerts off.
    Profile followed = profileOf("5", "bob", 0, true);
    followed.relationship.notifiesOnPost = true;
    profiles->profilesById["5"] = followed;
    people->failures.clear();
    auto other = loaded(ProfileTarget::of(account("5", "bob")));
    runSync(other->toggleFollow());
    EXPECT_EQ(people->calls.last(), QStringLiteral("unfollow 5"));
    // The count does not go below 0.
    EXPECT_EQ(shown(*other).counts.followers, 0);
    EXPECT_FALSE(shown(*other).relationship.notifiesOnPost);

    // One's own profile cannot be followed.
    auto mine = loaded(ProfileTarget::me());
    people->calls.clear();
    runSync(mine->toggleFollow());
    EXPECT_TRUE(people->calls.isEmpty());
}

TEST_F(ProfileScreen, ARefusedFollowNeverBringsBackAnotherAccount)
{
    // The name now belongs to another account by the time the refused follow answers.
    profiles->profilesByName.insert("bob", profileOf("5", "bob"));
    auto named = loaded(ProfileTarget::named("bob"));
    TestKit::Gate<> held;
    people->gates["follow"] = &held;
    people->fail("follow", Offline());
    auto follow = named->toggleFollow();
    // Before the refused follow answers, the name moves to id 6 and the screen refreshes to it.
    profiles->profilesByName.insert("bob", profileOf("6", "bob"));
    runSync(named->refresh());
    held.open();
    runSync(std::move(follow));
    // The undo of the refusal must not put id 5's state back over id 6.
    EXPECT_EQ(shown(*named).account.id, QStringLiteral("6"));
    EXPECT_FALSE(shown(*named).relationship.follows);
    EXPECT_EQ(actions->failure(), QStringLiteral("Couldn't change that. Try again."));

}

TEST_F(ProfileScreen, PostAlertsBlockUnblockAndReport)
{
    // A profile without a username still takes post-alert changes.
    Profile nameless = profileOf("5", "x");
    nameless.account.username.reset();
    profiles->profilesById["5"] = nameless;
    auto screen = loaded(ProfileTarget::of(account("5", "x")));
    runSync(screen->setPostNotifications(true));
    EXPECT_TRUE(shown(*screen).relationship.notifiesOnPost);
    EXPECT_EQ(actions->toast(), QStringLiteral("🔔 You'll hear when they post"));
    runSync(screen->setPostNotifications(false));
    EXPECT_EQ(actions->toast(), QStringLiteral("🔕 No more post alerts"));
    profiles->fail("postAlerts", Offline());
    runSync(screen->setPostNotifications(true));
    // A failed change shows its own failure text.
    EXPECT_EQ(actions->failure(), QStringLiteral("Couldn't change post alerts."));

    // Blocking a followed account lowers its followers; one not followed keeps them.
    for (const bool follows : {true, false}) {
        profiles->profilesById["5"] = profileOf("5", "bob", 5, follows);
        auto blocking = loaded(ProfileTarget::of(account("5", "bob")));
        runSync(blocking->block());
        // A followed account loses one follower, 5 to 4; an unfollowed one keeps 5.
        EXPECT_EQ(shown(*blocking).counts.followers, follows ? 4 : 5);
        // Either way the relationship ends up the same after blocking.
        EXPECT_EQ(shown(*blocking).relationship, (Profile::Relationship{false, false, true, false}));
        EXPECT_EQ(actions->toast(), QStringLiteral("🚫 Blocked bob"));
    }
    const struct {
        const char* reason;
        const char* shownText;
    } refusals[] = {{"Error", "Couldn't block them."}, {"You can't block staff", "You can't block staff"}};
    for (const auto& refusal : refusals) {
        people->fail("block", ServerRefusal(refusal.reason));
        runSync(screen->block());
        EXPECT_EQ(actions->failure(), QString::fromUtf8(refusal.shownText));
    }

    // Unblocking restores following only where the account may be followed.
    const struct {
        bool banned;
        bool disableFollow;
        bool canFollow;
    } unblocks[] = {{false, false, true}, {true, false, false}, {false, true, false}};
    for (const auto& row : unblocks) {
        Profile blocked = profileOf("5", "bob");
        blocked.isBanned = row.banned;
        blocked.account.disableFollow = row.disableFollow;
        blocked.relationship = Profile::Relationship{false, false, true, false};
        profiles->profilesById["5"] = blocked;
        auto unblocking = loaded(ProfileTarget::of(account("5", "bob")));
        runSync(unblocking->unblock());
        EXPECT_FALSE(shown(*unblocking).relationship.isBlocked);
        EXPECT_EQ(shown(*unblocking).relationship.canFollow, row.canFollow);
        EXPECT_EQ(actions->toast(), QStringLiteral("Unblocked bob"));
    }
    people->fail("unblock", ServerRefusal("nope"));
    runSync(screen->unblock());
    EXPECT_EQ(actions->failure(), QStringLiteral("Couldn't unblock them."));

    runSync(screen->report(Domain::ReportReason::spam, QStringLiteral("bot")));
    // The call carries the account id, the reason and the optional note.
    EXPECT_EQ(people->calls.last(), QStringLiteral("report 5 spam bot"));
    EXPECT_EQ(actions->toast(), QStringLiteral("Reported. Our moderators will take a look 🙏"));
    people->fail("report", Offline());
    runSync(screen->report(Domain::ReportReason::spam, std::nullopt));
    EXPECT_EQ(actions->failure(), QStringLiteral("Couldn't send that report."));
}

TEST_F(ProfileScreen, ActionsNeedAShownProfile)
{
    // Built but never refreshed, the screen has no profile, so no action calls a service or shows
    // a failure.
    auto screen = make(ProfileTarget::of(account("5", "bob")));
    runSync(screen->toggleFollow());
    runSync(screen->block());
    runSync(screen->unblock());
    runSync(screen->report(Domain::ReportReason::spam, std::nullopt));
    runSync(screen->setPostNotifications(true));
    EXPECT_TRUE(people->calls.isEmpty());
    EXPECT_TRUE(profiles->calls.isEmpty());
    EXPECT_FALSE(actions->failure());
}
