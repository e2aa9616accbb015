#pragma once

#include "Domain/Economy/AchievementGroup.h"
#include "Domain/Economy/AchievementUseCases.h"
#include "Domain/Economy/CoinUseCases.h"
#include "Presentation/Common/LoadState.h"
#include "Support/Async/Task.h"

#include <QObject>
#include <QVariant>
#include <memory>
#include <optional>

namespace Presentation {

// An account's achievements grouped by category, how many are earned, and on the viewer's own screen the coin
// balance. Confined to the main thread.
class AchievementsScreenViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString stateKind READ stateKindName NOTIFY stateChanged)
    Q_PROPERTY(QVariantList groups READ groupsForView NOTIFY stateChanged)
    Q_PROPERTY(QVariant shown READ shownForView NOTIFY shownChanged)
    Q_PROPERTY(QString accountId READ accountId CONSTANT)
    Q_PROPERTY(bool isMine READ isMine CONSTANT)
    Q_PROPERTY(bool hasShop READ hasShop CONSTANT)
    Q_PROPERTY(QVariant walletBalance READ walletBalanceForView NOTIFY walletBalanceChanged)
    Q_PROPERTY(qint64 earnedCount READ earnedCount NOTIFY stateChanged)
    Q_PROPERTY(qint64 totalCount READ totalCount NOTIFY stateChanged)
    Q_PROPERTY(qint64 coins READ coins NOTIFY coinsChanged)
    Q_PROPERTY(QString coinsText READ coinsText NOTIFY coinsChanged)

public:
    using Groups = QList<Domain::AchievementGroup>;

    // `wallet` is kept only on the viewer's own screen (`isMine`).
    AchievementsScreenViewModel(QString accountId, bool isMine, std::shared_ptr<Domain::AchievementUseCases> achievements,
                                std::shared_ptr<Domain::CoinUseCases> wallet, QObject* parent = nullptr);
    ~AchievementsScreenViewModel() override;

    const LoadState<Groups>& state() const { return m_state; }
    const std::optional<Domain::Achievement>& shown() const { return m_shown; }
    void setShown(std::optional<Domain::Achievement> achievement);
    QString accountId() const { return m_accountId; }
    bool isMine() const { return m_isMine; }
    const std::optional<qint64>& walletBalance() const { return m_walletBalance; }

    bool hasShop() const { return m_wallet != nullptr; }
    Groups groups() const { return m_state.value().value_or(Groups{}); }
    qint64 earnedCount() const;
    qint64 totalCount() const;
    // The known balance, else ten coins for each earned achievement.
    qint64 coins() const;

    // Reads the balance (own screen), then the groups. A reload keeps what is shown until it answers.
    Support::Task<void> load();

    Q_INVOKABLE void startLoad();
    // Opens the detail of the achievement with that id among the groups; closes it for an unknown id.
    Q_INVOKABLE void showAchievement(qint64 id);
    Q_INVOKABLE void dismissShown() { setShown(std::nullopt); }

    QString stateKindName() const { return loadKindName(m_state.kind()); }
    QVariantList groupsForView() const;
    QVariant shownForView() const;
    QVariant walletBalanceForView() const;
    QString coinsText() const;

Q_SIGNALS:
    void stateChanged();
    void shownChanged();
    void walletBalanceChanged();
    // Derived from the state and the balance.
    void coinsChanged();

private:
    void setState(LoadState<Groups> state);

    QString m_accountId;
    bool m_isMine;
    std::shared_ptr<Domain::AchievementUseCases> m_achievements;
    std::shared_ptr<Domain::CoinUseCases> m_wallet;

    LoadState<Groups> m_state = LoadState<Groups>::loading();
    std::optional<Domain::Achievement> m_shown;
    std::optional<qint64> m_walletBalance;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The map a view reads for one achievement: its fields, badge picture name and tier.
QVariantMap achievementForView(const Domain::Achievement& achievement);

} // namespace Presentation
