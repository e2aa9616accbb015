/*
 * Tests the review-prompt rules and the onboarding use cases against in-memory stores. The fixture
 * wires ReviewPromptRules to a MemoryCounters store, a test clock and an enabled flag that a test
 * can flip. Each test drives record calls and then reads the store's fields directly to check
 * counts, thresholds and the last-ask date. The onboarding test uses a MemoryFlags double that
 * counts reads of the seen flag, so it can prove when that flag is never consulted.
 */
#include "Domain/App/ReviewPrompts.h"

#include "Domain/App/OnboardingUseCases.h"
#include "Support/Json/JsonError.h"
#include "Support/Kit/TestClock.h"

#include <QMap>
#include <gtest/gtest.h>

using namespace Domain;
using namespace std::chrono_literals;

namespace {

// Plain public fields back every override, so a test can check a threshold or the last-ask date
// right after a record call without going through the interface.
class MemoryCounters final : public ReviewCounterStore {
public:
    qint64 laughCount = 0, memeCount = 0, laughAt = 0, creationAt = 0;
    std::optional<Support::Date> asked;
    QMap<ReviewMoment, ReviewMomentTally> tallies;

    qint64 laughs() const override { return laughCount; }
    void setLaughs(qint64 value) override { laughCount = value; }
    qint64 memesMade() const override { return memeCount; }
    void setMemesMade(qint64 value) override { memeCount = value; }
    qint64 laughThreshold() const override { return laughAt; }
    void setLaughThreshold(qint64 value) override { laughAt = value; }
    qint64 creationThreshold() const override { return creationAt; }
    void setCreationThreshold(qint64 value) override { creationAt = value; }
    std::optional<Support::Date> lastAskedAt() const override { return asked; }
    void setLastAskedAt(std::optional<Support::Date> value) override { asked = value; }
    // QMap::value returns a default-constructed tally for a moment that was never set, so an
    // untouched moment starts from ReviewMomentTally's defaults.
    ReviewMomentTally tally(ReviewMoment moment) const override { return tallies.value(moment); }
    void setTally(ReviewMomentTally tally, ReviewMoment moment) override { tallies.insert(moment, tally); }
};

class ReviewPromptsTest : public ::testing::Test {
protected:
    std::shared_ptr<MemoryCounters> store = std::make_shared<MemoryCounters>();
    TestKit::TestClock clock;
    bool enabled = true;
    // Both lambdas capture this, so the rules see clock advances and changes to enabled made later
    // in the same test.
    ReviewPromptRules rules{store, [this] { return clock.now(); }, [this] { return enabled; }};

    // The 1-based occurrences at which `record` answered true within `times` calls.
    template<typename Record>
    QList<int> asksWithin(int times, Record record)
    {
        // Example: if record answers true only on the 5th of 7 calls, the result is {5}; calls
        // that answer false leave no entry.
        QList<int> asks;
        for (int i = 1; i <= times; ++i) {
            if (record())
                asks.append(i);
        }
        return asks;
    }
};

} // namespace

TEST_F(ReviewPromptsTest, LaughsAskAtTheFifthAndThenEveryThirty)
{
    // Of 70 laughs, the 5th asks and then every 30th after it, which gives 5, 35 and 65.
    EXPECT_EQ(asksWithin(70, [&] { return rules.recordLaugh(); }), (QList<int>{5, 35, 65}));
}

TEST_F(ReviewPromptsTest, CreationsAskAtTheSecondAndThenEveryTen)
{
    // Of 22 creations, the 2nd asks and then every 10th after it, which gives 2, 12 and 22.
    EXPECT_EQ(asksWithin(22, [&] { return rules.recordCreation(); }), (QList<int>{2, 12, 22}));
}

TEST_F(ReviewPromptsTest, ADisabledLaughAsksAgainOnceEnabled)
{
    for (int i = 0; i < 4; ++i)
        rules.recordLaugh();
    // The fifth laugh reaches the threshold while prompts are off, so it answers false and the
    // stored laugh threshold stays at zero instead of moving on.
    enabled = false;
    EXPECT_FALSE(rules.recordLaugh());
    EXPECT_EQ(store->laughAt, 0);
    enabled = true;
    EXPECT_TRUE(rules.recordLaugh()); // the sixth
    // Counted from the threshold, not from the laugh that asked.
    EXPECT_EQ(asksWithin(29, [&] { return rules.recordLaugh(); }), (QList<int>{29}));
}

TEST_F(ReviewPromptsTest, MomentsAskAtTheirOwnCounts)
{
    // sharedMeme asks on its first occurrence, and the tally then holds count 1 and a next
    // threshold of 6.
    EXPECT_TRUE(rules.recordMoment(ReviewMoment::sharedMeme));
    EXPECT_EQ(store->tally(ReviewMoment::sharedMeme), (ReviewMomentTally{1, 6}));

    // A second rules object over a fresh store keeps the first object's ask date out of this
    // check, because moments wait seven days after any ask.
    auto fresh = std::make_shared<MemoryCounters>();
    ReviewPromptRules other{fresh, [this] { return clock.now(); }, [] { return true; }};
    // savedMeme does not ask on its first occurrence, asks on its second, and then moves its
    // threshold to 12.
    EXPECT_FALSE(other.recordMoment(ReviewMoment::savedMeme));
    EXPECT_TRUE(other.recordMoment(ReviewMoment::savedMeme));
    EXPECT_EQ(fresh->tally(ReviewMoment::savedMeme), (ReviewMomentTally{2, 12}));
}

TEST_F(ReviewPromptsTest, MomentsWaitSevenDaysAfterAnyAsk)
{
    for (int i = 0; i < 5; ++i)
        rules.recordLaugh(); // asks, and notes the time
    // The fifth laugh asks, so the store's last-ask date is the clock's current time.
    ASSERT_EQ(store->asked, clock.now());

    // 604799 seconds is one second short of seven days (7 × 86400 = 604800), so the moment is
    // counted but may not ask yet.
    clock.advance(std::chrono::seconds(604799));
    EXPECT_FALSE(rules.recordMoment(ReviewMoment::earnedAchievement));
    // The count rises to 1 while the threshold stays at 0, because no ask happened.
    EXPECT_EQ(store->tally(ReviewMoment::earnedAchievement), (ReviewMomentTally{1, 0}));

    clock.advance(1s);
    // At exactly seven days the moment asks, its tally becomes {2, 5}, and the last-ask date moves
    // to the new time.
    EXPECT_TRUE(rules.recordMoment(ReviewMoment::earnedAchievement));
    EXPECT_EQ(store->tally(ReviewMoment::earnedAchievement), (ReviewMomentTally{2, 5}));
    EXPECT_EQ(store->asked, clock.now());
}

TEST(ReviewMomentTally, HasItsJsonForm)
{
    // The JSON keys are "count" and "threshold". A missing threshold or a non-integer one throws
    // JsonError, and moment names match case-sensitively.
    const QJsonObject json = ReviewMomentTally{3, 5}.toJson();
    EXPECT_EQ(json, (QJsonObject{{"count", 3}, {"threshold", 5}}));
    EXPECT_EQ(ReviewMomentTally::fromJson(json), (ReviewMomentTally{3, 5}));
    EXPECT_THROW(ReviewMomentTally::fromJson(QJsonObject{{"count", 3}}), Support::Json::JsonError);
    EXPECT_THROW(ReviewMomentTally::fromJson(QJsonObject{{"count", 3}, {"threshold", 1.5}}), Support::Json::JsonError);
    EXPECT_EQ(reviewMoment(u"sharedMeme"), ReviewMoment::sharedMeme);
    EXPECT_EQ(reviewMoment(u"SharedMeme"), std::nullopt);
}

namespace {
// Reads of the seen flag are counted through a const_cast, so a test can prove that a call never
// consulted the flag.
class MemoryFlags final : public FirstRunFlags {
public:
    bool seen = false, asked = false;
    int seenReads = 0;
    bool hasSeenOnboarding() const override
    {
        ++const_cast<MemoryFlags*>(this)->seenReads;
        return seen;
    }
    void markOnboardingSeen() override { seen = true; }
    bool hasAskedForNotifications() const override { return asked; }
    void markAskedForNotifications() override { asked = true; }
};
} // namespace

TEST(OnboardingUseCases, ShowsOnboardingOnceToNewUsers)
{
    auto flags = std::make_shared<MemoryFlags>();
    OnboardingUseCasesImpl useCases(flags);
    AppConfig off;
    off.onboardingEnabled = false;

    // With onboarding turned off in the config, the answer is false before the seen flag is even
    // read.
    EXPECT_FALSE(useCases.shouldShowOnboarding(off, false));
    EXPECT_EQ(flags->seenReads, 0);
    // Passing true as the second argument also keeps onboarding from showing, even on a default
    // config for a new user.
    EXPECT_FALSE(useCases.shouldShowOnboarding(AppConfig(), true));
    EXPECT_TRUE(useCases.shouldShowOnboarding(AppConfig(), false));
    // finishOnboarding marks the flag as seen, so every later call answers false.
    useCases.finishOnboarding();
    EXPECT_FALSE(useCases.shouldShowOnboarding(AppConfig(), false));

    // Notifications are asked for until markAskedForNotifications sets the flag.
    EXPECT_TRUE(useCases.shouldAskForNotifications());
    useCases.markAskedForNotifications();
    EXPECT_FALSE(useCases.shouldAskForNotifications());
}
