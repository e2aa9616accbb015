/*
 * Exercises MemeViewer's rights rules and the request flow of MemeUseCasesImpl and
 * MemeSavingUseCasesImpl against recording fakes. RecordingMemes logs each repository call as a
 * string in `calls` and keeps the arguments it received. A test can therefore prove that a refused
 * action never reached the repository, and see exactly what an allowed one sent. Each MemeFixture
 * builds a fresh repository and stub session, and a test sets `session->account` before calling to
 * choose the viewer. Tasks are run to completion with TestKit::runSync, or turned into an error
 * kind with AccountsTesting::kindOf.
 */
#include "Domain/Feed/MemeActionError.h"
#include "Domain/Feed/MemeUseCases.h"

#include "Domain/Accounts/ErrorKind.h"
#include "Domain/Feed/FeedTesting.h"
#include "Support/Errors.h"
#include "Support/Kit/RunSync.h"

#include <gtest/gtest.h>

namespace Domain {

namespace {

// Every override appends one entry to `calls` before doing anything else, so tests can compare the
// order and number of requests exactly, as in the expected list "setPrivate 1 m1".
class RecordingMemes final : public MemeRepository {
public:
    QStringList calls;
    // What meme() hands back; left empty, it answers as if the server has no such meme.
    std::optional<FeedMeme> onServer;
    // Tags that addTags() returns as the server's answer, whatever texts were sent, so tests can
    // check how the use case merges them into the meme.
    QList<MemeTag> addedByServer;
    QList<MemeTag> suggestions;
    // When set, suggestedTags() still records the call and the words, then throws a
    // Support::Error, to show that a failed suggestion request is swallowed.
    bool suggestionsFail = false;
    QList<QString> sentTags;
    QList<QString> sentWords;
    // Link last passed to markRepost(); tests read it to see how the text was parsed and which
    // link was finally sent.
    QUrl sentLink;

    Support::Task<std::optional<FeedMeme>> meme(QString id) override
    {
        calls << "meme " + id;
        co_return std::optional<FeedMeme>(onServer);
    }
    Support::Task<MemeFeedback> feedback(QString) override { co_return MemeFeedback{}; }
    Support::Task<QList<Account>> attachedAccounts(QString memeId) override
    {
        calls << "attached " + memeId;
        co_return QList<Account>{};
    }
    Support::Task<void> setPrivate(bool value, QString memeId) override
    {
        // The boolean is formatted as a number, so setting a meme private shows up as "setPrivate
        // 1 m1".
        calls << QStringLiteral("setPrivate %1 %2").arg(value).arg(memeId);
        co_return;
    }
    Support::Task<void> setCommentsDisabled(bool value, QString memeId) override
    {
        calls << QStringLiteral("setCommentsDisabled %1 %2").arg(value).arg(memeId);
        co_return;
    }
    Support::Task<void> deleteMeme(QString memeId) override
    {
        calls << "delete " + memeId;
        co_return;
    }
    Support::Task<QList<MemeTag>> addTags(QList<QString> texts, QString memeId) override
    {
        calls << "addTags " + memeId;
        sentTags = texts;
        co_return QList<MemeTag>(addedByServer);
    }
    Support::Task<QList<MemeTag>> suggestedTags(QList<QString> words) override
    {
        calls << "suggest";
        sentWords = words;
        // The throw happens inside the coroutine, so it surfaces when the task is awaited, after
        // `calls` and `sentWords` have already been recorded.
        if (suggestionsFail)
            throw Support::Error(QStringLiteral("offline"));
        co_return QList<MemeTag>(suggestions);
    }
    Support::Task<void> feature(QString memeId) override
    {
        calls << "feature " + memeId;
        co_return;
    }
    Support::Task<void> markRepost(QString memeId, QUrl originalLink) override
    {
        calls << "markRepost " + memeId;
        sentLink = originalLink;
        co_return;
    }
    Support::Task<void> unmarkRepost(QString memeId) override
    {
        calls << "unmarkRepost " + memeId;
        co_return;
    }
};

class RecordingDownloads final : public MediaDownloading {
public:
    QList<QUrl> asked;
    Support::Task<QUrl> download(QUrl remote) override
    {
        asked.append(remote);
        co_return QUrl::fromLocalFile(QStringLiteral("/downloads/") + remote.fileName());
    }
};

// Records each saved file with its isVideo flag, in call order, so tests can see which URL was
// saved and as what kind.
class RecordingPhotos final : public PhotoLibrarySaving {
public:
    QList<std::pair<QUrl, bool>> saved;
    Support::Task<void> save(QUrl file, bool isVideo) override
    {
        saved.append({file, isVideo});
        co_return;
    }
};

// Members are initialised in declaration order, so repository and session exist before useCases is
// built from them; each fixture starts with empty recordings.
struct MemeFixture {
    std::shared_ptr<RecordingMemes> repository = std::make_shared<RecordingMemes>();
    std::shared_ptr<FeedTesting::StubSession> session = std::make_shared<FeedTesting::StubSession>();
    MemeUseCasesImpl useCases{repository, session};
};

// Id shared by the non-admin viewer accounts and by the creator of "own" memes; sharing it is what
// makes a meme the viewer's in these tests.
const QString viewerId = QStringLiteral("me");

// The viewers of the rights table. An administrator ("1") and a god count as moderators.
enum class Who { nobody, plain, curator, moderator, admin, god };

// Maps each Who to an account for the rights table. The moderator case sets staff's first flag and
// the curator case its second. Admin differs from plain only in its id, and god passes a fourth
// flag set to true.
std::optional<Account> accountOf(Who who)
{
    switch (who) {
    case Who::nobody: return std::nullopt;
    case Who::plain: return FeedTesting::staff(viewerId, false, false);
    case Who::curator: return FeedTesting::staff(viewerId, false, true);
    case Who::moderator: return FeedTesting::staff(viewerId, true, false);
    case Who::admin: return FeedTesting::staff(QStringLiteral("1"), false, false);
    case Who::god: return FeedTesting::staff(viewerId, false, false, true);
    }
    // Reached only if `who` holds a value outside the enum; the viewer then has no account.
    return std::nullopt;
}

} // namespace

// Expects no account to give a viewer with all three flags false. The admin id makes a viewer a
// moderator without the god flag, and the god account is moderator, god and admin at once.
TEST(MemeViewer, FromAnAccount)
{
    const MemeViewer none(std::optional<Account>{});
    EXPECT_EQ(none, MemeViewer(std::nullopt, false, false, false));
    EXPECT_FALSE(none.isAdmin());

    const MemeViewer admin(accountOf(Who::admin));
    EXPECT_TRUE(admin.isModerator);
    EXPECT_TRUE(admin.isAdmin());
    EXPECT_FALSE(admin.isGod);
    const MemeViewer god(accountOf(Who::god));
    EXPECT_TRUE(god.isModerator && god.isGod && god.isAdmin());
    // A god flag that is present but false grants nothing.
    EXPECT_FALSE(MemeViewer(FeedTesting::staff(viewerId, false, false, false)).isModerator);
}

// Every meme action by every kind of viewer, on their own meme, on someone else's and on one without creator.
TEST(MemeViewer, RightsMatrix)
{
    using A = MemeAction;
    // Selects the meme's creator: the viewer's own account, a different person, or none.
    enum class Whose { own, others, noCreator };
    struct Row {
        A action;
        Whose whose;
        // Allowed for nobody, plain, curator, moderator, admin, god.
        std::array<bool, 6> allowed;
    };
    // Reading the table: the owner-only actions refuse every viewer on others' memes. Feature and
    // markRepost are open to curators and above, but never on one's own meme. UnmarkRepost needs a
    // moderator or above on any meme.
    const Row rows[] = {
        {A::setPrivate, Whose::own, {false, true, true, true, true, true}},
        {A::setPrivate, Whose::others, {false, false, false, false, false, false}},
        {A::setPrivate, Whose::noCreator, {false, false, false, false, false, false}},
        {A::setCommentsDisabled, Whose::own, {false, true, true, true, true, true}},
        {A::setCommentsDisabled, Whose::others, {false, false, false, false, false, false}},
        {A::deleteMeme, Whose::own, {false, true, true, true, true, true}},
        {A::deleteMeme, Whose::others, {false, false, false, false, false, false}},
        {A::addTags, Whose::own, {false, true, true, true, true, true}},
        {A::addTags, Whose::others, {false, false, false, false, false, false}},
        {A::feature, Whose::own, {false, false, false, false, false, false}},
        {A::feature, Whose::others, {false, false, true, true, true, true}},
        {A::feature, Whose::noCreator, {false, false, true, true, true, true}},
        {A::markRepost, Whose::own, {false, false, false, false, false, false}},
        {A::markRepost, Whose::others, {false, false, true, true, true, true}},
        {A::markRepost, Whose::noCreator, {false, false, true, true, true, true}},
        {A::unmarkRepost, Whose::own, {false, false, false, true, true, true}},
        {A::unmarkRepost, Whose::others, {false, false, false, true, true, true}},
        {A::unmarkRepost, Whose::noCreator, {false, false, false, true, true, true}},
    };
    const Who viewers[] = {Who::nobody, Who::plain, Who::curator, Who::moderator, Who::admin, Who::god};
    for (const Row& row : rows) {
        for (int i = 0; i < 6; ++i) {
            const std::optional<Account> account = accountOf(viewers[i]);
            // For nobody with Whose::own there is no account to use, so the creator falls through
            // to "someone else"; that row still expects false.
            std::optional<Account> creator;
            if (row.whose == Whose::own && account)
                creator = account;
            else if (row.whose != Whose::noCreator)
                creator = FeedTesting::person(QStringLiteral("someone else"));
            const FeedMeme meme = FeedTesting::memeBy(QStringLiteral("m1"), creator);
            // The message prints the enum values and the viewer index, so a failing cell can be
            // found in the table.
            EXPECT_EQ(MemeViewer(account).may(row.action, meme), row.allowed[i])
                << "action " << int(row.action) << ", meme " << int(row.whose) << ", viewer " << i;
        }
    }
}

// Expects a comment to be deletable by its author or by the meme's creator, but never once it is
// deleted. A moderator who is neither cannot delete it, and with no account nothing is deletable.
TEST(MemeViewer, WhoMayDeleteAComment)
{
    const Account me = FeedTesting::person(viewerId);
    const Account other = FeedTesting::person(QStringLiteral("other"));
    MemeComment mine;
    mine.author = me;
    MemeComment theirs;
    theirs.author = other;
    MemeComment mineDeleted = mine;
    mineDeleted.isDeleted = true;
    const FeedMeme myMeme = FeedTesting::memeBy("m1", me);
    const FeedMeme othersMeme = FeedTesting::memeBy("m2", other);

    const MemeViewer viewer{std::optional<Account>(me)};
    EXPECT_TRUE(viewer.canDelete(mine, othersMeme));
    EXPECT_TRUE(viewer.canDelete(theirs, myMeme));
    EXPECT_FALSE(viewer.canDelete(theirs, othersMeme));
    EXPECT_FALSE(viewer.canDelete(mineDeleted, myMeme));
    EXPECT_FALSE(MemeViewer(accountOf(Who::moderator)).canDelete(theirs, othersMeme));
    EXPECT_FALSE(MemeViewer(std::optional<Account>{}).canDelete(mine, othersMeme));
}

// A curator gets notYours for the owner-only actions and notAllowed for the staff actions. The
// empty `calls` afterwards shows that every check happens before the repository is touched.
TEST(MemeUseCases, RefusalsComeBeforeAnyRequestFromAFreshSession)
{
    MemeFixture f;
    const FeedMeme others = FeedTesting::memeBy("m1", FeedTesting::person("other"));
    const FeedMeme mine = FeedTesting::memeBy("m2", FeedTesting::person(viewerId));
    using Kind = MemeActionError::Kind;
    // Takes the task by value and moves it into kindOf, which runs it and reports the
    // MemeActionError kind it failed with, or no kind on success.
    const auto refusal = [](auto task) { return AccountsTesting::kindOf<MemeActionError>(std::move(task)); };

    f.session->account = accountOf(Who::curator);
    EXPECT_EQ(refusal(f.useCases.setPrivate(true, others)), Kind::notYours);
    EXPECT_EQ(refusal(f.useCases.setCommentsDisabled(true, others)), Kind::notYours);
    EXPECT_EQ(refusal(f.useCases.deleteMeme(others)), Kind::notYours);
    EXPECT_EQ(refusal(f.useCases.addTags({QStringLiteral("x")}, others)), Kind::notYours);
    EXPECT_EQ(refusal(f.useCases.unmarkRepost(others)), Kind::notAllowed);
    EXPECT_EQ(refusal(f.useCases.feature(mine)), Kind::notAllowed);
    EXPECT_EQ(refusal(f.useCases.markRepost(mine, QStringLiteral("https://example.test/1"))), Kind::notAllowed);
    EXPECT_TRUE(f.repository->calls.isEmpty());

    // Rights follow the account restored for each call.
    f.session->account = FeedTesting::person(QStringLiteral("other"));
    // The same fixture now succeeds because the session account is read for each call: "other"
    // owns m1, and the returned meme carries isPrivate true.
    EXPECT_TRUE(TestKit::runSync(f.useCases.setPrivate(true, others)).isPrivate);
    EXPECT_EQ(f.repository->calls, QStringList{QStringLiteral("setPrivate 1 m1")});
}

TEST(MemeUseCases, RepostLinksMustBeWebAddressesWithADottedHost)
{
    MemeFixture f;
    f.session->account = accountOf(Who::curator);
    const FeedMeme others = FeedTesting::memeBy("m1", FeedTesting::person("other"));
    // Surrounding whitespace is accepted and the scheme matches regardless of case. A non-web
    // scheme, a host without a dot, free text, a missing scheme and an empty string all give
    // invalidLink.
    const std::pair<QString, bool> links[] = {
        {QStringLiteral("  https://example.test/view/1 \n"), true},
        {QStringLiteral("HTTP://example.test/view/1"), true},
        {QStringLiteral("ftp://example.test/1"), false},
        {QStringLiteral("https://localhost/1"), false},
        {QStringLiteral("not a link at all"), false},
        {QStringLiteral("example.test/view/1"), false},
        {QString(), false},
    };
    for (const auto& [link, good] : links) {
        const auto refusal = AccountsTesting::kindOf<MemeActionError>(f.useCases.markRepost(others, link));
        EXPECT_EQ(refusal, good ? std::nullopt : std::optional(MemeActionError::Kind::invalidLink)) << link.toStdString();
    }
    // Only accepted links reach the repository, so sentLink holds the upper-case HTTP link, the
    // last accepted one before the rejected cases.
    EXPECT_EQ(f.repository->sentLink, QUrl(QStringLiteral("HTTP://example.test/view/1")));
    // A successful markRepost hands back the meme with isRepost set.
    EXPECT_TRUE(TestKit::runSync(f.useCases.markRepost(others, QStringLiteral("https://a.test/"))).isRepost);
}

TEST(MemeUseCases, TagsAreNormalisedAndNotRepeated)
{
    MemeFixture f;
    f.session->account = FeedTesting::person(viewerId);
    FeedMeme mine = FeedTesting::memeBy("m1", FeedTesting::person(viewerId));
    mine.tags = {MemeTag{5, QStringLiteral("cats")}};

    // The server's answer repeats the meme's existing cats tag, so the merge below must not list
    // it twice.
    f.repository->addedByServer = {MemeTag{5, QStringLiteral("cats")}, MemeTag{6, QStringLiteral("funny")}};
    // "#Funny" and "funny" normalise to the same tag and the blank entry is dropped, so exactly
    // one text is sent.
    const FeedMeme tagged =
        TestKit::runSync(f.useCases.addTags({QStringLiteral("#Funny"), QStringLiteral("funny"), QStringLiteral(" ")}, mine));
    EXPECT_EQ(f.repository->sentTags, QList<QString>{QStringLiteral("funny")});
    // The result keeps the existing tag and adds the new one, with id 5 appearing once.
    EXPECT_EQ(tagged.tags, (QList<MemeTag>{{5, QStringLiteral("cats")}, {6, QStringLiteral("funny")}}));

    f.repository->calls.clear();
    // "#Cats " normalises to a tag the meme already has, so nothing is sent and the meme comes
    // back unchanged.
    EXPECT_EQ(TestKit::runSync(f.useCases.addTags({QStringLiteral("#Cats ")}, mine)), mine);
    EXPECT_TRUE(f.repository->calls.isEmpty());
}

TEST(MemeUseCases, SuggestedTagsComeFromCaptionWords)
{
    MemeFixture f;
    FeedMeme meme = FeedTesting::memeBy("m1", std::nullopt);
    // Every word here is a single letter, so no request is made and the result is empty.
    meme.caption = QStringLiteral("a b c!");
    EXPECT_TRUE(TestKit::runSync(f.useCases.suggestedTags(meme)).isEmpty());
    EXPECT_TRUE(f.repository->calls.isEmpty());

    meme.caption = QStringLiteral("Cats, dogs & café-au-lait 42 x cats");
    meme.tags = {MemeTag{1, QStringLiteral("cats")}};
    f.repository->suggestions = {{1, QStringLiteral("kitties")}, {2, QStringLiteral("cats")}, {3, QStringLiteral("dogs")}};
    // A suggestion is dropped when its id or its text matches an existing tag: kitties shares id 1
    // and cats shares the text, leaving only dogs.
    EXPECT_EQ(TestKit::runSync(f.useCases.suggestedTags(meme)), (QList<MemeTag>{{3, QStringLiteral("dogs")}}));
    // Words are split at spaces, punctuation and hyphens, keep their case and their repeats, and
    // only one-character words such as x are left out.
    EXPECT_EQ(f.repository->sentWords,
              (QList<QString>{"Cats", "dogs", QStringLiteral("café"), "au", "lait", "42", "cats"}));

    // A failing suggestion request yields an empty list rather than an error.
    f.repository->suggestionsFail = true;
    EXPECT_TRUE(TestKit::runSync(f.useCases.suggestedTags(meme)).isEmpty());
}

TEST(MemeUseCases, RefreshingKeepsOnesOwnPrivateMeme)
{
    MemeFixture f;
    f.session->account = FeedTesting::person(viewerId);
    FeedMeme mine = FeedTesting::memeBy("m1", FeedTesting::person(viewerId));
    mine.isPrivate = true;
    // While the server reports no meme, only the viewer's own private meme survives; another
    // person's private meme and a public one come back empty.
    EXPECT_EQ(TestKit::runSync(f.useCases.refreshed(mine)), mine);
    FeedMeme others = FeedTesting::memeBy("m2", FeedTesting::person("other"));
    others.isPrivate = true;
    EXPECT_EQ(TestKit::runSync(f.useCases.refreshed(others)), std::nullopt);
    mine.isPrivate = false;
    EXPECT_EQ(TestKit::runSync(f.useCases.refreshed(mine)), std::nullopt);

    f.repository->onServer = others;
    // Once the server knows a meme, the server's version is returned in place of the one passed
    // in.
    EXPECT_EQ(TestKit::runSync(f.useCases.refreshed(mine)), others);

    f.repository->calls.clear();
    // Expects an empty list for this meme with no repository call.
    EXPECT_TRUE(TestKit::runSync(f.useCases.attachedAccounts(mine)).isEmpty());
    EXPECT_TRUE(f.repository->calls.isEmpty());
}

// A video is saved from its file URL, not its poster, and flagged as video; a gif is saved from
// its one URL with the flag false.
TEST(MemeSavingUseCases, SavesTheVideoFileNotItsPoster)
{
    auto downloads = std::make_shared<RecordingDownloads>();
    auto photos = std::make_shared<RecordingPhotos>();
    MemeSavingUseCasesImpl saving(downloads, photos);
    FeedMeme meme = FeedTesting::memeBy("m1", std::nullopt);
    meme.media = FeedMeme::Video{QUrl(QStringLiteral("https://cdn.test/v.mp4")), QUrl(QStringLiteral("https://cdn.test/p.jpg"))};
    TestKit::runSync(saving.saveToPhotos(meme));
    meme.media = FeedMeme::Gif{QUrl(QStringLiteral("https://cdn.test/g.gif"))};
    TestKit::runSync(saving.saveToPhotos(meme));

    EXPECT_EQ(downloads->asked,
              (QList<QUrl>{QUrl(QStringLiteral("https://cdn.test/v.mp4")), QUrl(QStringLiteral("https://cdn.test/g.gif"))}));
    EXPECT_EQ(photos->saved, (QList<std::pair<QUrl, bool>>{{QUrl::fromLocalFile("/downloads/v.mp4"), true},
                                                            {QUrl::fromLocalFile("/downloads/g.gif"), false}}));
}

} // namespace Domain
