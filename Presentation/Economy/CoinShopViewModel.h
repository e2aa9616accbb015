#pragma once

#include "Domain/Accounts/Account.h"
#include "Domain/Economy/CoinUseCases.h"
#include "Domain/Economy/CoinWallet.h"
#include "Domain/Economy/ShopItem.h"
#include "Presentation/Common/LoadState.h"
#include "Support/Async/Clock.h"
#include "Support/Async/Task.h"

#include <QMap>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

namespace Presentation {

// The coin shop: frames, name colours and flairs bought with coins, tried on a preview of the viewer, bought
// after a confirmation, and owned frames and name colours put on and off. What is shown changes only with the
// wallet the server answers. Confined to the main thread.
class CoinShopViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString stateKind READ stateKindName NOTIFY stateChanged)
    Q_PROPERTY(QVariant balance READ balanceForView NOTIFY stateChanged)
    Q_PROPERTY(QStringList sections READ sectionNames CONSTANT)
    Q_PROPERTY(QVariant confirming READ confirmingForView NOTIFY confirmingChanged)
    Q_PROPERTY(QVariant justBought READ justBoughtForView NOTIFY justBoughtChanged)
    Q_PROPERTY(bool isWorking READ isWorking NOTIFY isWorkingChanged)
    Q_PROPERTY(QVariant message READ messageForView WRITE setMessageForView NOTIFY messageChanged)
    Q_PROPERTY(QVariant viewerId READ viewerIdForView NOTIFY viewerChanged)

public:
    // The loaded shop: the wallet and the items on sale by kind.
    struct Shop {
        Domain::CoinWallet wallet;
        QMap<Domain::ShopItem::Kind, QList<Domain::ShopItem>> items;
        bool operator==(const Shop&) const = default;
    };
    // Gives the signed-in account; may run on any thread.
    using LoadViewer = std::function<Support::Task<std::optional<Domain::Account>>()>;

    // The kinds the shop shows, in order; boosts are never among them.
    static const QList<Domain::ShopItem::Kind>& sections();

    // `clock` tells whether a flair is still worn.
    CoinShopViewModel(std::shared_ptr<Domain::CoinUseCases> coins, LoadViewer viewer,
                      std::shared_ptr<Support::Clock> clock, QObject* parent = nullptr);
    ~CoinShopViewModel() override;

    const LoadState<Shop>& state() const { return m_state; }
    const std::optional<Domain::ShopItem>& confirming() const { return m_confirming; }
    // Setting none cancels the purchase before anything is sent.
    void setConfirming(std::optional<Domain::ShopItem> item);
    const std::optional<Domain::ShopItem>& justBought() const { return m_justBought; }
    bool isWorking() const { return m_isWorking; }
    const std::optional<QString>& message() const { return m_message; }
    void setMessage(std::optional<QString> message);
    // The signed-in account, without its access token.
    const std::optional<Domain::Account>& viewer() const { return m_viewer; }

    std::optional<Domain::CoinWallet> wallet() const;
    QList<Domain::ShopItem> items(Domain::ShopItem::Kind kind) const;
    // The viewer dressed in the item, for the preview; none before the viewer is known.
    std::optional<Domain::Account> preview(const Domain::ShopItem& item) const;
    // Without a loaded wallet only a free item is affordable.
    bool canAfford(const Domain::ShopItem& item) const;

    // Fetches the viewer once, then the wallet and the items together. A failed reload keeps the shop shown.
    Support::Task<void> load();
    // An owned frame or name colour is put on or taken off; anything else asks for confirmation, or says how
    // many coins are missing.
    Support::Task<void> tapped(Domain::ShopItem item);
    // Puts the item on in its slot; none takes off what is worn there.
    Support::Task<void> wear(std::optional<Domain::ShopItem> item, Domain::ShopItem::Kind kind);
    Support::Task<void> buy(Domain::ShopItem item);
    void celebrated();

    Q_INVOKABLE void startLoad();
    // An item of the loaded shop, by id.
    Q_INVOKABLE void tap(const QString& itemId);
    Q_INVOKABLE void buyConfirmed();
    Q_INVOKABLE void cancelConfirming() { setConfirming(std::nullopt); }
    Q_INVOKABLE void takeOff(const QString& kind);
    Q_INVOKABLE void finishCelebration() { celebrated(); }
    Q_INVOKABLE void dismissMessage() { setMessage(std::nullopt); }
    Q_INVOKABLE QVariantList itemsOf(const QString& kind) const;
    Q_INVOKABLE QVariant previewOf(const QString& itemId) const;

    QString stateKindName() const { return loadKindName(m_state.kind()); }
    QVariant balanceForView() const;
    QStringList sectionNames() const;
    QVariant confirmingForView() const;
    QVariant justBoughtForView() const;
    QVariant messageForView() const;
    void setMessageForView(const QVariant& message);
    QVariant viewerIdForView() const;

Q_SIGNALS:
    void stateChanged();
    void confirmingChanged();
    void justBoughtChanged();
    void isWorkingChanged();
    void messageChanged();
    void viewerChanged();

private:
    void setState(LoadState<Shop> state);
    void setIsWorking(bool working);
    // Replaces the wallet of a loaded shop; dropped when nothing is loaded.
    void applyWallet(const Domain::CoinWallet& wallet);
    std::optional<Domain::ShopItem> item(const QString& id) const;
    QVariantMap itemForView(const Domain::ShopItem& item) const;

    std::shared_ptr<Domain::CoinUseCases> m_coins;
    LoadViewer m_loadViewer;
    std::shared_ptr<Support::Clock> m_clock;

    LoadState<Shop> m_state = LoadState<Shop>::loading();
    std::optional<Domain::ShopItem> m_confirming;
    std::optional<Domain::ShopItem> m_justBought;
    bool m_isWorking = false;
    std::optional<QString> m_message;
    std::optional<Domain::Account> m_viewer;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Presentation
