#pragma once

#include "Domain/Economy/AchievementUseCases.h"
#include "Domain/Economy/Leaderboard.h"
#include "Domain/Economy/LeaderboardRange.h"
#include "Presentation/Common/LoadState.h"
#include "Support/Async/Task.h"

#include <QMap>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace Presentation {

// The leaderboard screen: a picker of ranges and the board of the chosen one, with the viewer's own row. Each
// board received is kept per range and shown at once when the range is chosen again, while it refreshes. An
// answer for a range the user has left fills the cache but not the screen. Confined to the main thread.
class LeaderboardScreenViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString range READ rangeName NOTIFY rangeChanged)
    Q_PROPERTY(QStringList ranges READ rangeNames CONSTANT)
    Q_PROPERTY(QString stateKind READ stateKindName NOTIFY stateChanged)
    Q_PROPERTY(QVariantList top READ topForView NOTIFY stateChanged)
    Q_PROPERTY(QVariant you READ youForView NOTIFY stateChanged)

public:
    LeaderboardScreenViewModel(std::shared_ptr<Domain::AchievementUseCases> achievements, bool showsLongRanges,
                               bool showsPoints, QObject* parent = nullptr);
    ~LeaderboardScreenViewModel() override;

    Domain::LeaderboardRange range() const { return m_range; }
    const LoadState<Domain::Leaderboard>& state() const { return m_state; }
    const QList<Domain::LeaderboardRange>& ranges() const { return m_ranges; }
    // The board last received for a range.
    std::optional<Domain::Leaderboard> cached(Domain::LeaderboardRange range) const;

    // Shows the range's cached board at once (else loading), then loads it.
    Support::Task<void> select(Domain::LeaderboardRange range);
    Support::Task<void> load();

    // "twoDays", "week", "month", "year", "allTime" or "points".
    static QString rangeName(Domain::LeaderboardRange range);
    Q_INVOKABLE void startSelect(const QString& range);
    Q_INVOKABLE void startLoad();

    QString rangeName() const { return rangeName(m_range); }
    QStringList rangeNames() const;
    QString stateKindName() const { return loadKindName(m_state.kind()); }
    QVariantList topForView() const;
    QVariant youForView() const;

Q_SIGNALS:
    void rangeChanged();
    void stateChanged();

private:
    void setState(LoadState<Domain::Leaderboard> state);

    std::shared_ptr<Domain::AchievementUseCases> m_achievements;
    QList<Domain::LeaderboardRange> m_ranges;
    Domain::LeaderboardRange m_range = Domain::LeaderboardRange::week;
    LoadState<Domain::Leaderboard> m_state = LoadState<Domain::Leaderboard>::loading();
    QMap<Domain::LeaderboardRange, Domain::Leaderboard> m_loaded;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Presentation
