/*
 * Tests the feed use cases against a repository that logs each call as a short line of text. Tests
 * read `calls` to see which requests were sent and in what order. Flags on the repository switch
 * on failures and cancellations. Together the tests cover voting, private memes, failed and
 * cancelled vote removals, the latest-page check and its newer count, report notes, template
 * lookups, bookmarks, impressions and liking by id.
 */
#include "Domain/Feed/FeedUseCases.h"

#include "Domain/Feed/FeedTesting.h"
#include "Domain/Memes/Samples.h"
#include "Support/Errors.h"
#include "Support/Kit/RunSync.h"
#include "Support/Kit/TestClock.h"

#include <gtest/gtest.h>

namespace Domain {

namespace {

class RecordingFeed final : public FeedRepository {
public:
    QStringList calls;
    QList<FeedMeme> firstPage;
    bool pageFails = false;
    bool pageCancelled = false;
    bool removalFails = false;
    bool removalCancelled = false;
    // Starts at a marker so a report that sends no note is seen to overwrite it with std::nullopt.
    std::optional<QString> sentNote = QStringLiteral("<unset>");
    // The date passed with the last impression, compared with the test clock.
    Support::Date impressionAt;

    Support::Task<FeedPage> page(FeedKind kind, qint64 number) override
    {
        // Logs the kind's raw text and the page number, e.g. "page new 0" for the first page of
        // the newest feed.
        calls << QStringLiteral("page %1 %2").arg(rawValue(kind)).arg(number);
        // Cancellation is checked before failure, so a test can set pageCancelled while pageFails
        // is still on.
        if (pageCancelled)
            throw Support::CancellationError();
        if (pageFails)
            throw Support::Error(QStringLiteral("offline"));
        co_return FeedPage{firstPage, true};
    }
    Support::Task<FeedPage> search(QString, qint64) override { co_return FeedPage{}; }
    Support::Task<FeedPage> memesTaggedWith(qint64, qint64) override { co_return FeedPage{}; }
    Support::Task<void> vote(VoteChoice choice, QString memeId) override
    {
        calls << QStringLiteral("vote %1 %2").arg(choice == VoteChoice::up ? "up" : "down", memeId);
        co_return;
    }
    Support::Task<void> removeVote(QString memeId) override
    {
        calls << "removeVote " + memeId;
        if (removalCancelled)
            throw Support::CancellationError();
        if (removalFails)
            throw Support::Error(QStringLiteral("offline"));
        co_return;
    }
    Support::Task<void> setBookmarked(bool bookmarked, QString memeId) override
    {
        // The flag is logged as a number, so unbookmarking shows as "bookmark 0 m1".
        calls << QStringLiteral("bookmark %1 %2").arg(bookmarked).arg(memeId);
        co_return;
    }
    Support::Task<void> recordImpression(QString memeId, Support::Date at) override
    {
        calls << "impression " + memeId;
        impressionAt = at;
        co_return;
    }
    Support::Task<void> report(QString memeId, ReportReason reason, std::optional<QString> note) override
    {
        calls << "report " + memeId + " " + rawValue(reason);
        sentNote = note;
        co_return;
    }
    Support::Task<void> forget(QString memeId) override
    {
        calls << "forget " + memeId;
        co_return;
    }
    Support::Task<Template> templateWithId(qint64 id) override
    {
        calls << QStringLiteral("template %1").arg(id);
        // Returns a sample template for the id so templateFor has a value to pass back.
        co_return DomainTesting::libraryTemplate(id);
    }
    Support::Task<void> flushPending() override
    {
        calls << "flush";
        co_return;
    }
};

struct FeedFixture {
    std::shared_ptr<RecordingFeed> repository = std::make_shared<RecordingFeed>();
    std::shared_ptr<FeedTesting::StubSession> session = std::make_shared<FeedTesting::StubSession>();
    std::shared_ptr<TestKit::TestClock> clock = std::make_shared<TestKit::TestClock>();
    FeedUseCasesImpl useCases{repository, session, clock};
};

// A meme "m1" with the given vote and like and dislike counts and nothing else set.
FeedMeme votedMeme(std::optional<VoteChoice> vote, qint64 likes, qint64 dislikes)
{
    FeedMeme meme = FeedTesting::memeBy(QStringLiteral("m1"), std::nullopt);
    meme.yourVote = vote;
    meme.counts.likes = likes;
    meme.counts.dislikes = dislikes;
    return meme;
}

// Ids run "100", "101", … so index 2 is "102".
QList<FeedMeme> numberedMemes(int count)
{
    QList<FeedMeme> memes;
    for (int i = 0; i < count; ++i)
        memes.append(FeedTesting::memeBy(QString::number(100 + i), std::nullopt));
    return memes;
}

} // namespace

TEST(FeedUseCases, VotingMovesTheCountersAndSendsTheMatchingRequest)
{
    using V = VoteChoice;
    struct Case {
        FeedMeme meme;
        V choice;
        std::optional<V> vote;
        qint64 likes, dislikes;
        QString request;
    };
    // Tapping the vote already held sends removeVote and takes back one count, e.g. 10 likes
    // become 9. Switching sends the new vote and moves the count across. In the last row there are
    // no dislikes to take back, so the count stays at 0 rather than going negative.
    const Case cases[] = {
        {votedMeme(V::up, 10, 0), V::up, std::nullopt, 9, 0, QStringLiteral("removeVote m1")},
        {votedMeme(V::up, 1, 0), V::down, V::down, 0, 1, QStringLiteral("vote down m1")},
        {votedMeme(std::nullopt, 0, 0), V::up, V::up, 1, 0, QStringLiteral("vote up m1")},
        {votedMeme(V::down, 0, 0), V::down, std::nullopt, 0, 0, QStringLiteral("removeVote m1")},
    };
    for (const Case& c : cases) {
        // A fresh fixture per row so `calls` holds only that row's request.
        FeedFixture f;
        const FeedMeme result = TestKit::runSync(f.useCases.vote(c.choice, c.meme));
        EXPECT_EQ(result.yourVote, c.vote);
        EXPECT_EQ(result.counts.likes, c.likes);
        EXPECT_EQ(result.counts.dislikes, c.dislikes);
        EXPECT_EQ(f.repository->calls, QStringList{c.request});
    }
}

TEST(FeedUseCases, APrivateMemeIsNotVotedAndAFailedRemovalStillShowsTheVoteTakenBack)
{
    FeedFixture f;
    FeedMeme hidden = votedMeme(std::nullopt, 3, 0);
    hidden.isPrivate = true;
    // A private meme comes back unchanged and no request is sent.
    EXPECT_EQ(TestKit::runSync(f.useCases.vote(VoteChoice::up, hidden)), hidden);
    EXPECT_TRUE(f.repository->calls.isEmpty());

    f.repository->removalFails = true;
    // The removal fails, yet the result still shows the vote taken back and 9 likes. The error
    // does not reach the caller.
    const FeedMeme result = TestKit::runSync(f.useCases.vote(VoteChoice::up, votedMeme(VoteChoice::up, 10, 0)));
    EXPECT_EQ(result.yourVote, std::nullopt);
    EXPECT_EQ(result.counts.likes, 9);

    // A cancelled removal is not a dropped failure: the caller learns of it.
    f.repository->removalCancelled = true;
    EXPECT_THROW(TestKit::runSync(f.useCases.vote(VoteChoice::up, votedMeme(VoteChoice::up, 10, 0))),
                 Support::CancellationError);
}

TEST(FeedUseCases, LatestCountsNewerMemesOnlyInChronologicalFeeds)
{
    FeedFixture f;
    f.repository->firstPage = numberedMemes(20);
    // Index 2, so two memes come before it on the page.
    const FeedMeme third = f.repository->firstPage[2];
    const FeedMeme first = f.repository->firstPage[0];
    const FeedMeme elsewhere = FeedTesting::memeBy(QStringLiteral("9"), std::nullopt);

    // latest always asks for page 0 of the given kind, as the logged "page new 0" shows.
    const auto latest = [&f](FeedKind kind, std::optional<FeedMeme> shown) {
        return TestKit::runSync(f.useCases.latest(kind, shown));
    };
    // Only chronological feeds count newer memes. Popular, or no shown meme, gives no count.
    EXPECT_EQ(latest(FeedKind::popular, third)->newerCount, std::nullopt);
    EXPECT_EQ(latest(FeedKind::newest, std::nullopt)->newerCount, std::nullopt);
    // The count is the number of memes before the shown one: 2 for the third and 0 for the first.
    // A meme not on the page counts the whole page, 20.
    EXPECT_EQ(latest(FeedKind::newest, third)->newerCount, 2);
    EXPECT_EQ(latest(FeedKind::following, first)->newerCount, 0);
    EXPECT_EQ(latest(FeedKind::newest, elsewhere)->newerCount, 20);
    EXPECT_EQ(latest(FeedKind::newest, elsewhere)->memes, f.repository->firstPage);
    EXPECT_EQ(f.repository->calls.last(), QStringLiteral("page new 0"));

    f.repository->pageFails = true;
    // A failed page gives no result, but cancellation is thrown.
    EXPECT_EQ(latest(FeedKind::newest, third), std::nullopt);
    f.repository->pageCancelled = true;
    EXPECT_THROW(latest(FeedKind::newest, third), Support::CancellationError);
}

TEST(FeedUseCases, ReportNotesAreTidiedAndTemplatesNeedAPositiveId)
{
    FeedFixture f;
    const FeedMeme meme = FeedTesting::memeBy(QStringLiteral("m1"), std::nullopt);
    // Whitespace-only notes are sent as no note. A 600-character note is cut to its first 500.
    TestKit::runSync(f.useCases.report(meme, ReportReason::spam, QStringLiteral(" \n\t ")));
    EXPECT_EQ(f.repository->sentNote, std::nullopt);
    TestKit::runSync(f.useCases.report(meme, ReportReason::spam, QString(600, u'a')));
    EXPECT_EQ(f.repository->sentNote, QString(500, u'a'));
    EXPECT_EQ(f.repository->calls.last(), QStringLiteral("report m1 spam"));

    f.repository->calls.clear();
    FeedMeme made = meme;
    // Template id 0 gives no template and sends no request. Id 12 is fetched once.
    made.templateId = 0;
    EXPECT_EQ(TestKit::runSync(f.useCases.templateFor(made)), std::nullopt);
    EXPECT_TRUE(f.repository->calls.isEmpty());
    made.templateId = 12;
    EXPECT_TRUE(TestKit::runSync(f.useCases.templateFor(made)).has_value());
    EXPECT_EQ(f.repository->calls, QStringList{QStringLiteral("template 12")});
}

TEST(FeedUseCases, BookmarksImpressionsAndLikesById)
{
    FeedFixture f;
    FeedMeme meme = FeedTesting::memeBy(QStringLiteral("m1"), std::nullopt);
    meme.isBookmarked = true;
    // Toggling flips the bookmark from true to false and sends the new state.
    EXPECT_FALSE(TestKit::runSync(f.useCases.toggleBookmark(meme)).isBookmarked);
    EXPECT_EQ(f.repository->calls.last(), QStringLiteral("bookmark 0 m1"));

    // The impression is stamped with the clock's time at the call, after the 30-second advance.
    f.clock->advance(std::chrono::seconds(30));
    TestKit::runSync(f.useCases.seen(meme));
    EXPECT_EQ(f.repository->impressionAt, f.clock->now());

    f.repository->calls.clear();
    // Liking by id restores the session once, sends an up vote and then flushes, in that order.
    TestKit::runSync(f.useCases.like(QStringLiteral("m2")));
    EXPECT_EQ(f.session->restores, 1);
    EXPECT_EQ(f.repository->calls, (QStringList{QStringLiteral("vote up m2"), QStringLiteral("flush")}));
}

} // namespace Domain
