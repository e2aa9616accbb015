#pragma once

#include "Domain/Economy/AwardUseCases.h"
#include "Domain/Economy/CoinUseCases.h"
#include "Domain/Economy/MemeAward.h"
#include "Presentation/Feed/MemeEdits.h"
#include "Presentation/Creation/Sounds/SoundPlaying.h"
#include "Support/Async/Task.h"

#include <QObject>
#include <QVariant>
#include <memory>
#include <optional>

namespace Presentation {

// The award sheet of one meme: the catalogue, the viewer's wallet, and giving one award at a time. A given
// award updates the meme's counts here and in the app-wide overlay and plays the coins sound; a refusal
// becomes one short text. Confined to the main thread.
class MemeAwardsViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList awards READ awardsForView NOTIFY awardsChanged)
    Q_PROPERTY(QVariant balance READ balanceForView NOTIFY walletChanged)
    Q_PROPERTY(QVariantMap awardCounts READ awardCountsForView NOTIFY memeChanged)
    Q_PROPERTY(QVariant giving READ givingForView NOTIFY givingChanged)
    Q_PROPERTY(QVariant given READ givenForView NOTIFY givenChanged)
    Q_PROPERTY(QVariant failure READ failureForView WRITE setFailureForView NOTIFY failureChanged)
    Q_PROPERTY(QString creatorName READ creatorName NOTIFY memeChanged)

public:
    // `edits` may be null when the screen has no overlay.
    MemeAwardsViewModel(Domain::FeedMeme meme, std::shared_ptr<Domain::AwardUseCases> awards,
                        std::shared_ptr<Domain::CoinUseCases> coins, std::shared_ptr<MemeEdits> edits,
                        std::optional<QString> viewerId, std::shared_ptr<SoundPlaying> sounds,
                        QObject* parent = nullptr);
    ~MemeAwardsViewModel() override;

    const Domain::FeedMeme& meme() const { return m_meme; }
    const QList<Domain::MemeAward>& awards() const { return m_awards; }
    const std::optional<Domain::CoinWallet>& wallet() const { return m_wallet; }
    const std::optional<QString>& giving() const { return m_giving; }
    const std::optional<Domain::MemeAward>& given() const { return m_given; }
    const std::optional<QString>& failure() const { return m_failure; }
    void setFailure(std::optional<QString> failure);

    // True without a wallet: the server then judges the price.
    bool affords(const Domain::MemeAward& award) const;
    QString creatorName() const;

    // Reads the catalogue and the wallet together.
    Support::Task<void> load();
    // Does nothing while another award is being given.
    Support::Task<void> give(Domain::MemeAward award);

    Q_INVOKABLE void startLoad();
    Q_INVOKABLE void startGive(const QString& awardId);
    Q_INVOKABLE bool affordsAward(const QString& awardId) const;
    Q_INVOKABLE void dismissFailure() { setFailure(std::nullopt); }

    QVariantList awardsForView() const;
    QVariant balanceForView() const;
    QVariantMap awardCountsForView() const;
    QVariant givingForView() const;
    QVariant givenForView() const;
    QVariant failureForView() const;
    void setFailureForView(const QVariant& failure);

Q_SIGNALS:
    void memeChanged();
    void awardsChanged();
    void walletChanged();
    void givingChanged();
    void givenChanged();
    void failureChanged();

private:
    void setGiving(std::optional<QString> giving);
    void setWallet(std::optional<Domain::CoinWallet> wallet);

    Domain::FeedMeme m_meme;
    std::shared_ptr<Domain::AwardUseCases> m_useCases;
    std::shared_ptr<Domain::CoinUseCases> m_coins;
    std::shared_ptr<MemeEdits> m_edits;
    std::optional<QString> m_viewerId;
    std::shared_ptr<SoundPlaying> m_sounds;

    QList<Domain::MemeAward> m_awards = Domain::MemeAward::defaults();
    std::optional<Domain::CoinWallet> m_wallet;
    std::optional<QString> m_giving;
    std::optional<Domain::MemeAward> m_given;
    std::optional<QString> m_failure;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The view's map of one award: id, title, emoji, price and the price as the locale writes it.
QVariantMap memeAwardForView(const Domain::MemeAward& award);

} // namespace Presentation
