/*
 * Drives an achievements screen. load reads the wallet balance when this is the viewer's own
 * screen, then the account's groups. The counts, the coins and the view lists are all computed
 * from the current state on each read. coinsChanged is derived from stateChanged and
 * walletBalanceChanged, so a change to either one re-notifies the coin text. Coroutines keep a
 * shared alive flag and stop after resuming once the model is gone.
 */
#include "Presentation/Economy/AchievementsScreenViewModel.h"

#include "Presentation/Common/OptionalText.h"
#include "Presentation/Economy/AchievementArt.h"
#include "Support/Async/Spawn.h"
#include "Support/Errors.h"
#include "Support/Observation.h"
#include "Support/Text/NumberFormatting.h"

#include <QVariantMap>

namespace Presentation {

// Another account's screen drops the wallet, which makes hasShop false and skips the balance read
// in load.
AchievementsScreenViewModel::AchievementsScreenViewModel(QString accountId, bool isMine,
                                                         std::shared_ptr<Domain::AchievementUseCases> achievements,
                                                         std::shared_ptr<Domain::CoinUseCases> wallet, QObject* parent)
    : QObject(parent), m_accountId(std::move(accountId)), m_isMine(isMine), m_achievements(std::move(achievements)),
      m_wallet(isMine ? std::move(wallet) : nullptr)
{
    Support::Observation::derive(
        this, {&AchievementsScreenViewModel::stateChanged, &AchievementsScreenViewModel::walletBalanceChanged},
        &AchievementsScreenViewModel::coinsChanged);
}

AchievementsScreenViewModel::~AchievementsScreenViewModel()
{
    *m_alive = false;
}

void AchievementsScreenViewModel::setShown(std::optional<Domain::Achievement> achievement)
{
    Support::Observation::assign(this, m_shown, std::move(achievement), &AchievementsScreenViewModel::shownChanged);
}

void AchievementsScreenViewModel::setState(LoadState<Groups> state)
{
    Support::Observation::assign(this, m_state, std::move(state), &AchievementsScreenViewModel::stateChanged);
}

qint64 AchievementsScreenViewModel::earnedCount() const
{
    qint64 total = 0;
    // groups() is empty unless the state is ready, so the counts are 0 while loading or after a
    // failure.
    for (const Domain::AchievementGroup& group : groups())
        total += group.earnedCount();
    return total;
}

qint64 AchievementsScreenViewModel::totalCount() const
{
    qint64 total = 0;
    for (const Domain::AchievementGroup& group : groups())
        total += group.achievements.size();
    return total;
}

qint64 AchievementsScreenViewModel::coins() const
{
    // Without a balance that was read, the fallback is the earned count times
    // Domain::Achievement::coins; for example, 3 earned gives 3 times that amount.
    return m_walletBalance.value_or(earnedCount() * Domain::Achievement::coins);
}

Support::Task<void> AchievementsScreenViewModel::load()
{
    const auto alive = m_alive;
    if (m_wallet) {
        try {
            const Domain::CoinWallet wallet = co_await m_wallet->wallet();
            // Stops before assigning if the model went away while the wallet was read.
            if (!*alive)
                co_return;
            Support::Observation::assign(this, m_walletBalance, std::optional<qint64>(wallet.balance),
                                         &AchievementsScreenViewModel::walletBalanceChanged);
        } catch (const Support::CancellationError&) {
            // A cancelled balance read ends the load before the groups are requested.
            co_return;
        } catch (...) {
            // Silent: `coins` falls back to the earned achievements until a balance is read.
        }
    }
    std::optional<Groups> groups;
    try {
        groups = co_await m_achievements->groups(m_accountId);
    } catch (const Support::CancellationError&) {
        co_return;
    } catch (...) {
        // Shown as the failed state below, unless groups are shown; the error itself never is.
    }
    if (!*alive)
        co_return;
    // New groups replace what is shown, and an empty list gives the empty state. A failed read
    // shows failed only when nothing ready is on screen, so a failed reload keeps the old groups.
    if (groups)
        setState(groups->isEmpty() ? LoadState<Groups>::empty() : LoadState<Groups>::ready(*groups));
    else if (!m_state.isReady())
        setState(LoadState<Groups>::failed());
}

// MARK: - QML

void AchievementsScreenViewModel::startLoad()
{
    Support::spawn(load());
}

void AchievementsScreenViewModel::showAchievement(qint64 id)
{
    // Searches only the loaded groups; the first achievement with that id wins.
    for (const Domain::AchievementGroup& group : groups()) {
        for (const Domain::Achievement& achievement : group.achievements) {
            if (achievement.id == id) {
                setShown(achievement);
                return;
            }
        }
    }
    setShown(std::nullopt);
}

// imageName is null for ids without a badge, and the tier is sent as its raw integer, 1 (bronze)
// for those ids.
QVariantMap achievementForView(const Domain::Achievement& achievement)
{
    return QVariantMap{
        {QStringLiteral("id"), achievement.id},
        {QStringLiteral("name"), achievement.name},
        {QStringLiteral("summary"), achievement.summary},
        {QStringLiteral("iconURL"), achievement.iconURL ? QVariant(*achievement.iconURL) : QVariant()},
        {QStringLiteral("isEarned"), achievement.isEarned},
        {QStringLiteral("imageName"), optionalTextForView(AchievementArt::imageName(achievement))},
        {QStringLiteral("tier"), static_cast<int>(AchievementArt::tier(achievement))},
    };
}

QVariantList AchievementsScreenViewModel::groupsForView() const
{
    QVariantList result;
    for (const Domain::AchievementGroup& group : groups()) {
        QVariantList achievements;
        for (const Domain::Achievement& achievement : group.achievements)
            achievements.append(achievementForView(achievement));
        result.append(QVariantMap{
            {QStringLiteral("id"), group.id},
            {QStringLiteral("name"), group.name},
            {QStringLiteral("iconURL"), group.iconURL ? QVariant(*group.iconURL) : QVariant()},
            {QStringLiteral("earnedCount"), group.earnedCount()},
            {QStringLiteral("achievements"), achievements},
        });
    }
    return result;
}

QVariant AchievementsScreenViewModel::shownForView() const
{
    return m_shown ? QVariant(achievementForView(*m_shown)) : QVariant();
}

QVariant AchievementsScreenViewModel::walletBalanceForView() const
{
    return m_walletBalance ? QVariant(*m_walletBalance) : QVariant();
}

QString AchievementsScreenViewModel::coinsText() const
{
    return Support::Text::formattedInteger(coins());
}

} // namespace Presentation
