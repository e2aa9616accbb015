#pragma once

#include "Domain/Accounts/PeopleUseCases.h"
#include "Domain/Accounts/ProfileUseCases.h"
#include "Domain/Economy/CoinUseCases.h"
#include "Presentation/Accounts/AccountEvents.h"
#include "Presentation/Accounts/ProfileListsViewModel.h"
#include "Presentation/Accounts/ProfileTarget.h"
#include "Presentation/Common/LoadState.h"
#include "Presentation/Feed/MemeActions.h"
#include "Support/Async/Cancellation.h"
#include "Support/Async/Clock.h"
#include "Support/Async/Task.h"

#include <QObject>
#include <QUuid>
#include <QVariant>
#include <memory>
#include <optional>

namespace Presentation {

// A profile screen: the viewer's own profile or another account's, with its counts, the viewer's relationship
// to it, its ban state, the votes it received and its meme lists; follow (shown at once, undone on refusal),
// post alerts, block, unblock, report, and pranks bought with coins. Confirmations and failures go to the shared
// action centre. Answers of an older refresh, and answers about an account no longer shown, are dropped. The
// shown account never carries an access token. Confined to the main thread.
class ProfileScreenViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString stateKind READ stateKindName NOTIFY stateChanged)
    Q_PROPERTY(QVariant profile READ profileForView NOTIFY stateChanged)
    Q_PROPERTY(bool isMine READ isMine NOTIFY isMineChanged)
    Q_PROPERTY(QVariant votes READ votesForView NOTIFY votesChanged)
    Q_PROPERTY(QObject* lists READ listsObject CONSTANT)
    Q_PROPERTY(QObject* events READ eventsObject CONSTANT)
    Q_PROPERTY(QVariant coverURL READ coverURLForView NOTIFY stateChanged)
    Q_PROPERTY(bool isTemporary READ isTemporary NOTIFY shownAccountChanged)
    Q_PROPERTY(bool hidesMemes READ hidesMemes NOTIFY shownAccountChanged)
    Q_PROPERTY(QVariantList prankOffers READ prankOffersForView NOTIFY prankOffersChanged)
    Q_PROPERTY(QVariant prankMoment READ prankMomentForView NOTIFY prankMomentChanged)
    Q_PROPERTY(QVariant queuedPrank READ queuedPrankForView NOTIFY queuedPrankChanged)
    Q_PROPERTY(bool canPrank READ canPrank NOTIFY prankStateChanged)
    Q_PROPERTY(QVariant undoPrice READ undoPriceForView NOTIFY prankStateChanged)

public:
    // A prank event for the screen to animate; every moment is new, also one that repeats the last.
    struct PrankMoment {
        enum class Kind { started, queued, ended };
        Kind kind = Kind::started;
        // The kind of prank: the id of the offer it was bought as.
        QString prank;
        QUuid id = QUuid::createUuid();
        bool operator==(const PrankMoment&) const = default;
    };

    // `coins` may be null: every prank member is then inert. `clock` tells whether a prank is live and
    // `sleeper` wakes the screen when the shown prank wears off.
    ProfileScreenViewModel(ProfileTarget target, std::shared_ptr<Domain::ProfileUseCases> profiles,
                           std::shared_ptr<Domain::PeopleUseCases> people, std::shared_ptr<MemeActions> actions,
                           AccountEvents* events, std::shared_ptr<Domain::CoinUseCases> coins,
                           std::shared_ptr<Support::Clock> clock, std::shared_ptr<Support::Sleeper> sleeper,
                           QObject* parent = nullptr);
    ~ProfileScreenViewModel() override;

    const ProfileTarget& target() const { return m_target; }
    const LoadState<Domain::Profile>& state() const { return m_state; }
    bool isMine() const { return m_isMine; }
    const std::optional<Domain::Profile::Votes>& votes() const { return m_votes; }
    ProfileListsViewModel* lists() { return &m_lists; }
    const std::shared_ptr<MemeActions>& actions() const { return m_actions; }
    AccountEvents* events() const { return m_events; }
    const QList<Domain::Prank::Offer>& prankOffers() const { return m_prankOffers; }
    const std::optional<PrankMoment>& prankMoment() const { return m_prankMoment; }
    const std::optional<QString>& queuedPrank() const { return m_queuedPrank; }

    // The profile of a ready state.
    std::optional<Domain::Profile> profile() const { return m_state.value(); }
    std::optional<QUrl> coverURL() const;
    bool isTemporary() const;
    // Another user's banned account: its memes are not loaded.
    bool hidesMemes() const;
    bool canPrank() const;
    // What undoing the live prank on the shown account costs; none when it cannot be undone.
    std::optional<qint64> undoPrice() const;

    // Loads the profile when none is shown.
    Support::Task<void> onAppear();
    // Loads the profile, the votes it received and its meme lists.
    Support::Task<void> refresh();
    // Reloads the viewer's own profile after the signed-in account changed.
    Support::Task<void> accountChanged();
    Support::Task<void> toggleFollow();
    Support::Task<void> setPostNotifications(bool on);
    Support::Task<void> block();
    Support::Task<void> unblock();
    Support::Task<void> report(Domain::ReportReason reason, std::optional<QString> note);

    Support::Task<void> loadPrankOffers();
    Support::Task<void> prank(Domain::Prank::Offer offer);
    Support::Task<void> undoPrank();
    Support::Task<void> endPrank();

    // What QML calls; each starts the matching job above.
    Q_INVOKABLE void startAppear();
    Q_INVOKABLE void startRefresh();
    Q_INVOKABLE void startAccountChanged();
    Q_INVOKABLE void startToggleFollow();
    Q_INVOKABLE void startPostNotifications(bool on);
    Q_INVOKABLE void startBlock();
    Q_INVOKABLE void startUnblock();
    // An unknown reason is ignored; a null note sends none.
    Q_INVOKABLE void startReport(const QString& reason, const QVariant& note);
    Q_INVOKABLE void startLoadPrankOffers();
    Q_INVOKABLE void startPrank(const QString& offerId);
    Q_INVOKABLE void startUndoPrank();
    Q_INVOKABLE void startEndPrank();

    QString stateKindName() const { return loadKindName(m_state.kind()); }
    QVariant profileForView() const;
    QVariant votesForView() const;
    QObject* listsObject() { return &m_lists; }
    QObject* eventsObject() const { return m_events; }
    QVariant coverURLForView() const;
    QVariantList prankOffersForView() const;
    QVariant prankMomentForView() const;
    QVariant queuedPrankForView() const;
    QVariant undoPriceForView() const;

Q_SIGNALS:
    void stateChanged();
    void isMineChanged();
    void votesChanged();
    void prankOffersChanged();
    void prankMomentChanged();
    void queuedPrankChanged();
    // Derived: the shown account's flags read with `isMine`.
    void shownAccountChanged();
    // Derived: whether a prank may be played or undone now; also when the shown prank wears off.
    void prankStateChanged();

private:
    enum class PrankAction { play, undo, end };

    // Every profile shown passes here: it is stored without its access token.
    void setState(LoadState<Domain::Profile> state);
    void setIsMine(bool mine);
    void setVotes(std::optional<Domain::Profile::Votes> votes);
    // Puts back or replaces the shown profile only while it is still the same account's.
    void showIfStillShown(quint64 accountEpoch, const Domain::Profile& profile);
    Support::Task<void> setBlocked(bool blocking);
    bool pranksOn() const;
    std::optional<Domain::Prank> livePrank(const Domain::Account& account) const;
    Support::Task<void> runPrank(PrankAction action, std::optional<Domain::Prank::Offer> offer);
    Support::Task<Domain::PrankOutcome> prankRequest(PrankAction action, std::optional<Domain::Prank::Offer> offer,
                                                     Domain::Account target, QList<Domain::Prank::Offer> offers);
    // Wakes the prank state when the shown prank wears off.
    void watchPrankExpiry();
    Support::Task<void> wakeAtPrankEnd(Support::Duration wait, Support::CancelToken token);

    ProfileTarget m_target;
    std::shared_ptr<Domain::ProfileUseCases> m_profiles;
    std::shared_ptr<Domain::PeopleUseCases> m_people;
    std::shared_ptr<MemeActions> m_actions;
    AccountEvents* m_events;
    std::shared_ptr<Domain::CoinUseCases> m_coins;
    std::shared_ptr<Support::Clock> m_clock;
    std::shared_ptr<Support::Sleeper> m_sleeper;

    LoadState<Domain::Profile> m_state = LoadState<Domain::Profile>::loading();
    bool m_isMine = false;
    std::optional<Domain::Profile::Votes> m_votes;
    ProfileListsViewModel m_lists;
    QList<Domain::Prank::Offer> m_prankOffers;
    std::optional<PrankMoment> m_prankMoment;
    std::optional<QString> m_queuedPrank;

    // Counts refreshes; only the newest one's answers are applied.
    quint64 m_refreshGeneration = 0;
    // Raised whenever the shown profile becomes another account's: answers about the old one are dropped.
    quint64 m_accountEpoch = 0;
    Support::CancelSource m_expiryCancel;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Presentation
