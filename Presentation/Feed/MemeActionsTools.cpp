// The owner, staff and sharing tools of the meme action centre.
#include "Presentation/Feed/MemeActions.h"

#include "Domain/Economy/CoinError.h"
#include "Domain/Feed/MemeActionError.h"
#include "Support/Localization.h"

namespace Presentation {

using Domain::FeedMeme;
using Support::Localization::text;

namespace {

// The server's own refusal text, when the failure carries one.
std::optional<QString> memeToolServerReason(const std::exception_ptr& failure)
{
    // Rethrowing is the way to inspect an exception_ptr's type. Anything that is not a
    // Support::Error yields no reason, and callers fall back to their own text.
    try {
        std::rethrow_exception(failure);
    } catch (const Support::Error& error) {
        return error.serverReason();
    } catch (...) {
        return std::nullopt;
    }
}

QString memeBoostFailureText(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const Domain::CoinError& error) {
        // Only these three cases get their own wording. Refusals are matched by the server's exact
        // text, so any other reason or error type falls to the generic message.
        if (error.kind() == Domain::CoinError::Kind::notEnoughCoins)
            return text("Not enough Dadarudo for a boost yet. Earn them with achievements, posting every day and "
                        "laughs.");
        if (error.kind() == Domain::CoinError::Kind::refused && error.reason() == u"Already boosted")
            return text("This one's already boosted. It stays at the top of New for the hour.");
        if (error.kind() == Domain::CoinError::Kind::refused && error.reason() == u"Boosts are full")
            return text("Three memes are boosted right now. Try again in a little while, your coins are safe.");
    } catch (...) {
    }
    return text("That didn't go through. Your coins are safe, try again.");
}

} // namespace

// The shared path for tool operations whose server call answers with the changed meme.
Support::Task<bool> MemeActions::changeOnServer(FeedMeme meme, MemeChange change, const char* failureKey)
{
    // Cleared first, so a caller can read `m_failure` after the await as the outcome, unless
    // another operation set it meanwhile.
    setFailure(std::nullopt);
    const FeedMeme current = currentCopy(meme);
    const auto alive = m_alive;
    std::optional<FeedMeme> answer;
    std::exception_ptr failure;
    // Every error, cancellation included, is captured, so the alive check comes before anything
    // else.
    try {
        answer = co_await change(current);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!*alive)
        co_return false;
    if (answer) {
        m_edits->update(*answer);
        co_return true;
    }
    // A cancellation stays silent. Any other failure shows the caller's key through `text`.
    if (!Support::isCancellation(failure))
        setFailure(text(failureKey));
    co_return false;
}

Support::Task<void> MemeActions::deleteMeme(FeedMeme meme)
{
    // The confirmation closes before the request waits.
    setPendingDelete(std::nullopt);
    const auto alive = m_alive;
    std::exception_ptr failure;
    try {
        co_await m_memes->deleteMeme(meme);
    } catch (...) {
        failure = std::current_exception();
    }
    // A cancelled delete, or one that finishes after this object is gone, reports nothing.
    if (!*alive || Support::isCancellation(failure))
        co_return;
    if (failure) {
        setFailure(text("Couldn't delete it. Try again."));
        co_return;
    }
    // Removed from the overlay only after the server confirms, unlike `report`, which hides first.
    m_edits->remove(meme.id);
    setToast(text("🗑️ Deleted"));
    m_sounds->play(SoundCue::trash);
}

Support::Task<void> MemeActions::setPrivate(bool isPrivate, FeedMeme meme)
{
    auto memes = m_memes;
    const auto alive = m_alive;
    // Captures the use cases and the flag by value. `changeOnServer` passes in the current copy of
    // the meme.
    const MemeChange change = [memes, isPrivate](FeedMeme current) {
        return memes->setPrivate(isPrivate, std::move(current));
    };
    co_await changeOnServer(meme, change, "Couldn't change who sees it.");
    // A failure set meanwhile, by this or another operation, holds the toast back.
    if (*alive && !m_failure)
        setToast(isPrivate ? text("🔒 Only you can see it now") : text("🌍 Everyone can see it now"));
}

Support::Task<void> MemeActions::setCommentsDisabled(bool disabled, FeedMeme meme)
{
    auto memes = m_memes;
    const auto alive = m_alive;
    const MemeChange change = [memes, disabled](FeedMeme current) {
        return memes->setCommentsDisabled(disabled, std::move(current));
    };
    co_await changeOnServer(meme, change, "Couldn't change comments.");
    // The same rule as in `setPrivate`: any failure held after the await suppresses the toast.
    if (*alive && !m_failure)
        setToast(disabled ? text("💬 Comments are off") : text("💬 Comments are on"));
}

Support::Task<bool> MemeActions::addTags(QList<QString> tags, FeedMeme meme)
{
    auto memes = m_memes;
    const auto alive = m_alive;
    const MemeChange change = [memes, tags](FeedMeme current) { return memes->addTags(tags, std::move(current)); };
    co_await changeOnServer(meme, change, "Couldn't add those tags.");
    // Returns true only while the object exists and no failure is set. A failure set by another
    // operation during the wait also gives false.
    co_return *alive && !m_failure;
}

Support::Task<void> MemeActions::unmarkRepost(FeedMeme meme)
{
    // No toast follows; the overlay update is the only visible result.
    setPendingUnmark(std::nullopt);
    auto memes = m_memes;
    const MemeChange change = [memes](FeedMeme current) { return memes->unmarkRepost(std::move(current)); };
    co_await changeOnServer(meme, change, "Couldn't unmark it.");
}

Support::Task<void> MemeActions::feature(FeedMeme meme)
{
    const auto alive = m_alive;
    std::exception_ptr failure;
    try {
        // This call gives back no meme, so the overlay is not updated.
        co_await m_memes->feature(meme);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!*alive || Support::isCancellation(failure))
        co_return;
    if (!failure) {
        // The meme's featured flag shows when it is next loaded.
        setToast(text("⭐️ Added to Featured"));
        co_return;
    }
    // The server's own wording is shown before the local text when the error carries it.
    setFailure(memeToolServerReason(failure).value_or(text("Couldn't feature it.")));
}

Support::Task<void> MemeActions::markRepost(FeedMeme meme, QString originalLink)
{
    setPendingRepost(std::nullopt);
    const FeedMeme current = currentCopy(meme);
    const auto alive = m_alive;
    std::optional<FeedMeme> answer;
    std::exception_ptr failure;
    try {
        answer = co_await m_memes->markRepost(current, originalLink);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!*alive || Support::isCancellation(failure))
        co_return;
    if (answer) {
        m_edits->update(*answer);
        setToast(text("Marked as a repost"));
        co_return;
    }
    // An invalid link gets its own text. Every other error falls to the server's reason or the
    // generic text.
    try {
        std::rethrow_exception(failure);
    } catch (const Domain::MemeActionError& error) {
        if (error.kind() == Domain::MemeActionError::Kind::invalidLink) {
            setFailure(text("That doesn't look like a link to the original."));
            co_return;
        }
    } catch (...) {
    }
    setFailure(memeToolServerReason(failure).value_or(text("Couldn't mark it as a repost.")));
}

std::shared_ptr<NewChatViewModel> MemeActions::makePeoplePicker() const
{
    if (!m_inbox || !m_peoplePickers)
        return nullptr;
    // The factory gets the inbox use cases and the search function, and it decides what picker to
    // build.
    return m_peoplePickers->makePeoplePicker(m_inbox, m_searchPeople);
}

Support::Task<void> MemeActions::send(FeedMeme meme, QList<Domain::Account> accounts)
{
    // Without sharing use cases or recipients there is nothing to do, and no toast or failure is
    // shown.
    if (!m_chatSharing || accounts.isEmpty())
        co_return;
    const auto alive = m_alive;
    std::optional<qint64> sent;
    std::exception_ptr failure;
    try {
        sent = co_await m_chatSharing->send(meme, accounts);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!*alive || Support::isCancellation(failure))
        co_return;
    if (!sent) {
        setFailure(memeToolServerReason(failure).value_or(text("Couldn't send it. Try again.")));
        co_return;
    }
    // The answer is the number of people reached: 1 gives "Sent 💌", and 3 gives "Sent to 3 people
    // 💌".
    setToast(*sent == 1 ? text("Sent 💌") : text("Sent to %1 people 💌", QString::number(*sent)));
    m_sounds->play(SoundCue::sent);
}

Support::Task<void> MemeActions::saveToPhotos(FeedMeme meme)
{
    if (!m_saving)
        co_return;
    const auto alive = m_alive;
    std::exception_ptr failure;
    try {
        co_await m_saving->saveToPhotos(meme);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!*alive || Support::isCancellation(failure))
        co_return;
    if (failure) {
        setFailure(text("Couldn't save it to Photos. Check Daduzed may add to your photos in Settings."));
        co_return;
    }
    setToast(text("Saved to Photos 📸"));
    m_sounds->play(SoundCue::saved);
    // A save counts as a review moment; the policy's answer decides whether the prompt is
    // requested.
    if (m_reviews)
        recordForReview(m_reviews->recordMoment(Domain::ReviewMoment::savedMeme));
}

bool MemeActions::owns(const FeedMeme& meme) const
{
    return m_viewer.owns(meme);
}

bool MemeActions::canBoost(const FeedMeme& meme) const
{
    // A price is only ever set after a load that found the shop on. Boosting also needs ownership
    // and a meme that is not private.
    return m_boostPrice && owns(meme) && !meme.isPrivate;
}

Support::Task<void> MemeActions::boost(FeedMeme meme)
{
    // The shop is asked again here, since it may have been switched off after the price was
    // loaded.
    if (!m_shopIsOn() || !m_coins)
        co_return;
    const auto alive = m_alive;
    std::exception_ptr failure;
    try {
        // Only the id is sent, and the overlay is not updated afterwards.
        co_await m_coins->boost(meme.id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!*alive || Support::isCancellation(failure))
        co_return;
    if (failure) {
        setFailure(memeBoostFailureText(failure));
        co_return;
    }
    m_sounds->play(SoundCue::coins);
    setToast(text("Boosted 🚀 It's at the top of New for an hour."));
}

} // namespace Presentation
