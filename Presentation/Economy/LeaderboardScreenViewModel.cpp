/*
 * Shows one leaderboard range at a time. `select` records the range, shows its cached board or
 * loading, and then awaits `load`. `load` remembers the range it asked for and stores every board
 * received in `m_loaded`. It changes the screen only if that range is still chosen, so a late
 * answer for an earlier range never replaces the current board. `m_ranges` is fixed at
 * construction from the two flags and limits which names `startSelect` accepts.
 */
#include "Presentation/Economy/LeaderboardScreenViewModel.h"

#include "Domain/Accounts/AccountEmoji.h"
#include "Presentation/Common/OptionalText.h"
#include "Support/Async/Spawn.h"
#include "Support/Errors.h"
#include "Support/Observation.h"
#include "Support/Text/NumberFormatting.h"

#include <QVariantMap>

namespace Presentation {

using Domain::Leaderboard;
using Domain::LeaderboardRange;

namespace {

QVariantMap leaderboardEntryForView(const Domain::LeaderboardEntry& entry)
{
    // A missing rank or avatar becomes an invalid variant rather than a zero or empty string.
    return QVariantMap{
        {QStringLiteral("rank"), entry.rank ? QVariant(*entry.rank) : QVariant()},
        {QStringLiteral("score"), entry.score},
        {QStringLiteral("scoreText"), Support::Text::formattedInteger(entry.score)},
        {QStringLiteral("accountId"), entry.account.id},
        {QStringLiteral("username"), optionalTextForView(entry.account.username)},
        {QStringLiteral("emoji"), Domain::AccountEmoji::emoji(entry.account)},
        {QStringLiteral("avatarURL"), entry.account.avatarURL ? QVariant(*entry.account.avatarURL) : QVariant()},
    };
}

} // namespace

LeaderboardScreenViewModel::LeaderboardScreenViewModel(std::shared_ptr<Domain::AchievementUseCases> achievements,
                                                       bool showsLongRanges, bool showsPoints, QObject* parent)
    : QObject(parent), m_achievements(std::move(achievements)),
      m_ranges(Domain::shownLeaderboardRanges(showsLongRanges, showsPoints))
{
}

LeaderboardScreenViewModel::~LeaderboardScreenViewModel()
{
    *m_alive = false;
}

std::optional<Leaderboard> LeaderboardScreenViewModel::cached(LeaderboardRange range) const
{
    const auto found = m_loaded.constFind(range);
    return found == m_loaded.constEnd() ? std::nullopt : std::optional<Leaderboard>(*found);
}

void LeaderboardScreenViewModel::setState(LoadState<Leaderboard> state)
{
    Support::Observation::assign(this, m_state, std::move(state), &LeaderboardScreenViewModel::stateChanged);
}

Support::Task<void> LeaderboardScreenViewModel::select(LeaderboardRange range)
{
    Support::Observation::assign(this, m_range, range, &LeaderboardScreenViewModel::rangeChanged);
    const auto board = cached(range);
    // A cached board is shown at once while the fresh one loads. Without one, the screen shows
    // loading.
    setState(board ? LoadState<Leaderboard>::ready(*board) : LoadState<Leaderboard>::loading());
    co_await load();
}

Support::Task<void> LeaderboardScreenViewModel::load()
{
    // Captured before the await because `m_range` can change while the request is out.
    const LeaderboardRange asked = m_range;
    const auto alive = m_alive;
    std::optional<Leaderboard> board;
    try {
        board = co_await m_achievements->leaderboard(asked);
    } catch (const Support::CancellationError&) {
        // A cancelled request leaves the state as it is, with no failed screen.
        co_return;
    } catch (...) {
        // Shown as the failed state below, unless a board is shown; the error itself never is.
    }
    if (!*alive)
        co_return;
    if (board) {
        // Cached even when the user has moved on, so choosing that range later shows this board at
        // once.
        m_loaded.insert(asked, *board);
        if (m_range != asked)
            co_return;
        // A board with no rows and no row for the viewer shows as empty rather than ready.
        setState(board->top.isEmpty() && !board->you ? LoadState<Leaderboard>::empty()
                                                     : LoadState<Leaderboard>::ready(*board));
    } else if (m_range == asked && !m_state.isReady()) {
        // Failure replaces the screen only for the range still chosen, and only when no ready
        // board is shown.
        setState(LoadState<Leaderboard>::failed());
    }
}

// MARK: - QML

QString LeaderboardScreenViewModel::rangeName(LeaderboardRange range)
{
    switch (range) {
    case LeaderboardRange::twoDays:
        return QStringLiteral("twoDays");
    case LeaderboardRange::week:
        return QStringLiteral("week");
    case LeaderboardRange::month:
        return QStringLiteral("month");
    case LeaderboardRange::year:
        return QStringLiteral("year");
    case LeaderboardRange::allTime:
        return QStringLiteral("allTime");
    case LeaderboardRange::points:
        return QStringLiteral("points");
    }
    // Reached only for a value outside the listed cases, giving an empty name.
    return {};
}

QStringList LeaderboardScreenViewModel::rangeNames() const
{
    QStringList names;
    for (LeaderboardRange range : m_ranges)
        names.append(rangeName(range));
    return names;
}

void LeaderboardScreenViewModel::startSelect(const QString& range)
{
    // Names outside `m_ranges` are ignored, so a range hidden by the construction flags can't be
    // picked from QML.
    for (LeaderboardRange offered : m_ranges) {
        if (rangeName(offered) == range) {
            Support::spawn(select(offered));
            return;
        }
    }
}

void LeaderboardScreenViewModel::startLoad()
{
    Support::spawn(load());
}

QVariantList LeaderboardScreenViewModel::topForView() const
{
    QVariantList rows;
    // Loading, empty and failed states give no rows.
    if (m_state.isReady()) {
        for (const Domain::LeaderboardEntry& entry : m_state.value()->top)
            rows.append(leaderboardEntryForView(entry));
    }
    return rows;
}

QVariant LeaderboardScreenViewModel::youForView() const
{
    if (!m_state.isReady() || !m_state.value()->you)
        return {};
    return leaderboardEntryForView(*m_state.value()->you);
}

} // namespace Presentation
