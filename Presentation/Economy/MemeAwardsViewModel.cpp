/*
 * Lets the viewer give a paid award to one meme. `load` reads the award catalogue and the wallet.
 * `give` sends one award, then updates the wallet, the meme's award counts and the edits overlay,
 * and plays the coin sound. `m_giving` holds the id of the award in flight and blocks further
 * gives until it clears. Failures become one of three fixed texts, and a cancellation shows none.
 */
#include "Presentation/Economy/MemeAwardsViewModel.h"

#include "Domain/Economy/CoinError.h"
#include "Presentation/Common/OptionalText.h"
#include "Support/Async/Fallback.h"
#include "Support/Async/Spawn.h"
#include "Support/Localization.h"
#include "Support/Observation.h"
#include "Support/Text/NumberFormatting.h"

#include <QVariantMap>

namespace Presentation {

using Domain::CoinError;
using Domain::MemeAward;
using Support::Localization::text;

namespace {

QString awardFailureText(const std::exception_ptr& failure)
{
    // Rethrows to read the error. Only a lack of coins and that exact refusal reason get their own
    // text; every other error gets the generic one.
    try {
        std::rethrow_exception(failure);
    } catch (const CoinError& error) {
        if (error.kind() == CoinError::Kind::notEnoughCoins)
            return text("Not enough Dadarudo for that one yet. Earn them with achievements, posting every day and "
                        "laughs.");
        // Matched whole and case-sensitively; the server's words are never shown.
        if (error.kind() == CoinError::Kind::refused && error.reason() == QStringLiteral("Already given"))
            return text("You already gave this meme that award. Pick another one!");
    } catch (...) {
    }
    return text("That didn't go through. Your coins are safe, try again.");
}

} // namespace

QVariantMap memeAwardForView(const MemeAward& award)
{
    // Used both for the catalogue rows and for the award just given.
    return QVariantMap{{QStringLiteral("id"), award.id},
                       {QStringLiteral("title"), award.title},
                       {QStringLiteral("emoji"), award.emoji},
                       {QStringLiteral("price"), award.price},
                       {QStringLiteral("priceText"), Support::Text::formattedInteger(award.price)}};
}

MemeAwardsViewModel::MemeAwardsViewModel(Domain::FeedMeme meme, std::shared_ptr<Domain::AwardUseCases> awards,
                                         std::shared_ptr<Domain::CoinUseCases> coins,
                                         std::shared_ptr<MemeEdits> edits, std::optional<QString> viewerId,
                                         std::shared_ptr<SoundPlaying> sounds, QObject* parent)
    : QObject(parent), m_meme(std::move(meme)), m_useCases(std::move(awards)), m_coins(std::move(coins)),
      m_edits(std::move(edits)), m_viewerId(std::move(viewerId)), m_sounds(std::move(sounds))
{
}

MemeAwardsViewModel::~MemeAwardsViewModel()
{
    *m_alive = false;
}

void MemeAwardsViewModel::setFailure(std::optional<QString> failure)
{
    Support::Observation::assign(this, m_failure, std::move(failure), &MemeAwardsViewModel::failureChanged);
}

void MemeAwardsViewModel::setGiving(std::optional<QString> giving)
{
    Support::Observation::assign(this, m_giving, std::move(giving), &MemeAwardsViewModel::givingChanged);
}

void MemeAwardsViewModel::setWallet(std::optional<Domain::CoinWallet> wallet)
{
    Support::Observation::assign(this, m_wallet, std::move(wallet), &MemeAwardsViewModel::walletChanged);
}

bool MemeAwardsViewModel::affords(const MemeAward& award) const
{
    // Without a known wallet every award reads as affordable, unlike the coin shop, where only
    // free items do. Balance 30 and price 30 is affordable.
    return !m_wallet || m_wallet->balance >= award.price;
}

QString MemeAwardsViewModel::creatorName() const
{
    if (m_meme.creator && m_meme.creator->username)
        return *m_meme.creator->username;
    // Used when the meme has no creator or the creator has no username.
    return text("the creator");
}

Support::Task<void> MemeAwardsViewModel::load()
{
    const auto alive = m_alive;
    // Both reads start at once; a failed wallet read counts as no wallet.
    auto catalogue = m_useCases->awards();
    auto wallet = Support::valueOr(m_coins->wallet(), std::optional<Domain::CoinWallet>());
    // The catalogue read has no fallback, so its failure ends `load` here and the wallet is never
    // set.
    const QList<MemeAward> awards = co_await std::move(catalogue);
    if (*alive)
        Support::Observation::assign(this, m_awards, awards, &MemeAwardsViewModel::awardsChanged);
    const std::optional<Domain::CoinWallet> read = co_await std::move(wallet);
    if (*alive)
        setWallet(read);
}

Support::Task<void> MemeAwardsViewModel::give(MemeAward award)
{
    // One award at a time: a give started while another is pending is dropped.
    if (m_giving)
        co_return;
    setGiving(award.id);
    const auto alive = m_alive;
    // Copied before the await so the request uses the meme, viewer and wallet as they were when
    // the award was chosen.
    const Domain::FeedMeme meme = m_meme;
    const std::optional<QString> viewerId = m_viewerId;
    const std::optional<Domain::CoinWallet> wallet = m_wallet;

    std::optional<MemeAward::Outcome> outcome;
    std::exception_ptr failure;
    try {
        outcome = co_await m_useCases->give(award, meme, viewerId, wallet);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!*alive)
        co_return;
    if (!outcome) {
        // A cancelled give clears `giving` silently; any other failure shows its text.
        if (!Support::isCancellation(failure))
            setFailure(awardFailureText(failure));
        setGiving(std::nullopt);
        co_return;
    }

    setWallet(outcome->wallet);
    // The overlay's copy carries the viewer's other local changes (a vote), which the new counts must keep.
    Domain::FeedMeme updated = m_meme;
    if (m_edits) {
        if (const auto current = m_edits->current(m_meme))
            updated = *current;
    }
    // Server counts replace every count when they come back. Otherwise only this award's count
    // goes up locally, so 2 becomes 3 and a missing entry becomes 1.
    if (!outcome->awards.isEmpty())
        updated.awards = outcome->awards;
    else
        updated.awards[award.id] = updated.awards.value(award.id) + 1;
    Support::Observation::assign(this, m_meme, updated, &MemeAwardsViewModel::memeChanged);
    // Writes the updated meme back to the overlay so later reads of it carry the new counts.
    if (m_edits)
        m_edits->update(updated);
    if (m_sounds)
        m_sounds->play(SoundCue::coins);
    Support::Observation::assign(this, m_given, std::optional<MemeAward>(award), &MemeAwardsViewModel::givenChanged);
    // `giving` is cleared last, after `given` is set, so the next give can start only once this
    // one's results are in place.
    setGiving(std::nullopt);
}

// MARK: - QML

void MemeAwardsViewModel::startLoad()
{
    Support::spawn(load());
}

void MemeAwardsViewModel::startGive(const QString& awardId)
{
    // Only ids from the loaded catalogue start a give; others are ignored.
    for (const MemeAward& award : m_awards) {
        if (award.id == awardId) {
            Support::spawn(give(award));
            return;
        }
    }
}

bool MemeAwardsViewModel::affordsAward(const QString& awardId) const
{
    for (const MemeAward& award : m_awards) {
        if (award.id == awardId)
            return affords(award);
    }
    // An id not in the catalogue reads as unaffordable, even when no wallet is known.
    return false;
}

QVariantList MemeAwardsViewModel::awardsForView() const
{
    QVariantList result;
    for (const MemeAward& award : m_awards)
        result.append(memeAwardForView(award));
    return result;
}

QVariant MemeAwardsViewModel::balanceForView() const
{
    return m_wallet ? QVariant(m_wallet->balance) : QVariant();
}

QVariantMap MemeAwardsViewModel::awardCountsForView() const
{
    QVariantMap counts;
    // Counts are keyed by award id.
    for (auto it = m_meme.awards.cbegin(); it != m_meme.awards.cend(); ++it)
        counts.insert(it.key(), it.value());
    return counts;
}

QVariant MemeAwardsViewModel::givingForView() const
{
    return optionalTextForView(m_giving);
}

QVariant MemeAwardsViewModel::givenForView() const
{
    return m_given ? QVariant(memeAwardForView(*m_given)) : QVariant();
}

QVariant MemeAwardsViewModel::failureForView() const
{
    return optionalTextForView(m_failure);
}

void MemeAwardsViewModel::setFailureForView(const QVariant& failure)
{
    setFailure(optionalTextFromView(failure));
}

} // namespace Presentation
