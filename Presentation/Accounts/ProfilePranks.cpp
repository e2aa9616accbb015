// The prank members of the profile screen: offers, playing, undoing and ending a prank on the shown account.
#include "Presentation/Accounts/ProfileScreenViewModel.h"

#include "Domain/Economy/CoinError.h"
#include "Presentation/Common/OptionalText.h"
#include "Support/Async/Spawn.h"
#include "Support/Localization.h"
#include "Support/Observation.h"

#include <QVariantMap>
#include <chrono>
#include <cmath>

namespace Presentation {

using Domain::CoinError;
using Domain::Prank;
using Domain::Profile;
using Support::Localization::text;

namespace {

// The one short text of a failed prank action.
QString prankMessage(const std::exception_ptr& failure)
{
    // Rethrowing the stored failure lets each catch test its type. Failures that are not a
    // CoinError get the general text.
    try {
        std::rethrow_exception(failure);
    } catch (const CoinError& error) {
        switch (error.kind()) {
        case CoinError::Kind::refused:
            // A refusal shows its own reason, except the bare word "Error", which falls through to
            // the general text.
            if (error.reason() && *error.reason() != u"Error")
                return *error.reason();
            break;
        case CoinError::Kind::notEnoughCoins:
            return text("Not enough Dadarudo for that");
        case CoinError::Kind::alreadyPranked:
            return text("Someone got them first 😈 Try later");
        case CoinError::Kind::notPranked:
            return text("It's already worn off");
        case CoinError::Kind::onceADay:
            return text("You pranked them today already. Tomorrow! 😈");
        case CoinError::Kind::cantUndo:
            return text("That one just wears off");
        // Falls through to the general text.
        case CoinError::Kind::alreadyOwned:
            break;
        }
    } catch (...) {
    }
    return text("That didn't work. Try again.");
}

QString prankMomentKindName(ProfileScreenViewModel::PrankMoment::Kind kind)
{
    switch (kind) {
    case ProfileScreenViewModel::PrankMoment::Kind::started:
        return QStringLiteral("started");
    case ProfileScreenViewModel::PrankMoment::Kind::queued:
        return QStringLiteral("queued");
    case ProfileScreenViewModel::PrankMoment::Kind::ended:
        return QStringLiteral("ended");
    }
    return {};
}

} // namespace

Support::Task<void> ProfileScreenViewModel::loadPrankOffers()
{
    if (!pranksOn())
        co_return;
    const auto alive = m_alive;
    // startPrank and runPrank use Prank::defaultOffers while none are loaded, but
    // prankOffersForView lists only the loaded offers.
    const QList<Prank::Offer> offers = co_await m_coins->prankOffers();
    // An answer that arrives after the view model is gone is dropped through the shared alive
    // flag.
    if (*alive)
        Support::Observation::assign(this, m_prankOffers, offers, &ProfileScreenViewModel::prankOffersChanged);
}

Support::Task<void> ProfileScreenViewModel::prank(Prank::Offer offer)
{
    co_await runPrank(PrankAction::play, offer);
}

Support::Task<void> ProfileScreenViewModel::undoPrank()
{
    co_await runPrank(PrankAction::undo, std::nullopt);
}

Support::Task<void> ProfileScreenViewModel::endPrank()
{
    co_await runPrank(PrankAction::end, std::nullopt);
}

Support::Task<Domain::PrankOutcome> ProfileScreenViewModel::prankRequest(PrankAction action,
                                                                        std::optional<Prank::Offer> offer,
                                                                        Domain::Account target,
                                                                        QList<Prank::Offer> offers)
{
    // Held in a local so that the calls after an await use the service captured at the start.
    const auto coins = m_coins;
    switch (action) {
    case PrankAction::play: {
        // A play first asks who the current user is and passes that as the pranker. `offer` must
        // be set for a play, and prank() always sets it.
        const std::optional<Domain::Account> by = co_await m_profiles->me();
        co_return co_await coins->prank(*offer, target, by, std::nullopt);
    }
    case PrankAction::undo:
        co_return co_await coins->undoPrank(target, offers, std::nullopt);
    case PrankAction::end:
        // End leaves the switch and is sent by the call below it.
        break;
    }
    co_return co_await coins->endPrank(target);
}

Support::Task<void> ProfileScreenViewModel::runPrank(PrankAction action, std::optional<Prank::Offer> offer)
{
    const auto shownNow = profile();
    if (!m_coins || !shownNow)
        co_return;
    Profile shown = *shownNow;
    // The prank that is live before the action later decides whether the moment is an ending.
    const std::optional<Prank> before = livePrank(shown.account);
    // Undo needs the offers, so the default offers are used when none were loaded.
    const QList<Prank::Offer> offers = m_prankOffers.isEmpty() ? Prank::defaultOffers() : m_prankOffers;
    const std::optional<QString> kind = offer ? std::optional<QString>(offer->id) : std::nullopt;
    // Pins the account shown now. A change of account changes the epoch, and the outcome is then
    // dropped below.
    const quint64 epoch = m_accountEpoch;
    const auto alive = m_alive;

    std::optional<Domain::PrankOutcome> outcome;
    std::exception_ptr failure;
    try {
        outcome = co_await prankRequest(action, offer, shown.account, offers);
    } catch (...) {
        failure = std::current_exception();
    }
    // A cancellation ends without showing any failure message.
    if (!*alive || Support::isCancellation(failure))
        co_return;
    // With no outcome the request threw, and its short text goes to the shared actions as the
    // failure.
    if (!outcome) {
        m_actions->setFailure(prankMessage(failure));
        co_return;
    }
    // The outcome is about the account shown when the action began; another account's screen ignores it.
    if (epoch != m_accountEpoch)
        co_return;
    // The outcome's target replaces the shown account and carries its new prank state.
    shown.account = outcome->target;
    setState(LoadState<Profile>::ready(shown));

    std::optional<PrankMoment> moment;
    // A pending play records its offer id as queued. Undo and end have no kind, so they skip this
    // branch. A prank live afterwards makes "started", and one that was live before but is gone
    // now makes "ended".
    if (outcome->pending && kind) {
        Support::Observation::assign(this, m_queuedPrank, kind, &ProfileScreenViewModel::queuedPrankChanged);
        moment = PrankMoment{PrankMoment::Kind::queued, *kind};
    } else if (const auto live = livePrank(outcome->target)) {
        moment = PrankMoment{PrankMoment::Kind::started, live->kind};
    } else if (before) {
        moment = PrankMoment{PrankMoment::Kind::ended, before->kind};
    }
    // With no moment, as for an action that leaves no prank before or after, the previous moment
    // stays.
    if (moment)
        Support::Observation::assign(this, m_prankMoment, moment, &ProfileScreenViewModel::prankMomentChanged);
}

// MARK: - Expiry

void ProfileScreenViewModel::watchPrankExpiry()
{
    // Any earlier wait is cancelled first, so only the latest profile's expiry can emit.
    m_expiryCancel.cancel();
    m_expiryCancel = Support::CancelSource();
    const auto shown = profile();
    if (!shown || !m_sleeper)
        return;
    const auto live = livePrank(shown->account);
    if (!live)
        return;
    // The seconds until the live prank ends, measured from the injected clock.
    const double seconds = live->until.secondsSince(m_clock->now());
    // An end too far away to wait for is re-read whenever the profile changes.
    if (!std::isfinite(seconds) || seconds > 366.0 * 86400.0)
        return;
    // Converts the fractional seconds to the sleeper's Duration, truncating toward zero.
    const auto wait = std::chrono::duration_cast<Support::Duration>(std::chrono::duration<double>(seconds));
    Support::spawn(wakeAtPrankEnd(wait, m_expiryCancel.token()));
}

Support::Task<void> ProfileScreenViewModel::wakeAtPrankEnd(Support::Duration wait, Support::CancelToken token)
{
    const auto alive = m_alive;
    const auto sleeper = m_sleeper;
    try {
        co_await sleeper->sleep(wait, token);
    } catch (const Support::CancellationError&) {
        co_return;
    }
    // Rechecks the token, so a cancel that lands just as the sleep returns is still honoured. The
    // signal tells bindings to re-read the prank state.
    if (*alive && !token.isCancelled())
        Q_EMIT prankStateChanged();
}

// MARK: - QML

void ProfileScreenViewModel::startLoadPrankOffers()
{
    Support::spawn(loadPrankOffers());
}

void ProfileScreenViewModel::startPrank(const QString& offerId)
{
    // Looks up the offer among the same offers that runPrank uses. An unknown id starts nothing.
    const QList<Prank::Offer>& offers = m_prankOffers.isEmpty() ? Prank::defaultOffers() : m_prankOffers;
    for (const Prank::Offer& offer : offers) {
        if (offer.id == offerId) {
            Support::spawn(prank(offer));
            return;
        }
    }
}

void ProfileScreenViewModel::startUndoPrank()
{
    Support::spawn(undoPrank());
}

void ProfileScreenViewModel::startEndPrank()
{
    Support::spawn(endPrank());
}

QVariantList ProfileScreenViewModel::prankOffersForView() const
{
    QVariantList offers;
    for (const Prank::Offer& offer : m_prankOffers) {
        offers.append(QVariantMap{{QStringLiteral("id"), offer.id},
                                  {QStringLiteral("title"), offer.title},
                                  {QStringLiteral("price"), offer.price},
                                  {QStringLiteral("duration"), offer.duration},
                                  {QStringLiteral("undoPrice"), offer.undoPrice ? QVariant(*offer.undoPrice) : QVariant()}});
    }
    return offers;
}

QVariant ProfileScreenViewModel::prankMomentForView() const
{
    if (!m_prankMoment)
        return {};
    return QVariantMap{{QStringLiteral("kind"), prankMomentKindName(m_prankMoment->kind)},
                       {QStringLiteral("prank"), m_prankMoment->prank},
                       {QStringLiteral("id"), m_prankMoment->id.toString(QUuid::WithoutBraces)}};
}

QVariant ProfileScreenViewModel::queuedPrankForView() const
{
    return optionalTextForView(m_queuedPrank);
}

QVariant ProfileScreenViewModel::undoPriceForView() const
{
    const auto price = undoPrice();
    return price ? QVariant(*price) : QVariant();
}

} // namespace Presentation
