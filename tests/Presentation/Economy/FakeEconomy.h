/*
 * Test doubles for the economy use cases and sound playback, all in one namespace for view-model
 * tests. Each fake logs a short text per call in `calls`, so a test can compare the exact order of
 * requests. Some answers are held in per-call gates that the test opens or fails later. Others
 * come from public fields and pass through the shared FakeFailures checkpoint, which can throw or
 * wait for a named operation. A test sets those fields before or during a call. It then runs the
 * view model's task and reads back what the fake recorded.
 */
#pragma once

#include "Domain/Economy/AchievementUseCases.h"
#include "Domain/Economy/AwardUseCases.h"
#include "Domain/Economy/CoinUseCases.h"
#include "Presentation/Creation/Sounds/SoundPlaying.h"
#include "Support/Kit/Gate.h"
#include "tests/Presentation/Accounts/FakeAccountServices.h"

#include <deque>

namespace EconomyFakes {

using AccountFakes::FakeFailures;

// Builds an achievement named "A" plus its id, so id 3 is named "A3", with the earned flag set as
// given.
inline Domain::Achievement achievement(qint64 id, bool earned)
{
    Domain::Achievement result;
    result.id = id;
    result.name = QStringLiteral("A%1").arg(id);
    result.isEarned = earned;
    return result;
}

// Builds a group titled "G" plus its id, holding the given achievements, with the third field left
// empty.
inline Domain::AchievementGroup achievementGroup(qint64 id, QList<Domain::Achievement> achievements)
{
    return Domain::AchievementGroup{id, QStringLiteral("G%1").arg(id), std::nullopt, std::move(achievements)};
}

// The second field is 100 minus the rank, so rank 1 gives 99 and rank 40 gives 60. The account's
// username is "user" plus the id.
inline Domain::LeaderboardEntry leaderboardEntry(qint64 rank, QString id)
{
    return Domain::LeaderboardEntry{rank, 100 - rank, AccountFakes::account(id, QStringLiteral("user") + id)};
}

// Every answer waits at its own gate, in the order asked, so a test decides which comes first. Calls are logged.
class FakeAchievements final : public Domain::AchievementUseCases {
public:
    // One entry per call, for example "groups 5", "earned 1,2" or "board 7", where the board
    // number is the range's raw value.
    QStringList calls;
    // Each deque holds one gate per call, in call order. A deque keeps references to its existing
    // elements valid on `emplace_back`, so a coroutine still waiting on an older gate is not
    // disturbed when a newer call appends another.
    std::deque<TestKit::Gate<QList<Domain::AchievementGroup>>> groupAnswers;
    std::deque<TestKit::Gate<QList<Domain::Achievement>>> earnedAnswers;
    std::deque<TestKit::Gate<Domain::Leaderboard>> boards;

    Support::Task<QList<Domain::AchievementGroup>> groups(QString accountId) override
    {
        calls.append(QStringLiteral("groups %1").arg(accountId));
        groupAnswers.emplace_back();
        // Suspends until the test calls `open` or `fail` on this call's gate, found through
        // `back()` or by index. The caller receives that value or exception.
        co_return co_await groupAnswers.back().wait();
    }
    Support::Task<QList<Domain::Achievement>> earned(QList<qint64> ids) override
    {
        QStringList names;
        for (qint64 id : ids)
            names.append(QString::number(id));
        calls.append(QStringLiteral("earned %1").arg(names.join(',')));
        earnedAnswers.emplace_back();
        co_return co_await earnedAnswers.back().wait();
    }
    // `report` and `syncScore` finish at once and are not logged, so they never appear in `calls`.
    Support::Task<void> report(Domain::AchievementTrigger) override { co_return; }
    Support::Task<Domain::Leaderboard> leaderboard(Domain::LeaderboardRange range) override
    {
        calls.append(QStringLiteral("board %1").arg(Domain::rawValue(range)));
        boards.emplace_back();
        co_return co_await boards.back().wait();
    }
    Support::Task<void> syncScore() override { co_return; }
};

// Answers from its fields, each call logged; an operation fails or waits when the test says (FakeFailures).
class FakeCoins final : public Domain::CoinUseCases, public FakeFailures {
public:
    QStringList calls;
    // Read only after the `pass` checkpoint, so a test may change it while a call is held and the
    // call returns the newer value.
    Domain::CoinWallet currentWallet;
    QMap<Domain::ShopItem::Kind, QList<Domain::ShopItem>> items;
    // The wallet `buy` and `wear` answer; `currentWallet` when none.
    std::optional<Domain::CoinWallet> answeredWallet;
    bool pranksOn = true;
    QList<Domain::Prank::Offer> offers;
    Domain::PrankOutcome prankOutcome;
    std::optional<Domain::Account> prankedBy;
    QList<Domain::Prank::Offer> undoOffers;
    std::optional<qint64> boostPriceAnswer;
    // Counts calls to `boostPrice`, which neither logs to `calls` nor goes through `pass`. It can
    // therefore never be made to fail or wait.
    int boostPriceCalls = 0;

    Support::Task<Domain::CoinWallet> wallet() override
    {
        calls.append(QStringLiteral("wallet"));
        // Throws here if the test set a failure for "wallet", or waits if the test set a gate for
        // it.
        co_await pass("wallet");
        co_return Domain::CoinWallet(currentWallet);
    }
    Support::Task<QMap<Domain::ShopItem::Kind, QList<Domain::ShopItem>>> shop() override
    {
        calls.append(QStringLiteral("shop"));
        co_await pass("shop");
        co_return QMap<Domain::ShopItem::Kind, QList<Domain::ShopItem>>(items);
    }
    Support::Task<Domain::CoinWallet> buy(Domain::ShopItem item, Domain::CoinWallet with) override
    {
        // Logs the item id and the balance of the wallet passed in, for example "buy hat 100".
        calls.append(QStringLiteral("buy %1 %2").arg(item.id).arg(with.balance));
        co_await pass("buy");
        co_return answeredWallet.value_or(currentWallet);
    }
    Support::Task<Domain::CoinWallet> wear(std::optional<Domain::ShopItem> item, Domain::ShopItem::Kind kind) override
    {
        // Logs "-" in place of an item id when the call takes the item off.
        calls.append(QStringLiteral("wear %1 %2").arg(item ? item->id : QStringLiteral("-"), Domain::rawValue(kind)));
        co_await pass("wear");
        co_return answeredWallet.value_or(currentWallet);
    }
    Support::Task<std::optional<qint64>> boostPrice() override
    {
        ++boostPriceCalls;
        co_return std::optional<qint64>(boostPriceAnswer);
    }
    Support::Task<Domain::CoinWallet> boost(QString memeId) override
    {
        calls.append(QStringLiteral("boost ") + memeId);
        co_await pass("boost");
        co_return Domain::CoinWallet(currentWallet);
    }
    bool pranksEnabled() const override { return pranksOn; }
    Support::Task<QList<Domain::Prank::Offer>> prankOffers() override
    {
        // Not routed through `pass`, so this call can never be made to fail or be held.
        calls.append(QStringLiteral("offers"));
        co_return QList<Domain::Prank::Offer>(offers);
    }
    Support::Task<Domain::PrankOutcome> prank(Domain::Prank::Offer offer, Domain::Account target,
                                              std::optional<Domain::Account> by,
                                              std::optional<Domain::CoinWallet> wallet) override
    {
        // Logs "wallet" or "-" to show whether a wallet was passed. `by` is stored before the
        // checkpoint, so it is recorded even when the call then fails.
        calls.append(QStringLiteral("prank %1 %2 %3").arg(offer.id, target.id, wallet ? "wallet" : "-"));
        prankedBy = by;
        co_await pass("prank");
        co_return Domain::PrankOutcome(prankOutcome);
    }
    Support::Task<Domain::PrankOutcome> undoPrank(Domain::Account target, QList<Domain::Prank::Offer> offers,
                                                  std::optional<Domain::CoinWallet> wallet) override
    {
        calls.append(QStringLiteral("undo %1 %2").arg(target.id, wallet ? "wallet" : "-"));
        // Keeps the offers passed in so a test can check which pranks were asked to be undone.
        undoOffers = offers;
        co_await pass("undo");
        co_return Domain::PrankOutcome(prankOutcome);
    }
    Support::Task<Domain::PrankOutcome> endPrank(Domain::Account target) override
    {
        calls.append(QStringLiteral("end %1").arg(target.id));
        co_await pass("end");
        co_return Domain::PrankOutcome(prankOutcome);
    }
    // Always answers false and is not logged.
    Support::Task<bool> landPrank() override { co_return false; }
};

class FakeAwards final : public Domain::AwardUseCases, public FakeFailures {
public:
    QStringList calls;
    // Starts as the built-in awards. Tests replace it to serve a different catalogue.
    QList<Domain::MemeAward> catalogue = Domain::MemeAward::defaults();
    Domain::MemeAward::Outcome outcome;
    std::optional<Domain::CoinWallet> walletGiven;
    std::deque<TestKit::Gate<QList<Domain::MemeAward::Given>>> giverAnswers;

    // `enabled` and `canAward` always allow, so award sheets built on this fake never refuse
    // locally.
    bool enabled() const override { return true; }
    Support::Task<QList<Domain::MemeAward>> awards() override
    {
        calls.append(QStringLiteral("awards"));
        co_await pass("awards");
        co_return QList<Domain::MemeAward>(catalogue);
    }
    bool canAward(const Domain::FeedMeme&, const std::optional<QString>&) const override { return true; }
    Support::Task<Domain::MemeAward::Outcome> give(Domain::MemeAward award, Domain::FeedMeme meme,
                                                   std::optional<QString> viewerId,
                                                   std::optional<Domain::CoinWallet> wallet) override
    {
        // Logs "-" when there is no viewer id, for example "give award_haha m1 7" or "give
        // award_haha m1 -".
        calls.append(QStringLiteral("give %1 %2 %3").arg(award.id, meme.id, viewerId.value_or("-")));
        // Records the wallet the sheet passed, so a test can check which balance the sheet
        // believed it had.
        walletGiven = wallet;
        co_await pass("give");
        co_return Domain::MemeAward::Outcome(outcome);
    }
    Support::Task<QList<Domain::MemeAward::Given>> given(Domain::FeedMeme meme) override
    {
        calls.append(QStringLiteral("given %1").arg(meme.id));
        // Givers are answered through a per-call gate like the achievement fakes, so a test can
        // hold, answer or fail each load.
        giverAnswers.emplace_back();
        co_return co_await giverAnswers.back().wait();
    }
};

class RecordingSounds final : public Presentation::SoundPlaying {
public:
    // Cues in the order they were played. A test compares the whole list.
    QList<Presentation::SoundCue> played;
    void play(Presentation::SoundCue cue) override { played.append(cue); }
};

} // namespace EconomyFakes
