/*
 * Carries out what the user does to a meme and keeps the action centre's screen state. Each setter
 * passes its value to Observation::assign together with its own change signal. Every coroutine
 * copies the shared `m_alive` flag before its first await and leaves members alone after resuming
 * once the destructor has set the flag false, so a task may outlive the object. Changed memes go
 * to the shared `m_edits` overlay and are read back through `currentCopy`. Impressions are waited
 * for by detached tasks, one per meme id in `m_viewing`, which `disappeared` cancels.
 */
#include "Presentation/Feed/MemeActions.h"

#include "Presentation/Common/OptionalText.h"
#include "Support/Async/Spawn.h"
#include "Support/Localization.h"
#include "Support/Observation.h"

namespace Presentation {

using Domain::FeedMeme;
using Domain::VoteChoice;
using Support::Localization::text;
using Support::Observation::assign;

namespace {

// Holds the use cases and the meme, not the action centre: an impression still waiting when the centre goes
// is recorded all the same.
Support::Task<void> recordImpressionAfter(std::shared_ptr<Domain::FeedUseCases> feed,
                                          std::shared_ptr<Support::Sleeper> sleeper, Support::Duration delay,
                                          FeedMeme meme, Support::CancelToken cancel)
{
    // A cancelled wait ends the task quietly; that is what happens when a meme leaves the screen
    // before the delay has passed.
    try {
        co_await sleeper->sleep(delay, cancel);
    } catch (const Support::CancellationError&) {
        co_return;
    }
    // Checked again after the wait, so a sleep that ends just as the token is cancelled still
    // records nothing.
    if (cancel.isCancelled())
        co_return;
    // The meme was taken by value, so the task works on its own copy whatever the caller does with
    // the original.
    co_await feed->seen(std::move(meme));
}

} // namespace

MemeActions::MemeActions(std::shared_ptr<Domain::FeedUseCases> feed, std::shared_ptr<Domain::MemeUseCases> memes,
                         std::shared_ptr<MemeEdits> edits, std::shared_ptr<Domain::ReviewPromptPolicy> reviews,
                         std::shared_ptr<Domain::MemeSavingUseCases> saving,
                         std::shared_ptr<Domain::MemeChatSharingUseCases> chatSharing,
                         std::shared_ptr<Domain::InboxUseCases> inbox, std::shared_ptr<SoundPlaying> sounds,
                         SearchPeople searchPeople, std::shared_ptr<Domain::CoinUseCases> coins, ShopIsOn shopIsOn,
                         Support::Duration impressionDelay, std::shared_ptr<Support::Sleeper> sleeper,
                         std::shared_ptr<const PeoplePickerFactory> peoplePickers, QObject* parent)
    : QObject(parent), m_feed(std::move(feed)), m_memes(std::move(memes)), m_edits(std::move(edits)),
      m_reviews(std::move(reviews)), m_saving(std::move(saving)), m_chatSharing(std::move(chatSharing)),
      m_inbox(std::move(inbox)), m_sounds(std::move(sounds)), m_searchPeople(std::move(searchPeople)),
      m_coins(std::move(coins)), m_shopIsOn(std::move(shopIsOn)), m_impressionDelay(impressionDelay),
      m_sleeper(std::move(sleeper)), m_peoplePickers(std::move(peoplePickers))
{
}

MemeActions::~MemeActions()
{
    // Impression waits are left running on purpose (see recordImpressionAfter).
    *m_alive = false;
}

// MARK: - State

void MemeActions::setToast(const std::optional<QString>& toast)
{
    assign(this, m_toast, toast, &MemeActions::toastChanged);
}

void MemeActions::setFailure(const std::optional<QString>& failure)
{
    assign(this, m_failure, failure, &MemeActions::failureChanged);
}

void MemeActions::setEditorStart(const std::optional<Domain::CreationStart>& start)
{
    assign(this, m_editorStart, start, &MemeActions::editorStartChanged);
}

void MemeActions::setPendingDelete(const std::optional<FeedMeme>& meme)
{
    assign(this, m_pendingDelete, meme, &MemeActions::pendingDeleteChanged);
}

void MemeActions::setPendingRepost(const std::optional<FeedMeme>& meme)
{
    assign(this, m_pendingRepost, meme, &MemeActions::pendingRepostChanged);
}

void MemeActions::setPendingReport(const std::optional<FeedMeme>& meme)
{
    assign(this, m_pendingReport, meme, &MemeActions::pendingReportChanged);
}

void MemeActions::setPendingModeration(const std::optional<ModerationRequest>& request)
{
    assign(this, m_pendingModeration, request, &MemeActions::pendingModerationChanged);
}

void MemeActions::setPendingUnmark(const std::optional<FeedMeme>& meme)
{
    assign(this, m_pendingUnmark, meme, &MemeActions::pendingUnmarkChanged);
}

void MemeActions::setPendingChatShare(const std::optional<FeedMeme>& meme)
{
    assign(this, m_pendingChatShare, meme, &MemeActions::pendingChatShareChanged);
}

void MemeActions::setAsksForReview(bool value)
{
    assign(this, m_asksForReview, value, &MemeActions::asksForReviewChanged);
}

// Actions start from the overlay's copy, so they see what the user last saw, such as a vote given
// a moment ago, and not the stale list item.
FeedMeme MemeActions::currentCopy(const FeedMeme& meme) const
{
    return m_edits->current(meme).value_or(meme);
}

// Only a true answer raises the request. A false one leaves an earlier request in place for the
// view to clear.
void MemeActions::recordForReview(bool shouldAsk)
{
    if (shouldAsk)
        setAsksForReview(true);
}

// MARK: - Viewer and impressions

Support::Task<void> MemeActions::loadViewer()
{
    // Held by value, so the flag can still be read after the await even if the destructor has run
    // meanwhile.
    const auto alive = m_alive;
    const Domain::MemeViewer viewer = co_await m_memes->viewer();
    if (!*alive)
        co_return;
    assign(this, m_viewer, viewer, &MemeActions::viewerChanged);
    // The price is asked for only while the shop is on, coin use cases exist and no price is held
    // yet; once a price is known, later loads skip the request.
    if (!m_shopIsOn() || !m_coins || m_boostPrice)
        co_return;
    const std::optional<qint64> price = co_await m_coins->boostPrice();
    // Another load may have found it meanwhile; once known, the price stays.
    if (!*alive || m_boostPrice)
        co_return;
    // An empty answer is stored too and leaves the price unknown, so the next load asks again.
    assign(this, m_boostPrice, price, &MemeActions::boostPriceChanged);
}

// Keyed by meme id, so a second appearance before the meme disappears starts no second wait.
void MemeActions::appeared(const FeedMeme& meme)
{
    if (m_viewing.contains(meme.id))
        return;
    // The source stays in `m_viewing` so that `disappeared` can cancel it. The task gets only its
    // token, along with copies of the use cases and the meme.
    Support::CancelSource wait;
    m_viewing.insert(meme.id, wait);
    Support::spawn(recordImpressionAfter(m_feed, m_sleeper, m_impressionDelay, meme, wait.token()));
}

void MemeActions::disappeared(const FeedMeme& meme)
{
    // Entries are removed only here and not when the impression is recorded. A meme therefore
    // stays listed until it leaves, and a later appearance records it again.
    const auto wait = m_viewing.constFind(meme.id);
    if (wait == m_viewing.cend())
        return;
    // Copied out before erasing, because the iterator is no longer valid afterwards.
    Support::CancelSource source = *wait;
    m_viewing.erase(wait);
    source.cancel();
}

// MARK: - Everyone's actions

Support::Task<void> MemeActions::vote(VoteChoice choice, FeedMeme meme)
{
    // Compared with the overlay's `yourVote`. For example, tapping up on a meme whose copy already
    // shows up plays no sound, and the server gets up with that copy.
    const FeedMeme current = currentCopy(meme);
    // Repeating the meme's own vote takes it back, silently.
    if (current.yourVote != choice)
        m_sounds->play(choice == VoteChoice::up ? SoundCue::laugh : SoundCue::nope);
    const auto alive = m_alive;
    // Only the server's answer reaches the overlay. An error propagates to the caller and leaves
    // the overlay as it was.
    const FeedMeme answer = co_await m_feed->vote(choice, current);
    if (!*alive)
        co_return;
    m_edits->update(answer);
    // Only a resulting up vote counts as a laugh for the review policy. Taking a vote back, or
    // having no policy, records nothing.
    if (answer.yourVote == VoteChoice::up && m_reviews)
        recordForReview(m_reviews->recordLaugh());
}

Support::Task<void> MemeActions::toggleBookmark(FeedMeme meme)
{
    const FeedMeme current = currentCopy(meme);
    // The flag is flipped before the request, so every list shows the new state at once.
    FeedMeme optimistic = current;
    optimistic.isBookmarked = !current.isBookmarked;
    m_edits->update(optimistic);
    // The sound plays only when adding a favourite, judged by the state before the flip.
    if (!current.isBookmarked)
        m_sounds->play(SoundCue::favourite);
    const auto alive = m_alive;
    std::optional<FeedMeme> answer;
    bool cancelled = false;
    // There are three outcomes: an answer, a cancellation, or any other error. The last two both
    // leave `answer` empty.
    try {
        answer = co_await m_feed->toggleBookmark(current);
    } catch (const Support::CancellationError&) {
        cancelled = true;
    } catch (...) {
        // Undone below; the error itself is not shown.
    }
    if (!*alive)
        co_return;
    if (answer) {
        m_edits->update(*answer);
        co_return;
    }
    // Not known to have reached the server: the change is undone, and only a refusal is worded.
    m_edits->update(current);
    if (!cancelled)
        setFailure(text("Couldn't save that favourite. Try again."));
}

Support::Task<void> MemeActions::report(FeedMeme meme, Domain::ReportReason reason, std::optional<QString> note)
{
    // The confirmation closes before the request waits.
    setPendingReport(std::nullopt);
    m_edits->remove(meme.id);
    const auto alive = m_alive;
    try {
        co_await m_feed->report(meme, reason, note);
    } catch (...) {
        // The meme stays hidden and the thanks stand either way.
    }
    // Without this check, a destroyed action centre would be touched after the await.
    if (*alive)
        setToast(text("Reported. Thanks for keeping it fun 🙏"));
}

Support::Task<void> MemeActions::removed(FeedMeme meme)
{
    // No alive check is needed here: nothing after the await touches the object. Errors from
    // `forget` propagate to the caller.
    m_edits->remove(meme.id);
    co_await m_feed->forget(meme);
}

Support::Task<void> MemeActions::makeOneLikeThis(FeedMeme meme)
{
    const auto alive = m_alive;
    std::optional<Domain::Template> found;
    try {
        // A cancellation returns quietly. Any other error falls through with `found` empty.
        found = co_await m_feed->templateFor(meme);
    } catch (const Support::CancellationError&) {
        co_return;
    } catch (...) {
        // Worded below like a meme without a template.
    }
    if (!*alive)
        co_return;
    if (found)
        setEditorStart(Domain::CreationStart::fromTemplate(*found));
    else
        setFailure(text("Something went wrong. Try again later 🙈"));
}

// MARK: - QML

void MemeActions::startLoadViewer()
{
    // Started without waiting for QML. The view sees the results through the change signals.
    Support::spawn(loadViewer());
}

QVariant MemeActions::viewerAccountIdForView() const
{
    return optionalTextForView(m_viewer.accountId);
}

QVariant MemeActions::toastForView() const
{
    return optionalTextForView(m_toast);
}

void MemeActions::setToastForView(const QVariant& toast)
{
    setToast(optionalTextFromView(toast));
}

QVariant MemeActions::failureForView() const
{
    return optionalTextForView(m_failure);
}

void MemeActions::setFailureForView(const QVariant& failure)
{
    setFailure(optionalTextFromView(failure));
}

QVariant MemeActions::boostPriceForView() const
{
    // An unknown price becomes an invalid QVariant, which QML reads as no price.
    return m_boostPrice ? QVariant(*m_boostPrice) : QVariant();
}

} // namespace Presentation
