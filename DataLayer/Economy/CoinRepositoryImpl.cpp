/*
 * Carries out the coin economy's calls on the server through the CoinWebService requests. The
 * paying calls, and the wallet read, send one request through sendForWallet or
 * sendForPrankOutcome, which decode the enveloped answer and send any failure through
 * rethrowAsCoinError. The shop and the prank offers both start from CoinWebService::shopItems.
 * Playing, undoing and ending a prank differ only in the PrankAction given to CoinWeb::prank.
 */
#include "DataLayer/Economy/CoinRepositoryImpl.h"

#include "DataLayer/Api/Envelope.h"
#include "DataLayer/Economy/CoinWebService.h"
#include "Domain/App/DecimalInteger.h"
#include "Domain/Economy/CoinError.h"

#include <QHash>

namespace DataLayer {

namespace CoinWeb = CoinWebService;

namespace {

// The server's refusal of a paying operation, by its exact words; every other failure unchanged.
[[noreturn]] void rethrowAsCoinError(std::exception_ptr failure)
{
    try {
        // The stored exception is rethrown so its type can be tested; anything other than APIError
        // is not caught here and leaves unchanged.
        std::rethrow_exception(failure);
    } catch (const APIError& error) {
        // Network and decoding APIErrors are rethrown as they are; only the server's own refusals
        // are translated.
        if (error.kind() != APIError::Kind::server)
            throw;
        const std::optional<QString> message = error.serverMessage();
        // A refusal without a message becomes a plain refusal.
        if (!message)
            throw Domain::CoinError::refused();
        if (*message == u"Not enough coins")
            throw Domain::CoinError::notEnoughCoins();
        if (*message == u"Already yours")
            throw Domain::CoinError::alreadyOwned();
        if (*message == u"Already pranked")
            throw Domain::CoinError::alreadyPranked();
        if (*message == u"Not pranked")
            throw Domain::CoinError::notPranked();
        if (*message == u"Once a day")
            throw Domain::CoinError::onceADay();
        if (*message == u"Can't be undone")
            throw Domain::CoinError::cantUndo();
        // Any other message becomes a plain refusal that keeps the server's text.
        throw Domain::CoinError::refused(*message);
    }
}

Support::Task<Domain::CoinWallet> sendForWallet(std::shared_ptr<MemeAPI> api, APIRequest request)
{
    // The failure is caught as an exception_ptr and handled after the try block; because
    // rethrowAsCoinError never returns, the coroutine can end only with a value or an exception.
    std::exception_ptr failure;
    try {
        const QByteArray answer = co_await api->send(request);
        co_return mapWallet(decodeEnvelope<CoinWalletDTO>(answer));
    } catch (...) {
        failure = std::current_exception();
    }
    rethrowAsCoinError(failure);
}

Support::Task<Domain::PrankOutcome> sendForPrankOutcome(std::shared_ptr<MemeAPI> api, APIRequest request)
{
    std::exception_ptr failure;
    try {
        const QByteArray answer = co_await api->send(request);
        const PrankOutcomeDTO dto = decodeEnvelope<PrankOutcomeDTO>(answer);
        // A missing pending flag counts as not pending.
        co_return Domain::PrankOutcome{mapWallet(dto.wallet), mapAccount(dto.target), dto.pending.value_or(false)};
    } catch (...) {
        failure = std::current_exception();
    }
    rethrowAsCoinError(failure);
}

double prankSeconds(const std::optional<QString>& value)
{
    // The shop's value holds the duration in seconds: "90" gives 90, while an absent, empty or
    // non-decimal value (one decimalInteger reads no number from) gives the default of 3600.
    if (!value || value->isEmpty())
        return CoinRepositoryImpl::defaultPrankSeconds;
    const std::optional<qint64> seconds = Domain::decimalInteger(*value);
    return seconds ? double(*seconds) : CoinRepositoryImpl::defaultPrankSeconds;
}

} // namespace

CoinRepositoryImpl::CoinRepositoryImpl(std::shared_ptr<MemeAPI> api) : m_api(std::move(api)) {}

Support::Task<Domain::CoinWallet> CoinRepositoryImpl::wallet()
{
    // Even the plain wallet read goes through the refusal translation.
    return sendForWallet(m_api, CoinWeb::wallet());
}

Support::Task<QList<Domain::ShopItem>> CoinRepositoryImpl::shop()
{
    const auto api = m_api;
    const QList<ShopItemDTO> items = co_await CoinWeb::shopItems(api);
    QList<Domain::ShopItem> shop;
    for (const ShopItemDTO& item : items) {
        const std::optional<Domain::ShopItem::Kind> kind = Domain::shopItemKind(item.kind);
        // Items of a kind the domain does not know, or with a negative price, are left out; a
        // missing title falls back to the id.
        if (!kind || item.price.value < 0)
            continue;
        shop.append(Domain::ShopItem{item.id, *kind, item.title.value_or(item.id), item.price.value, item.value});
    }
    co_return shop;
}

Support::Task<Domain::CoinWallet> CoinRepositoryImpl::buy(QString itemId)
{
    return sendForWallet(m_api, CoinWeb::buy(itemId));
}

Support::Task<Domain::CoinWallet> CoinRepositoryImpl::wear(Domain::ShopItem::Kind kind, std::optional<QString> itemId)
{
    return sendForWallet(m_api, CoinWeb::wear(kind, itemId));
}

Support::Task<Domain::CoinWallet> CoinRepositoryImpl::boost(QString memeId)
{
    return sendForWallet(m_api, CoinWeb::boost(memeId));
}

Support::Task<QList<Domain::Prank::Offer>> CoinRepositoryImpl::prankOffers()
{
    const auto api = m_api;
    const QList<ShopItemDTO> items = co_await CoinWeb::shopItems(api);
    QHash<QString, qint64> undoPrices;
    for (const ShopItemDTO& item : items) {
        // Undo prices are keyed by their own item id; for a duplicated id the first price seen is
        // kept.
        if (item.kind == u"prank_undo" && !undoPrices.contains(item.id))
            undoPrices.insert(item.id, item.price.value);
    }
    QList<Domain::Prank::Offer> offers;
    for (const ShopItemDTO& item : items) {
        if (item.kind != u"prank")
            continue;
        // A prank "confetti" pairs with the undo item "confetti_undo"; without such an item the
        // offer has no undo price.
        const QString undoId = item.id + QStringLiteral("_undo");
        const std::optional<qint64> undoPrice =
            undoPrices.contains(undoId) ? std::optional<qint64>(undoPrices.value(undoId)) : std::nullopt;
        offers.append(Domain::Prank::Offer{item.id, item.title.value_or(item.id), item.price.value,
                                           prankSeconds(item.value), undoPrice});
    }
    co_return offers;
}

Support::Task<Domain::PrankOutcome> CoinRepositoryImpl::prank(QString offerId, QString targetId)
{
    return sendForPrankOutcome(m_api, CoinWeb::prank(CoinWeb::PrankAction::play, offerId, targetId));
}

Support::Task<Domain::PrankOutcome> CoinRepositoryImpl::undoPrank(QString targetId)
{
    // Undoing names only the target; no prank kind is sent.
    return sendForPrankOutcome(m_api, CoinWeb::prank(CoinWeb::PrankAction::undo, std::nullopt, targetId));
}

Support::Task<bool> CoinRepositoryImpl::landPrank()
{
    const auto api = m_api;
    const QByteArray answer = co_await api->send(CoinWeb::landPrank());
    // Landing passes every failure through unchanged and returns only the landed flag.
    co_return decodeEnvelope<PrankLandingDTO>(answer).landed;
}

Support::Task<Domain::PrankOutcome> CoinRepositoryImpl::endPrank(QString targetId)
{
    // Ending uses PrankAction::end, which goes to the "free" endpoint.
    return sendForPrankOutcome(m_api, CoinWeb::prank(CoinWeb::PrankAction::end, std::nullopt, targetId));
}

} // namespace DataLayer
