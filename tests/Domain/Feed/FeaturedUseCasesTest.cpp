/*
 * Tests the featured-drop use cases against a scripted repository. Getting the first drop or the
 * drop after a given one skips drops with no memes and gives up after twelve requests. A seconds
 * count from the repository becomes the next drop date on the fixture's clock. Some reads fall
 * back to defaults when they fail, while cancellation always reaches the caller. The repository
 * logs every `after` id it is asked for, so tests can check how far the walk went.
 */
#include "Domain/Feed/FeaturedUseCases.h"

#include "Support/Errors.h"
#include "Support/Kit/RunSync.h"

#include <gtest/gtest.h>

namespace Domain {

namespace {

FeedMeme featuredMeme(QString id)
{
    FeedMeme meme;
    meme.id = std::move(id);
    return meme;
}

// Answers digests from a script by the id asked after; an id not in the script gets `otherwise`.
class ScriptedFeatured final : public FeaturedRepository {
public:
    // Keyed by the `after` id. The request with no id is looked up as "<first>".
    QHash<QString, std::optional<FeaturedDigest>> byAfter;
    // Every drop asked for and not scripted is empty and points on to another one.
    bool endlessEmptyDrops = false;
    // Each digest request's `after` id, in order, with std::nullopt for the first drop.
    QList<std::optional<QString>> asked;
    // Defaults to 1 so firstDrop gets past its unseen check and asks for a digest. With 0 it asks
    // for none.
    std::optional<qint64> unseen = 1;
    std::optional<qint64> secondsToNext;
    // Only unseenCount, secondsUntilNextDrop and notificationsEnabled honour the two failure
    // flags. digest never throws.
    bool failReads = false;
    bool cancelReads = false;

    Support::Task<std::optional<FeaturedDigest>> digest(std::optional<QString> after) override
    {
        // Logged before the lookup, so requests that yield nothing still count toward the limit of
        // twelve.
        asked.append(after);
        const QString key = after.value_or(QStringLiteral("<first>"));
        if (byAfter.contains(key))
            co_return byAfter.value(key);
        if (endlessEmptyDrops)
            co_return FeaturedDigest{QStringLiteral("d%1").arg(asked.size()), {}};
        co_return std::nullopt;
    }
    Support::Task<qint64> unseenCount() override
    {
        throwIfAsked();
        // An unset count reads as 0.
        co_return unseen.value_or(0);
    }
    Support::Task<void> markSeen(QString) override { co_return; }
    Support::Task<std::optional<qint64>> secondsUntilNextDrop() override
    {
        throwIfAsked();
        co_return secondsToNext;
    }
    Support::Task<bool> notificationsEnabled() override
    {
        throwIfAsked();
        co_return true;
    }
    Support::Task<void> setNotificationsEnabled(bool) override { co_return; }
    Support::Task<QList<FeaturedSlot>> dropSlots() override { co_return QList<FeaturedSlot>{}; }
    Support::Task<void> flushPending() override { co_return; }

private:
    // Cancellation is checked first, so with both flags set the CancellationError wins. The last
    // test relies on this.
    void throwIfAsked() const
    {
        if (cancelReads)
            throw Support::CancellationError();
        if (failReads)
            throw Support::Error(QStringLiteral("offline"));
    }
};

struct FeaturedFixture {
    std::shared_ptr<ScriptedFeatured> repository = std::make_shared<ScriptedFeatured>();
    Support::Date now{5000};
    // Built after `repository` and `now`, since members are initialised in declaration order. The
    // clock lambda returns `now` each time it is called.
    FeaturedUseCasesImpl useCases{repository, [this] { return now; }};
};

} // namespace

// With nothing unseen, firstDrop returns no drop without asking for any digest. With 3 unseen, it
// asks once with no `after` id.
TEST(FeaturedUseCases, FirstDropAsksForNoDigestWhenNothingIsUnseen)
{
    FeaturedFixture f;
    f.repository->unseen = 0;
    f.repository->byAfter.insert(QStringLiteral("<first>"), FeaturedDigest{"a", {featuredMeme("1")}});
    EXPECT_EQ(TestKit::runSync(f.useCases.firstDrop()), std::nullopt);
    EXPECT_TRUE(f.repository->asked.isEmpty());

    f.repository->unseen = 3;
    EXPECT_EQ(TestKit::runSync(f.useCases.firstDrop()), (FeaturedDigest{"a", {featuredMeme("1")}}));
    EXPECT_EQ(f.repository->asked, QList<std::optional<QString>>{std::nullopt});
}

// The first digest "empty" has no memes, so the use cases ask for the drop after "empty" and
// return "full".
TEST(FeaturedUseCases, AnEmptyDropIsSkippedForTheOneAfterIt)
{
    FeaturedFixture f;
    f.repository->byAfter.insert(QStringLiteral("<first>"), FeaturedDigest{"empty", {}});
    f.repository->byAfter.insert(QStringLiteral("empty"), FeaturedDigest{"full", {featuredMeme("7")}});
    EXPECT_EQ(TestKit::runSync(f.useCases.firstDrop())->id, QStringLiteral("full"));
    EXPECT_EQ(f.repository->asked, (QList<std::optional<QString>>{std::nullopt, QStringLiteral("empty")}));

    // After the last drop there is none.
    f.repository->asked.clear();
    // dropAfter asks once for the drop after "full". The unscripted answer is std::nullopt, so
    // there is none.
    EXPECT_EQ(TestKit::runSync(f.useCases.dropAfter(FeaturedDigest{"full", {}})), std::nullopt);
    EXPECT_EQ(f.repository->asked, QList<std::optional<QString>>{QStringLiteral("full")});
}

// Every answer is an empty drop naming another. Both calls stop after 12 requests and give
// std::nullopt, and dropAfter counts its own first request, after "x", among the 12.
TEST(FeaturedUseCases, TheWalkOverEmptyDropsStopsAfterTwelveRequests)
{
    FeaturedFixture f;
    f.repository->endlessEmptyDrops = true;
    EXPECT_EQ(TestKit::runSync(f.useCases.firstDrop()), std::nullopt);
    EXPECT_EQ(f.repository->asked.size(), 12);

    f.repository->asked.clear();
    EXPECT_EQ(TestKit::runSync(f.useCases.dropAfter(FeaturedDigest{"x", {}})), std::nullopt);
    EXPECT_EQ(f.repository->asked.size(), 12);
    EXPECT_EQ(f.repository->asked.first(), QStringLiteral("x"));
}

TEST(FeaturedUseCases, NextDropDateNeedsAtLeastOneSecond)
{
    FeaturedFixture f;
    // Only a count of at least one second gives a date, and the date is now plus the seconds. For
    // example, 5000 + 3600 = 8600.
    const std::pair<std::optional<qint64>, std::optional<Support::Date>> cases[] = {
        {std::nullopt, std::nullopt},
        {0, std::nullopt},
        {-5, std::nullopt},
        {1, Support::Date{5001}},
        {3600, Support::Date{8600}},
    };
    for (const auto& [seconds, date] : cases) {
        f.repository->secondsToNext = seconds;
        EXPECT_EQ(TestKit::runSync(f.useCases.nextDropDate()), date) << seconds.value_or(-999);
    }
    f.repository->failReads = true;
    // A failed read gives no date instead of an error.
    EXPECT_EQ(TestKit::runSync(f.useCases.nextDropDate()), std::nullopt);
}

TEST(FeaturedUseCases, DecoratingReadsFallBackButFirstDropFailsAndCancellationIsNeverSwallowed)
{
    FeaturedFixture f;
    // With failing reads, unseenCount falls back to 0 and notificationsEnabled to std::nullopt.
    // firstDrop lets the error through from its unseen check.
    f.repository->failReads = true;
    EXPECT_EQ(TestKit::runSync(f.useCases.unseenCount()), 0);
    EXPECT_EQ(TestKit::runSync(f.useCases.notificationsEnabled()), std::nullopt);
    EXPECT_THROW(TestKit::runSync(f.useCases.firstDrop()), Support::Error);

    // failReads stays set, yet all three reads throw CancellationError rather than falling back.
    f.repository->cancelReads = true;
    EXPECT_THROW(TestKit::runSync(f.useCases.unseenCount()), Support::CancellationError);
    EXPECT_THROW(TestKit::runSync(f.useCases.nextDropDate()), Support::CancellationError);
    EXPECT_THROW(TestKit::runSync(f.useCases.notificationsEnabled()), Support::CancellationError);
}

} // namespace Domain
