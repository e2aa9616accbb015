/*
 * Tests the profile use cases with FakeProfiles, which logs calls and returns canned answers, and
 * with a session whose account is "me" ("ann", with a token and a chosen score). The cases cover
 * cover-photo URL resolution, the order of edit checks, the tidying of edit fields, and what gets
 * written back to the session after edits. They also cover the sign-in and score gates, the
 * refresh of the user's own profile, lookup by username, lists that only the owner may see, post
 * notifications, and vote counts. An empty `calls` list shows that a refusal happened before the
 * repository.
 */
#include "Domain/Accounts/AccountError.h"
#include "Domain/Accounts/ProfileUseCases.h"

#include "Domain/Accounts/AccountPrinters.h"
#include "Domain/Accounts/ErrorKind.h"
#include "Domain/Accounts/FakeSessions.h"

#include <gtest/gtest.h>

using namespace Domain;
using AccountsTesting::account;
using AccountsTesting::FakeSessions;
using AccountsTesting::kindOf;
using Kind = AccountError::Kind;

namespace {

class FakeProfiles final : public ProfileRepository {
public:
    QStringList calls;
    QList<ProfileEdit> updates;
    // Returned for any id, so only the logged calls show which profile was asked for.
    Profile fetched{.account = AccountsTesting::account("B")};
    // No value means the username is unknown.
    std::optional<Account> named;
    Account updated = AccountsTesting::account("A");
    // Makes votesReceived throw Support::Error and update throw ServerRefusal.
    bool fail = false;

    Support::Task<Profile> profile(QString accountId) override
    {
        calls << "profile " + accountId;
        co_return Profile(fetched);
    }
    Support::Task<std::optional<Account>> account(QString username) override
    {
        calls << "account " + username;
        co_return std::optional<Account>(named);
    }
    Support::Task<Profile::Votes> votesReceived(QString accountId) override
    {
        calls << "votes " + accountId;
        if (fail)
            throw Support::Error(QStringLiteral("offline"));
        co_return Profile::Votes{3, 1};
    }
    Support::Task<FeedPage> memes(ProfileList list, QString accountId, int page, ProfileMemeSort sort) override
    {
        calls << QStringLiteral("memes %1 %2 %3 %4").arg(rawValue(list), accountId).arg(page).arg(rawValue(sort));
        co_return FeedPage{{}, true};
    }
    Support::Task<Account> update(ProfileEdit edit) override
    {
        calls << "update";
        updates.append(edit);
        if (fail)
            throw AccountsTesting::ServerRefusal("nope");
        co_return Account(updated);
    }
    Support::Task<QUrl> uploadAvatar(QByteArray) override
    {
        calls << "uploadAvatar";
        co_return QUrl("https://cdn.example.com/a.jpg");
    }
    Support::Task<void> removeAvatar() override
    {
        calls << "removeAvatar";
        co_return;
    }
    Support::Task<QString> uploadCover(QByteArray) override
    {
        calls << "uploadCover";
        co_return QStringLiteral("covers/7.jpg");
    }
    Support::Task<QList<CoverPhoto>> coverPhotos() override { co_return QList<CoverPhoto>{}; }
    Support::Task<void> setPostNotifications(bool on, QString accountId) override
    {
        calls << QStringLiteral("notify %1 %2").arg(on).arg(accountId);
        co_return;
    }
    // Resolves a relative path against a fixed base; the cover cases show which paths reach this.
    std::optional<QUrl> coverURL(const QString& path) const override
    {
        return QUrl("https://cdn.example.com/" + path);
    }
};

// The score drives the level gates: 100 is refused a picture, and 101 is allowed one.
Account me(qint64 score = 0)
{
    Account a = account("A");
    a.username = QStringLiteral("ann");
    a.accessToken = QStringLiteral("secret");
    a.score = score;
    return a;
}

class ProfileTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeProfiles> repository = std::make_shared<FakeProfiles>();
    std::shared_ptr<FakeSessions> sessions = std::make_shared<FakeSessions>();
    ProfileUseCasesImpl useCases{repository, sessions};

    void SetUp() override { sessions->stored = Session{.userId = 1, .account = me()}; }
};

} // namespace

TEST_F(ProfileTest, CoverAddresses)
{
    // Absolute http and https paths are kept, with the scheme lower-cased. A relative path is
    // resolved through the repository. "default.jpg", an empty path, no path, other schemes and
    // scheme-relative paths give no URL.
    const std::pair<std::optional<QString>, std::optional<QUrl>> cases[] = {
        {"https://img.example.com/c.jpg", QUrl("https://img.example.com/c.jpg")},
        {"HTTP://img.example.com/c.jpg", QUrl("http://img.example.com/c.jpg")},
        {"covers/3.jpg", QUrl("https://cdn.example.com/covers/3.jpg")},
        {"default.jpg", std::nullopt},
        {"", std::nullopt},
        {std::nullopt, std::nullopt},
        {"file://localhost/etc/passwd", std::nullopt},
        {"file:///etc/passwd", std::nullopt},
        {"data:image/png;base64,iVBORw0KGgo=", std::nullopt},
        {"//evil.example.com/c.jpg", std::nullopt},
        {"ftp://img.example.com/c.jpg", std::nullopt},
    };
    for (const auto& [path, url] : cases) {
        Account a = account("B");
        a.coverPhotoPath = path;
        // Prints the path so a failing case can be told apart.
        EXPECT_EQ(useCases.coverURL(a), url) << path.value_or("none").toStdString();
    }
}

TEST_F(ProfileTest, EditChecksInOrderAndSendsTidiedFields)
{
    const struct {
        const char* name;
        ProfileEdit edit;
        Account signedIn;
        std::optional<Kind> refusal;
    } refusals[] = {
        {"website before email", {.website = "ftp://x.com", .email = "bad"}, me(), Kind::invalidWebsite},
        {"emoji level", {.emoji = "\U0001F984"}, me(), Kind::needsLevelForEmoji},
        {"reserved emoji", {.emoji = "\u2B50\uFE0F"}, me(60000), Kind::reservedEmoji},
        {"email", {.email = "a@b"}, me(), Kind::invalidEmail},
    };
    for (const auto& c : refusals) {
        sessions->stored.account = c.signedIn;
        EXPECT_EQ(kindOf<AccountError>(useCases.edit(c.edit)), c.refusal) << c.name;
    }
    EXPECT_TRUE(repository->calls.isEmpty());

    // Two emoji are not one: dropped, and with nothing else to send nothing is sent.
    sessions->stored.account = me();
    // The edit returns the current account unchanged.
    EXPECT_EQ(TestKit::runSync(useCases.edit({.emoji = "\U0001F600\U0001F600"})), me());
    EXPECT_TRUE(repository->calls.isEmpty());

    const QString longBio = "   " + QString(250, u'b');
    // The e-mail is checked and sent as given: not trimmed, not lower-cased.
    EXPECT_EQ(kindOf<AccountError>(useCases.edit({.bio = longBio, .email = " A@B.co"})), Kind::invalidEmail);
    TestKit::runSync(useCases.edit({.bio = longBio, .website = "  ", .emoji = "", .coverPhotoPath = "c.jpg", .email = "A@B.co"}));
    ASSERT_EQ(repository->updates.size(), 1);
    // The bio is trimmed and clipped to 200 characters. The blank website and the empty emoji are
    // sent as set but empty, and the cover path and e-mail go as given.
    EXPECT_EQ(repository->updates[0], (ProfileEdit{QString(200, u'b'), QString(), QString(), "c.jpg", "A@B.co"}));
}

TEST_F(ProfileTest, TheServersAccountIsStoredWithTheSessionsToken)
{
    repository->updated.bio = QStringLiteral("new");
    const Account stored = TestKit::runSync(useCases.edit({.bio = "new"}));
    // The stored account keeps the session's token.
    EXPECT_EQ(stored.accessToken, QStringLiteral("secret"));
    EXPECT_EQ(sessions->stored.account, stored);

    // A refused change stores nothing.
    repository->fail = true;
    const Session before = sessions->stored;
    EXPECT_THROW(TestKit::runSync(useCases.edit({.bio = "other"})), AccountsTesting::ServerRefusal);
    // The refused update left the session exactly as it was.
    EXPECT_EQ(sessions->stored, before);
}

TEST_F(ProfileTest, SignInAndLevelAreNeededForOwnChanges)
{
    // Both no account and a temporary account count as signed out for all four own changes.
    for (const Session& s : {Session{}, Session{.account = account("T", true)}}) {
        sessions->stored = s;
        EXPECT_EQ(kindOf<AccountError>(useCases.edit({.bio = "x"})), Kind::needsSignIn);
        EXPECT_EQ(kindOf<AccountError>(useCases.setAvatar("jpeg")), Kind::needsSignIn);
        EXPECT_EQ(kindOf<AccountError>(useCases.removeAvatar()), Kind::needsSignIn);
        EXPECT_EQ(kindOf<AccountError>(useCases.uploadCover("jpeg")), Kind::needsSignIn);
    }
    sessions->stored = Session{.account = me(100)};
    EXPECT_EQ(kindOf<AccountError>(useCases.setAvatar("jpeg")), Kind::needsLevelForPicture);
    EXPECT_TRUE(repository->calls.isEmpty());

    sessions->stored = Session{.account = me(101)};
    // The uploaded address is written into the session's account as well as returned.
    EXPECT_EQ(TestKit::runSync(useCases.setAvatar("jpeg")).avatarURL, QUrl("https://cdn.example.com/a.jpg"));
    EXPECT_EQ(sessions->stored.account->avatarURL, QUrl("https://cdn.example.com/a.jpg"));
    EXPECT_EQ(TestKit::runSync(useCases.removeAvatar()).avatarURL, std::nullopt);
    EXPECT_EQ(TestKit::runSync(useCases.uploadCover("jpeg")), "covers/7.jpg");
    // The upload returns the path but does not set it on the session's account.
    EXPECT_EQ(sessions->stored.account->coverPhotoPath, std::nullopt);
}

TEST_F(ProfileTest, OwnProfileRefreshesOnlyTheRoleFlags)
{
    Account server = me();
    server.isModerator = true;
    server.bio = QStringLiteral("server bio");
    server.accessToken.reset();
    repository->fetched = Profile{.account = server};
    // The caller gets the server's profile untouched.
    EXPECT_EQ(TestKit::runSync(useCases.profile("A")).account, server);
    Account expected = me();
    expected.isModerator = true;
    // The session keeps its bio and token and takes only the role flags, so god is false as in the
    // server copy.
    expected.god = false;
    EXPECT_EQ(sessions->stored.account, expected);

    sessions->saves.clear();
    TestKit::runSync(useCases.profile("A"));
    // The flags already match, so the second fetch saves nothing.
    EXPECT_TRUE(sessions->saves.isEmpty());
}

TEST_F(ProfileTest, LooksUpNamesAndOwnOnlyLists)
{
    // Names that are empty, or made only of "@" and spaces, give no result without a repository
    // call.
    EXPECT_EQ(TestKit::runSync(useCases.profileNamed(" @@ ")), std::nullopt);
    EXPECT_EQ(TestKit::runSync(useCases.profileNamed("")), std::nullopt);
    EXPECT_TRUE(repository->calls.isEmpty());
    EXPECT_EQ(TestKit::runSync(useCases.profileNamed("@bob ")), std::nullopt);
    TestKit::runSync(useCases.profileNamed("\t@bob"));
    repository->named = account("B");
    EXPECT_TRUE(TestKit::runSync(useCases.profileNamed(" @bob@")));
    // Leading and trailing "@" and spaces are stripped, but the tab-led name is sent unchanged;
    // only a found account leads to a profile fetch by its id.
    EXPECT_EQ(repository->calls, (QStringList{"account bob", "account \t@bob", "account bob", "profile B"}));

    repository->calls.clear();
    for (ProfileList list : {ProfileList::favourites, ProfileList::voted, ProfileList::hidden})
        EXPECT_EQ(TestKit::runSync(useCases.memes(list, account("B"), 0, ProfileMemeSort::new_)), FeedPage{});
    sessions->stored = Session{};
    // Signed out, even one's own voted list is empty and not fetched.
    EXPECT_EQ(TestKit::runSync(useCases.memes(ProfileList::voted, me(), 0, ProfileMemeSort::new_)), FeedPage{});
    EXPECT_TRUE(repository->calls.isEmpty());

    TestKit::runSync(useCases.memes(ProfileList::popular, account("B"), 2, ProfileMemeSort::laughs));
    TestKit::runSync(useCases.memes(ProfileList::memes, account("B"), 0, ProfileMemeSort::laughs));
    // The popular list is sent with sort new whatever sort was asked; the page number passes
    // through.
    EXPECT_EQ(repository->calls, (QStringList{"memes popular B 2 new", "memes memes B 0 laughs"}));
}

TEST_F(ProfileTest, PostNotificationsAndVotes)
{
    // Turning on post notifications for one's own profile is refused.
    EXPECT_EQ(kindOf<AccountError>(useCases.setPostNotifications(true, Profile{.account = me()})), Kind::notYourself);
    const Profile other = TestKit::runSync(useCases.setPostNotifications(true, Profile{.account = account("B")}));
    EXPECT_TRUE(other.relationship.notifiesOnPost);
    // The logged bool prints as 1.
    EXPECT_EQ(repository->calls, QStringList{"notify 1 B"});

    EXPECT_EQ(TestKit::runSync(useCases.votesReceived(account("B"))), (Profile::Votes{3, 1}));
    repository->fail = true;
    // A failed vote count gives no value instead of throwing.
    EXPECT_EQ(TestKit::runSync(useCases.votesReceived(account("B"))), std::nullopt);
}

TEST(ProfileValues, RawValuesAndDerivedMembers)
{
    for (ProfileList list : allProfileLists())
        EXPECT_EQ(profileList(rawValue(list)), list);
    for (ProfileMemeSort sort : allProfileMemeSorts())
        EXPECT_EQ(profileMemeSort(rawValue(sort)), sort);
    // Raw values are case-sensitive.
    EXPECT_EQ(profileMemeSort(u"New"), std::nullopt);
    EXPECT_EQ(profileList(u"favorites"), std::nullopt);
    EXPECT_TRUE(ProfileEdit{}.isEmpty());
    // A field set to an empty string still makes the edit non-empty.
    EXPECT_FALSE(ProfileEdit{.email = ""}.isEmpty());
    EXPECT_TRUE((Profile{.account = account("B")}).canMessage());
    // A blocked relationship rules out messaging.
    EXPECT_FALSE((Profile{.account = account("B"), .relationship = {.isBlocked = true}}).canMessage());
}
