/*
 * Tests the profile editing model against fake auth and profile services and a real AccountEvents.
 * The model starts from an account and keeps typed fields as entered. On save it compares trimmed,
 * normalized values with the account and sends only what changed. A new e-mail is checked for
 * format and availability first, a rename goes to auth, and the other fields travel in one
 * ProfileEdit. A successful save updates the model's account and announces it, and failures become
 * one error text while the edits stay. Avatar changes are announced at once; an uploaded cover
 * joins the profile only on the next save.
 */
#include "Presentation/Accounts/EditProfileViewModel.h"

#include "Domain/Accounts/AccountEmoji.h"
#include "Support/Kit/RunSync.h"
#include "tests/Presentation/Accounts/FakeAccountServices.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace AccountFakes;
using Domain::AccountError;
using Domain::ProfileEdit;
using Presentation::AccountEvents;
using Presentation::EditProfileViewModel;
using TestKit::runSync;

namespace {

// An e-mail of this form is treated as hidden: the model shows an empty field and reports
// emailIsPrivate.
const QString placeholderEmail = QStringLiteral("123456.0123456789abcdef0123456789abcdef.42@icloud.com");

Domain::Account editable(bool staff = true)
{
    Domain::Account result = account("7", "alice");
    result.bio = QStringLiteral("hi");
    result.website = QStringLiteral("https://alice.example");
    result.preferredEmoji = QStringLiteral("🦊");
    result.coverPhotoPath = QStringLiteral("covers/old.jpg");
    result.email = QStringLiteral("Alice@B.co");
    // Staff may change their picture and emoji at any level.
    result.isModerator = staff;
    return result;
}

class EditProfile : public ::testing::Test {
protected:
    void makeModel(const Domain::Account& start)
    {
        profiles->current = start;
        // auth->server is pointed at profiles->current, which holds the starting account, and the
        // model announces through events.
        auth->server = &profiles->current;
        model = std::make_unique<EditProfileViewModel>(start, profiles, auth, &events);
    }
    void SetUp() override { makeModel(editable()); }

    std::shared_ptr<FakeAuth> auth = std::make_shared<FakeAuth>();
    std::shared_ptr<FakeProfiles> profiles = std::make_shared<FakeProfiles>();
    AccountEvents events;
    std::unique_ptr<EditProfileViewModel> model;
};

} // namespace

TEST_F(EditProfile, StartsFromTheAccountWithoutItsToken)
{
    EXPECT_EQ(model->bio(), QStringLiteral("hi"));
    EXPECT_EQ(model->website(), QStringLiteral("https://alice.example"));
    EXPECT_EQ(model->emoji(), QStringLiteral("🦊"));
    EXPECT_EQ(model->coverPath(), QStringLiteral("covers/old.jpg"));
    EXPECT_EQ(model->username(), QStringLiteral("alice"));
    EXPECT_EQ(model->email(), QStringLiteral("Alice@B.co"));
    EXPECT_FALSE(model->emailIsPrivate());
    EXPECT_FALSE(model->account().accessToken);
    // coverURL resolves the stored cover path to a full URL.
    EXPECT_EQ(model->coverURL(), QUrl("https://example.com/covers/old.jpg"));

    Domain::Account apple = editable();
    apple.email = placeholderEmail;
    makeModel(apple);
    EXPECT_EQ(model->email(), QString());
    EXPECT_TRUE(model->emailIsPrivate());
    // Saving with the hidden e-mail left empty sends no call to either service.
    runSync(model->save());
    EXPECT_TRUE(auth->calls.isEmpty()) << "an empty field sends no e-mail change";
    EXPECT_TRUE(profiles->calls.isEmpty());
}

TEST_F(EditProfile, ASaveWithoutChangesSendsNothingAndIsDone)
{
    // The e-mail is compared after trimming and ignoring case and the username after trimming, so
    // both match the account; a save with no change still ends as done and announces the account
    // once, raising the version to 1.
    model->setEmail("  alice@b.CO\n");
    model->setUsername(" alice\t");
    QSignalSpy done(model.get(), &EditProfileViewModel::isDoneChanged);
    runSync(model->save());
    EXPECT_TRUE(auth->calls.isEmpty());
    EXPECT_TRUE(profiles->calls.isEmpty());
    EXPECT_TRUE(model->isDone());
    EXPECT_EQ(done.count(), 1);
    EXPECT_EQ(events.version(), 1);
    EXPECT_EQ(events.account(), model->account());
}

TEST_F(EditProfile, SavesOnlyTheFieldsThatChanged)
{
    // 201 characters leave -1 remaining, so the limit is 200, yet the over-long bio is still sent
    // on save.
    model->setBio(QString(201, u'b'));
    EXPECT_EQ(model->bioRemaining(), -1);
    model->setWebsite("https://alice.example");
    model->clearEmoji();
    Domain::Account withoutEmoji = editable();
    withoutEmoji.preferredEmoji.reset();
    EXPECT_EQ(model->shownEmoji(), Domain::AccountEmoji::emoji(withoutEmoji));
    model->setEmail(" New@B.co ");
    model->setUsername("  alicia ");
    runSync(model->save());

    // Availability is checked for the trimmed, lowercased e-mail before the rename; unchanged
    // fields go as nullopt while the cleared emoji goes as an empty string, so cleared and
    // unchanged stay distinct.
    EXPECT_EQ(auth->calls, (QStringList{"emailFree new@b.co", "rename alicia"}));
    ASSERT_EQ(profiles->edits.size(), 1);
    const ProfileEdit expected{QString(201, u'b'), std::nullopt, QString(), std::nullopt, QStringLiteral("new@b.co")};
    EXPECT_EQ(profiles->edits.first(), expected);
    EXPECT_EQ(model->username(), QStringLiteral("  alicia ")) << "the field keeps what was typed";
    EXPECT_EQ(model->account().username, QStringLiteral("alicia"));
    EXPECT_EQ(model->account().preferredEmoji, QString());
    EXPECT_TRUE(model->isDone());
    EXPECT_EQ(events.account(), model->account());
}

TEST_F(EditProfile, ABadOrTakenEmailStopsTheSaveBeforeAnythingIsSent)
{
    model->setBio("new bio");
    // A malformed address is refused before any call is made.
    model->setEmail("not-an-email");
    runSync(model->save());
    EXPECT_EQ(model->error(), QStringLiteral("That email doesn't look right."));
    EXPECT_TRUE(auth->calls.isEmpty());

    model->setEmail("taken@b.co");
    model->setUsername("alicia");
    // With the address taken, the save stops after the availability check: neither the rename nor
    // the profile edit is sent and nothing is announced.
    auth->emailFree = false;
    runSync(model->save());
    EXPECT_EQ(model->error(), QStringLiteral("There's already an account with that email. Sign in instead?"));
    EXPECT_EQ(auth->calls, QStringList{"emailFree taken@b.co"});
    EXPECT_TRUE(profiles->calls.isEmpty());
    EXPECT_FALSE(model->isDone());
    EXPECT_EQ(events.version(), 0);
}

TEST_F(EditProfile, AFailedSaveKeepsTheEditsAndARetrySkipsTheDoneRename)
{
    model->setUsername("alicia");
    model->setBio("new bio");
    model->setWebsite("nope");
    // The rename succeeds and the profile edit then fails, so the model's account already holds
    // the new username while the edits stay in the fields.
    profiles->fail("edit", AccountError(AccountError::Kind::invalidWebsite));
    runSync(model->save());

    EXPECT_EQ(model->error(), QStringLiteral("That website doesn't look right."));
    EXPECT_EQ(model->account().username, QStringLiteral("alicia"));
    EXPECT_EQ(model->bio(), QStringLiteral("new bio"));
    EXPECT_EQ(model->website(), QStringLiteral("nope"));
    EXPECT_FALSE(model->isWorking());
    EXPECT_FALSE(model->isDone());
    EXPECT_EQ(events.version(), 0);

    // On retry the username already matches the account, so only the edit is sent again; the error
    // clears and the form is done.
    profiles->failures.clear();
    runSync(model->save());
    EXPECT_EQ(auth->calls, QStringList{"rename alicia"});
    EXPECT_EQ(profiles->calls, (QStringList{"edit", "edit"}));
    EXPECT_FALSE(model->error());
    EXPECT_TRUE(model->isDone());
}

TEST_F(EditProfile, FailuresBecomeOneText)
{
    const struct {
        std::exception_ptr failure;
        const char* text;
    } cases[] = {
        {std::make_exception_ptr(AccountError(AccountError::Kind::needsSignIn)), "Sign in first."},
        {std::make_exception_ptr(ServerRefusal("Website blocked")), "Website blocked"},
        {std::make_exception_ptr(Offline()), "Couldn't save that. Try again."},
        {std::make_exception_ptr(Support::CancellationError()), "Couldn't save that. Try again."},
    };
    // The same changed bio is saved once per row; a server refusal shows its own message, offline
    // and cancellation share the generic text, and the typed bio stays.
    model->setBio("changed");
    for (const auto& row : cases) {
        profiles->failures["edit"] = row.failure;
        runSync(model->save());
        EXPECT_EQ(model->error(), QString::fromUtf8(row.text));
        EXPECT_EQ(model->bio(), QStringLiteral("changed"));
    }
}

TEST_F(EditProfile, LevelGatesAndEmojiChoice)
{
    // Without staff rights the account is below both levels: asking whether a picker may open sets
    // the gate message as a side effect, and choose refuses the emoji and keeps the old one.
    makeModel(editable(false));
    EXPECT_FALSE(model->canOpenPicturePicker());
    EXPECT_EQ(model->error(), QStringLiteral("Reach level 3 to change your picture."));
    EXPECT_FALSE(model->canOpenEmojiPicker());
    EXPECT_EQ(model->error(), QStringLiteral("Reach level 10 to pick your own emoji."));
    model->setError(std::nullopt);
    model->choose("🐸");
    EXPECT_EQ(model->error(), QStringLiteral("Reach level 10 to pick your own emoji."));
    EXPECT_EQ(model->emoji(), QStringLiteral("🦊"));

    makeModel(editable(true));
    // With staff rights both gates open and leave an existing error in place; a reserved emoji is
    // refused, and an allowed one replaces the choice and clears the error.
    model->setError(QStringLiteral("old"));
    EXPECT_TRUE(model->canOpenPicturePicker());
    EXPECT_TRUE(model->canOpenEmojiPicker());
    EXPECT_EQ(model->error(), QStringLiteral("old")) << "an open gate clears nothing";
    model->choose(QStringLiteral("\u2B50\uFE0F"));
    EXPECT_EQ(model->error(), QStringLiteral("That emoji's reserved. Pick another one!"));
    EXPECT_EQ(model->emoji(), QStringLiteral("🦊"));
    model->choose("🐸");
    EXPECT_FALSE(model->error());
    EXPECT_EQ(model->emoji(), QStringLiteral("🐸"));
    EXPECT_EQ(model->shownEmoji(), QStringLiteral("🐸"));
}

TEST_F(EditProfile, CoversAreListedChosenAndUploadedThroughTheUseCase)
{
    profiles->covers = {{"covers/a.jpg", QUrl("https://example.com/covers/a.jpg")},
                        {"covers/b.jpg", QUrl("https://example.com/covers/b.jpg")}};
    // loadCovers copies the service's list, and selecting the same cover twice signals the change
    // once.
    runSync(model->loadCovers());
    EXPECT_EQ(model->covers(), profiles->covers);

    QSignalSpy cover(model.get(), &EditProfileViewModel::coverPathChanged);
    model->select(profiles->covers[1]);
    model->select(profiles->covers[1]);
    EXPECT_EQ(cover.count(), 1);
    EXPECT_EQ(model->coverURL(), QUrl("https://example.com/covers/b.jpg"));

    TestKit::Gate<> gate;
    profiles->gates["uploadCover"] = &gate;
    // The gated upload keeps both working flags raised until it finishes; the path then comes from
    // the upload's result, and nothing is announced.
    auto upload = model->setCover("JPEG");
    EXPECT_TRUE(model->isWorking());
    EXPECT_TRUE(model->isUploadingCover());
    gate.open();
    runSync(std::move(upload));
    EXPECT_EQ(profiles->calls.last(), QStringLiteral("uploadCover JPEG"));
    EXPECT_EQ(model->coverPath(), QStringLiteral("covers/mine.jpg"));
    EXPECT_FALSE(model->isWorking());
    EXPECT_FALSE(model->isUploadingCover());
    EXPECT_EQ(events.version(), 0) << "a cover joins the profile only on save";

    // A failed upload keeps the last good path and shows the generic text, and the next save
    // carries that path in its ProfileEdit.
    profiles->fail("uploadCover", Offline());
    runSync(model->setCover("JPEG2"));
    EXPECT_EQ(model->coverPath(), QStringLiteral("covers/mine.jpg"));
    EXPECT_EQ(model->error(), QStringLiteral("Couldn't save that. Try again."));
    EXPECT_FALSE(model->isUploadingCover());

    runSync(model->save());
    ASSERT_EQ(profiles->edits.size(), 1);
    EXPECT_EQ(profiles->edits.first().coverPhotoPath, QStringLiteral("covers/mine.jpg"));

    // A failed listing leaves the covers empty and replaces the earlier list.
    profiles->fail("covers", Offline());
    runSync(model->loadCovers());
    EXPECT_TRUE(model->covers().isEmpty());
}

TEST_F(EditProfile, TheAvatarChangesThroughTheUseCaseAndIsAnnounced)
{
    // An avatar change is applied to the model's account and announced at once, still without the
    // access token; a failed removal keeps the avatar and announces nothing, and a later success
    // clears it and announces again.
    runSync(model->setAvatar("PIC"));
    EXPECT_EQ(profiles->calls, QStringList{"setAvatar PIC"});
    EXPECT_EQ(model->account().avatarURL, QUrl("https://example.com/a/7.jpg"));
    EXPECT_FALSE(model->account().accessToken);
    EXPECT_EQ(events.version(), 1);

    profiles->fail("removeAvatar", AccountError(AccountError::Kind::needsSignIn));
    runSync(model->removeAvatar());
    EXPECT_EQ(model->error(), QStringLiteral("Sign in first."));
    EXPECT_TRUE(model->account().avatarURL);
    EXPECT_EQ(events.version(), 1);

    profiles->failures.clear();
    runSync(model->removeAvatar());
    EXPECT_FALSE(model->account().avatarURL);
    EXPECT_EQ(events.version(), 2);
}

TEST_F(EditProfile, AFormClosedWhileSavingIsLeftAlone)
{
    TestKit::Gate<> gate;
    // The model is destroyed while its edit call is held open, and once the call completes the
    // save announces nothing.
    profiles->gates["edit"] = &gate;
    model->setBio("changed");
    auto save = model->save();
    model.reset();
    gate.open();
    runSync(std::move(save));
    EXPECT_EQ(events.version(), 0);
}
