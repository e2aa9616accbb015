/*
 * Tests the publish screen's view model over recording fakes for publishing, people search, tag
 * search, the notifications primer, sounds and fresh-post pinning, and ends with one test over the
 * real publishing use cases. Each fake records its calls as strings and keeps pending answers that
 * a test opens or fails by hand. runSync then drives the model's task to its end, so a test can
 * check the state while a request is still pending. The fixture builds one model up front, and
 * tests that need another screen, or one without the optional collaborators, call make() again.
 */
#include "Presentation/Creation/PublishScreenViewModel.h"

#include "Domain/Memes/PostingRefusal.h"
#include "Domain/Memes/PublishUseCasesImpl.h"
#include "Support/Kit/RunSync.h"
#include "Support/Kit/TemporaryFolder.h"
#include "tests/Domain/Memes/PublishingFakes.h"
#include "tests/Presentation/Accounts/FakePeople.h"
#include "tests/Presentation/Creation/FakeCreationServices.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace CreationFakes;
using Domain::MemeTag;
using Domain::PostedMeme;
using Domain::PostOutcome;
using Presentation::PublishScreenViewModel;
using Presentation::SoundCue;
using Posting = PublishScreenViewModel::Posting;
using Saving = PublishScreenViewModel::Saving;
using TestKit::runSync;

namespace {

// Builds `count` tags with consecutive ids from `first`, each named "tag" plus its id, so tags(1,
// 8) equals the first 8 entries of tags(1, 10).
QList<MemeTag> tags(qint64 first, qint64 count)
{
    QList<MemeTag> result;
    for (qint64 id = first; id < first + count; ++id)
        result.append(MemeTag{id, QStringLiteral("tag%1").arg(id)});
    return result;
}

// A rendered MP4 that also has a preview and a GIF copy, so a save can choose between the main
// file and the GIF; the last test compares the saved URLs against these fields.
Domain::RenderedMeme renderedMeme()
{
    Domain::RenderedMeme meme;
    meme.fileURL = QUrl::fromLocalFile("/out/meme.mp4");
    meme.format = Domain::RenderedMeme::Format::mp4;
    meme.previewURL = QUrl::fromLocalFile("/out/preview.jpg");
    meme.gifURL = QUrl::fromLocalFile("/out/meme.gif");
    meme.pixelSize = Domain::PixelSize{480, 360};
    return meme;
}

class PublishScreen : public ::testing::Test {
protected:
    // Publish and sounds are always passed; with withCollaborators false the primer, people
    // search, tag search and fresh-post pinning are null, and the model must still work without
    // them.
    std::unique_ptr<PublishScreenViewModel> make(bool withCollaborators = true)
    {
        return std::make_unique<PublishScreenViewModel>(
            renderedMeme(), photoDocument(), publish, withCollaborators ? primer : nullptr,
            withCollaborators ? people : nullptr, withCollaborators ? search : nullptr, sounds,
            withCollaborators ? posts : nullptr);
    }

    // post() has to start before the answer is opened, because the fake's pending post only exists
    // once the model has asked; running the task afterwards delivers the outcome at once.
    void answerPost(const PostOutcome& outcome)
    {
        auto posting = model->post();
        publish->posts.back().open(outcome);
        runSync(std::move(posting));
    }

    std::shared_ptr<FakePublish> publish = std::make_shared<FakePublish>();
    std::shared_ptr<FakeNotificationPrimer> primer = std::make_shared<FakeNotificationPrimer>();
    std::shared_ptr<AccountFakes::FakePeople> people = std::make_shared<AccountFakes::FakePeople>();
    std::shared_ptr<FakeTagSearch> search = std::make_shared<FakeTagSearch>();
    std::shared_ptr<RecordingSounds> sounds = std::make_shared<RecordingSounds>();
    std::shared_ptr<RecordingFreshPosts> posts = std::make_shared<RecordingFreshPosts>();
    // Declared after every shared fake because members are initialised in declaration order and
    // make() reads them.
    std::unique_ptr<PublishScreenViewModel> model = make();
};

} // namespace

TEST_F(PublishScreen, TheCaptionKeepsItsFirst199CharactersAndCountsDownFrom30)
{
    const QString family = QStringLiteral("👨‍👩‍👧‍👦");
    struct Case {
        const char* name;
        QString typed;
        QString kept;
        QVariant left;
    };
    // The count shows only from 169 characters on: 199 − 169 = 30 left, and 168 gives a null
    // QVariant. Longer text is cut to its first 199 characters, and the family case shows that a
    // whole joined emoji counts as one character.
    const QList<Case> cases{
        {"168 characters", QString(168, u'a'), QString(168, u'a'), QVariant()},
        {"169 characters", QString(169, u'a'), QString(169, u'a'), 30},
        {"pasted 250", QString(250, u'b'), QString(199, u'b'), 0},
        {"whole family emoji", family.repeated(205), family.repeated(199), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model->setCaption(c.typed);
        EXPECT_EQ(model->caption(), c.kept);
        EXPECT_EQ(model->property("charactersLeft"), c.left);
    }

    // Pasting more onto a full caption still tells the view, which shows the cut text again.
    QSignalSpy captions(model.get(), &PublishScreenViewModel::captionChanged);
    // The spy is made after the loop, so the caption already holds 199 emoji; the longer paste is
    // cut back to that same text, yet captionChanged still fires once so the view drops the extra
    // text it shows.
    model->setCaption(family.repeated(199) + QStringLiteral("more"));
    EXPECT_EQ(captions.count(), 1);
    EXPECT_EQ(model->caption(), family.repeated(199));
    model->setCaption(family.repeated(199));
    EXPECT_EQ(captions.count(), 1) << "an equal caption is not announced";
}

TEST_F(PublishScreen, SuggestionsFollowWhatIsBeingTyped)
{
    // Popular tags, loaded once.
    auto loading = model->loadTags();
    // The first load waits on the fake's tag list; the second loadTags ends without asking, so
    // popularTags is requested once.
    publish->tagLists.back().open(tags(1, 10));
    runSync(std::move(loading));
    runSync(model->loadTags());
    EXPECT_EQ(publish->calls, QStringList{"popularTags"});

    // A lone "#" offers the popular tags, at most 8, without a search.
    model->setCaption(QStringLiteral("so true #"));
    // With only "#" typed, the model offers the first 8 of the 10 popular tags and never calls the
    // tag search.
    runSync(model->refreshSuggestions());
    EXPECT_EQ(model->tagSuggestions(), tags(1, 8));
    EXPECT_TRUE(model->mentionSuggestions().isEmpty());
    EXPECT_TRUE(search->calls.isEmpty());

    // A tag with text is searched.
    model->setCaption(QStringLiteral("so true #ca"));
    // The search starts as soon as refreshSuggestions does, with the text after "#", and its
    // answer replaces the popular list.
    auto searching = model->refreshSuggestions();
    EXPECT_EQ(search->calls, QStringList{"tags ca"});
    search->answers.back().open(QList<MemeTag>{{5, "cats"}});
    runSync(std::move(searching));
    EXPECT_EQ(model->tagSuggestions(), (QList<MemeTag>{{5, "cats"}}));

    // A lone "@", or an address-like "@", empties both lists without asking anyone.
    for (const QString& caption : {QStringLiteral("hi @"), QStringLiteral("mail me at bob@home")}) {
        SCOPED_TRACE(caption.toStdString());
        // The "cats" suggestions from the search above must be emptied by the refresh; neither a
        // lone "@" nor "bob@home" reaches the people search.
        model->setCaption(QStringLiteral("#x"));
        model->setCaption(caption);
        runSync(model->refreshSuggestions());
        EXPECT_TRUE(model->tagSuggestions().isEmpty());
        EXPECT_TRUE(model->mentionSuggestions().isEmpty());
    }
    EXPECT_TRUE(people->calls.isEmpty());
}

TEST_F(PublishScreen, MentionsOfferNamedAccountsWithoutTokensAndDropLateAnswers)
{
    model->setCaption(QStringLiteral("hey @bo"));
    // Two searches overlap: "bo" stays pending while "bob" is answered first, so only the answer
    // for the latest text may count.
    auto slow = model->refreshSuggestions();
    model->setCaption(QStringLiteral("hey @bob"));
    auto fast = model->refreshSuggestions();
    EXPECT_EQ(people->calls, (QStringList{"search bo", "search bob"}));

    // Twelve found, two of them without a user name: the first 8 named ones, in the search's order.
    QList<Domain::Person> found;
    // Accounts 1 and 4 lose their user name, leaving 10 named ones; the model keeps the first 8 in
    // search order: 0, 2, 3, 5, 6, 7, 8, 9.
    for (int n = 0; n < 12; ++n) {
        Domain::Person person = AccountFakes::person(QString::number(n));
        if (n == 1 || n == 4)
            person.account.username.reset();
        found.append(person);
    }
    people->lists.back().open(found);
    runSync(std::move(fast));
    QStringList names;
    for (const Domain::Account& account : model->mentionSuggestions()) {
        names.append(*account.username);
        EXPECT_FALSE(account.accessToken) << "no secret becomes observable";
    }
    EXPECT_EQ(names, (QStringList{"user0", "user2", "user3", "user5", "user6", "user7", "user8", "user9"}));

    // The answer for "bo" arrives last and is dropped.
    people->lists.front().open(QList<Domain::Person>{AccountFakes::person("77")});
    runSync(std::move(slow));
    EXPECT_EQ(model->mentionSuggestions().size(), 8);

    // Completing replaces the word being typed.
    Domain::Account bob = AccountFakes::account("9", "bob");
    model->setCaption(QStringLiteral("hey @bo"));
    // complete swaps the partial "@bo" for "@bob" plus a trailing space, then clears the mention
    // suggestions.
    model->complete(bob);
    EXPECT_EQ(model->caption(), QStringLiteral("hey @bob "));
    EXPECT_TRUE(model->mentionSuggestions().isEmpty());

    // A tag stored with its "#" is not doubled.
    model->setCaption(QStringLiteral("so #ca"));
    model->complete(MemeTag{5, "#cats"});
    EXPECT_EQ(model->caption(), QStringLiteral("so #cats "));
}

TEST_F(PublishScreen, PickedTagsTogglePrivacyAndCaptionGoWithThePost)
{
    // Toggling the same tag twice removes it again; tag 3 is later toggled off, which is why the
    // posted list skips 3.
    model->toggle(MemeTag{1, "a"});
    model->toggle(MemeTag{1, "a"});
    EXPECT_TRUE(model->selectedTags().isEmpty());
    for (const MemeTag& tag : tags(1, 10))
        model->toggle(tag);
    EXPECT_EQ(model->selectedTags(), tags(1, 10));
    model->toggle(MemeTag{3, "tag3"});

    QSignalSpy privacy(model.get(), &PublishScreenViewModel::isPrivateChanged);
    // Two equal writes emit only one isPrivateChanged.
    model->setIsPrivate(true);
    model->setIsPrivate(true);
    EXPECT_EQ(privacy.count(), 1);
    model->setCaption(QStringLiteral("  my meme "));

    // While the first post is pending, canPost is false and a second post() ends without a new
    // publish call; the caption goes out untrimmed, hence the extra spaces in the recorded call.
    auto posting = model->post();
    EXPECT_FALSE(model->canPost());
    runSync(model->post());
    EXPECT_EQ(publish->calls, QStringList{"post   my meme  [1,2,4,5,6,7,8,9,10] private"}) << "posted once";
    publish->posts.back().open(PostOutcome{PostedMeme{QStringLiteral("42"), std::nullopt}, false});
    runSync(std::move(posting));
    EXPECT_EQ(model->posting(), Posting::done(PostedMeme{QStringLiteral("42"), std::nullopt}));
    EXPECT_FALSE(model->postedMemeLink()) << "a private post has no public link";
    // The link follows the current privacy setting, not the one the meme was posted with:
    // switching to public afterwards makes it appear.
    model->setIsPrivate(false);
    ASSERT_TRUE(model->postedMemeLink());
    EXPECT_EQ(model->postedMemeLink()->memeId, QStringLiteral("42"));
    EXPECT_FALSE(model->postedMemeLink()->showsComments);
    // The posted id goes to fresh-post pinning, and the posted cue plays once.
    EXPECT_EQ(posts->ids, (QList<std::optional<QString>>{QStringLiteral("42")})) << "pinned on top of the feeds";
    EXPECT_EQ(sounds->played, QList<SoundCue>{SoundCue::posted});

    runSync(model->post());
    EXPECT_EQ(publish->calls.size(), 1) << "a posted meme is final";
}

TEST_F(PublishScreen, AFailedPostKeepsEverythingForARetry)
{
    model->setCaption(QStringLiteral("caption"));
    model->toggle(MemeTag{1, "a"});
    QList<QString> seen;
    // Records every postingChanged as the state name plus the refusal text, so the states of all
    // three attempts can be compared in one list.
    QObject::connect(model.get(), &PublishScreenViewModel::postingChanged, [&] {
        seen.append(model->postingName() + QLatin1Char(' ') + model->property("postingRefusal").toString());
    });

    auto refused = model->post();
    // A PostingRefusal carries its text to the screen, while a plain Offline failure leaves
    // postingRefusal null.
    publish->posts.back().fail(Domain::PostingRefusal("This video is too big to post. Try a shorter one."));
    runSync(std::move(refused));
    EXPECT_TRUE(model->canPost());
    EXPECT_TRUE(sounds->played.isEmpty());

    auto offline = model->post();
    publish->posts.back().fail(Offline());
    runSync(std::move(offline));
    EXPECT_TRUE(model->property("postingRefusal").isNull()) << "the screen words other failures";

    // The third attempt succeeds with an empty id; the expected list shows that each retry passes
    // through "posting" with the refusal text cleared.
    answerPost(PostOutcome{PostedMeme{QString(), std::nullopt}, false});
    EXPECT_EQ(seen, (QList<QString>{"posting ", "failed This video is too big to post. Try a shorter one.",
                                    "posting ", "failed ", "posting ", "posted "}));
    // Each attempt sends the same caption and tag 1 as a public post.
    EXPECT_EQ(publish->calls, QStringList(3, QStringLiteral("post caption [1] public")));
    EXPECT_FALSE(model->postedMemeLink()) << "an empty id makes no link";

    // A cancelled post is no failure: the state goes back to what it was.
    auto again = make();
    // A separate screen keeps earlier outcomes out of this check; a CancellationError returns
    // posting to idle rather than to failed.
    auto cancelled = again->post();
    publish->posts.back().fail(Support::CancellationError());
    runSync(std::move(cancelled));
    EXPECT_EQ(again->posting(), Posting::idle());
}

TEST_F(PublishScreen, TheReviewPromptGoesBeforeTheNotificationsPrimer)
{
    // A true second field in PostOutcome asks for the review prompt, and that holds back the
    // notifications primer on the same screen.
    answerPost(PostOutcome{PostedMeme{QStringLiteral("1"), std::nullopt}, true});
    EXPECT_TRUE(model->asksForReview());
    EXPECT_FALSE(model->asksForNotifications()) << "never both at once, even when the primer is due";

    // The second screen is swapped into `model` so answerPost drives it; its outcome does not ask
    // for review, so the primer shows, and answering it marks the primer once.
    auto second = make();
    std::swap(model, second);
    answerPost(PostOutcome{PostedMeme{QStringLiteral("2"), std::nullopt}, false});
    EXPECT_TRUE(model->asksForNotifications());
    model->notificationsPrimerAnswered();
    EXPECT_FALSE(model->asksForNotifications());
    EXPECT_EQ(primer->marks, 1);

    // Without the optional collaborators nothing is asked, searched or pinned.
    auto bare = make(false);
    // Without collaborators, no notifications are asked and the primer marks stay at 1; posts->ids
    // stays at the 2 pinned by the earlier screens, and "@bo #ca" searches nothing.
    auto posting = bare->post();
    publish->posts.back().open(PostOutcome{PostedMeme{QStringLiteral("3"), std::nullopt}, false});
    runSync(std::move(posting));
    EXPECT_FALSE(bare->asksForNotifications());
    bare->notificationsPrimerAnswered();
    EXPECT_EQ(primer->marks, 1);
    bare->setCaption(QStringLiteral("@bo #ca"));
    runSync(bare->refreshSuggestions());
    EXPECT_EQ(posts->ids.size(), 2);
    EXPECT_TRUE(search->calls.isEmpty());
}

TEST_F(PublishScreen, SavingToPicturesAsMainFileOrGIFCopy)
{
    // saveToPhotos(true) asks for the GIF copy; while it is pending, a second save returns without
    // calling publish.
    auto saving = model->saveToPhotos(true);
    EXPECT_EQ(model->saving(), Saving::saving);
    runSync(model->saveToPhotos(false));
    EXPECT_EQ(publish->calls, QStringList{"save gif"}) << "one save at a time";
    // A failed save shows failed, with no sound and no notifications prompt.
    publish->saves.back().fail(Offline());
    runSync(std::move(saving));
    EXPECT_EQ(model->saving(), Saving::failed);
    EXPECT_TRUE(sounds->played.isEmpty());
    EXPECT_FALSE(model->asksForNotifications());

    // A successful save of the main file plays the saved cue, asks for notifications and records
    // one "save" use.
    auto again = model->saveToPhotos(false);
    publish->saves.back().open();
    runSync(std::move(again));
    EXPECT_EQ(model->saving(), Saving::saved);
    EXPECT_EQ(model->property("saving").toString(), QStringLiteral("saved"));
    EXPECT_EQ(sounds->played, QList<SoundCue>{SoundCue::saved});
    EXPECT_TRUE(model->asksForNotifications());
    EXPECT_EQ(publish->calls, (QStringList{"save gif", "save main", "recordUse save"}));
    EXPECT_EQ(model->posting(), Posting::idle()) << "saving and posting are independent";

    // shared() only records a share use.
    runSync(model->shared());
    EXPECT_EQ(publish->calls.last(), QStringLiteral("recordUse share"));

    // A cancelled save is no failure: the state goes back to what it was.
    auto cancelled = model->saveToPhotos(true);
    // Cancelling puts back the previous saved state instead of failed or idle.
    publish->saves.back().fail(Support::CancellationError());
    runSync(std::move(cancelled));
    EXPECT_EQ(model->saving(), Saving::saved);
}

TEST_F(PublishScreen, AScreenClosedWhilePostingStillPinsTheFreshPost)
{
    // The model is destroyed while the post is pending; the outcome still reaches fresh-post
    // pinning, but no sound plays.
    auto posting = model->post();
    model.reset();
    publish->posts.back().open(PostOutcome{PostedMeme{QStringLiteral("8"), std::nullopt}, true});
    runSync(std::move(posting));
    EXPECT_EQ(posts->ids, (QList<std::optional<QString>>{QStringLiteral("8")}));
    EXPECT_TRUE(sounds->played.isEmpty());
}

// The screen over the real publishing use cases: a failed post leaves the draft for a retry, which discards it;
// a save takes the GIF copy when asked for it and the main file (a video) otherwise.
TEST(PublishScreenOverPublishing, AFailedPostKeepsTheDraftAndSavesPickTheirFile)
{
    // Drafts, poster and photos are the publishing test fakes under a temporary folder, and
    // FakePoster's fails flag decides whether a post fails.
    TestKit::TemporaryFolder folder;
    auto drafts = std::make_shared<PublishingTesting::FakeDrafts>(folder.filePath("Drafts"));
    auto poster = std::make_shared<PublishingTesting::FakePoster>();
    auto photos = std::make_shared<PublishingTesting::FakePhotos>();
    Domain::PublishUseCasesImpl::Services services = PublishingTesting::publishServices(
        std::make_shared<PublishingTesting::FakeRenderer>(), drafts, poster,
        QUrl::fromLocalFile(folder.filePath("Output")));
    services.photos = photos;
    auto publish = std::make_shared<Domain::PublishUseCasesImpl>(services);

    const Domain::MemeDocument document = photoDocument("top text");
    drafts->stored = {document};
    const Domain::RenderedMeme meme = renderedMeme();
    PublishScreenViewModel model(meme, document, publish, nullptr, nullptr, nullptr,
                                 std::make_shared<Presentation::NoSounds>(), nullptr);

    // A failed post leaves the stored draft in place, and the successful retry removes it.
    poster->fails = true;
    runSync(model.post());
    EXPECT_EQ(model.posting().kind, Posting::Kind::failed);
    EXPECT_EQ(drafts->stored, QList<Domain::MemeDocument>{document});

    poster->fails = false;
    runSync(model.post());
    // The id "77" and the link come from FakePoster's answer.
    EXPECT_EQ(model.posting(), Posting::done(PostedMeme{QStringLiteral("77"),
                                                        QUrl(QStringLiteral("https://example.com/view/77"))}));
    EXPECT_TRUE(drafts->stored.isEmpty());

    runSync(model.saveToPhotos(true));
    runSync(model.saveToPhotos(false));
    // The pair's second value is false for the GIF copy and true for the MP4 main file, listed in
    // the order the saves were asked for.
    EXPECT_EQ(photos->saved, (QList<std::pair<QUrl, bool>>{{*meme.gifURL, false}, {meme.fileURL, true}}));
    EXPECT_EQ(model.saving(), Saving::saved);
}
