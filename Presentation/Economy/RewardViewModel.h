#pragma once

#include "Domain/Economy/AchievementUseCases.h"
#include "Presentation/Common/LoadState.h"
#include "Support/Async/Task.h"

#include <QObject>
#include <QVariant>
#include <memory>

namespace Presentation {

// The reward screen: achievements just earned, one page each, and the coins they brought. Confined to the
// main thread.
class RewardViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString stateKind READ stateKindName NOTIFY stateChanged)
    Q_PROPERTY(QVariantList achievements READ achievementsForView NOTIFY stateChanged)
    Q_PROPERTY(int page READ page WRITE setPage NOTIFY pageChanged)
    Q_PROPERTY(qint64 coinsEarned READ coinsEarned NOTIFY stateChanged)
    Q_PROPERTY(QString coinsEarnedText READ coinsEarnedText NOTIFY stateChanged)

public:
    using Achievements = QList<Domain::Achievement>;

    RewardViewModel(QList<qint64> ids, std::shared_ptr<Domain::AchievementUseCases> achievements,
                    QObject* parent = nullptr);
    ~RewardViewModel() override;

    const LoadState<Achievements>& state() const { return m_state; }
    int page() const { return m_page; }
    // Moved by the screen only.
    void setPage(int page);
    const QList<qint64>& ids() const { return m_ids; }
    // Ten coins for each achievement shown.
    qint64 coinsEarned() const;

    // A failure replaces whatever was shown.
    Support::Task<void> load();
    Q_INVOKABLE void startLoad();

    QString stateKindName() const { return loadKindName(m_state.kind()); }
    QVariantList achievementsForView() const;
    QString coinsEarnedText() const;

Q_SIGNALS:
    void stateChanged();
    void pageChanged();

private:
    QList<qint64> m_ids;
    std::shared_ptr<Domain::AchievementUseCases> m_achievements;
    LoadState<Achievements> m_state = LoadState<Achievements>::loading();
    int m_page = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Presentation
