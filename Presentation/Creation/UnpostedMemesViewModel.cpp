/*
 * Backs the drafts screen: load reads the current-format drafts, then the older ones, and sets the
 * load state that the QML properties and the index-based actions read. Deletes reload afterwards.
 * Posting an older draft runs one at a time, marked by the posting id, and a refusal or other
 * error becomes the failure text. Each coroutine copies the shared alive flag and the use cases
 * before it first suspends, and checks the flag after resuming, because the model may be destroyed
 * while it waits.
 */
#include "Presentation/Creation/UnpostedMemesViewModel.h"
#include "Presentation/Common/OptionalText.h"

#include "Domain/Memes/PostingRefusal.h"
#include "Support/Async/Spawn.h"
#include "Support/Errors.h"
#include "Support/Ids.h"
#include "Support/Localization.h"
#include "Support/Observation.h"

namespace Presentation {

using namespace Domain;
using Support::Observation::assign;

UnpostedMemesViewModel::UnpostedMemesViewModel(std::shared_ptr<UnpostedMemesUseCases> unposted, QObject* parent)
    : QObject(parent), m_unposted(std::move(unposted))
{
}

// Running coroutines hold their own copy of the flag, so clearing it here tells them not to touch
// this object when they resume.
UnpostedMemesViewModel::~UnpostedMemesViewModel()
{
    *m_alive = false;
}

void UnpostedMemesViewModel::setState(LoadState<Content> state)
{
    assign(this, m_state, std::move(state), &UnpostedMemesViewModel::stateChanged);
}

void UnpostedMemesViewModel::setPostingId(const std::optional<QString>& id)
{
    assign(this, m_postingId, id, &UnpostedMemesViewModel::postingIdChanged);
}

void UnpostedMemesViewModel::setFailure(const std::optional<QString>& failure)
{
    assign(this, m_failure, failure, &UnpostedMemesViewModel::failureChanged);
}

void UnpostedMemesViewModel::setToast(const std::optional<QString>& toast)
{
    assign(this, m_toast, toast, &UnpostedMemesViewModel::toastChanged);
}

qsizetype UnpostedMemesViewModel::count() const
{
    // Any state but ready counts as zero.
    if (!m_state.isReady())
        return 0;
    return m_state.value()->drafts.size() + m_state.value()->legacy.size();
}

Support::Task<void> UnpostedMemesViewModel::load()
{
    // Each load takes a new number; only the load whose number is still the newest when both lists
    // arrive sets the state.
    const quint64 generation = ++m_loadGeneration;
    const auto alive = m_alive;
    const auto unposted = m_unposted;
    QList<MemeDocument> drafts;
    QList<LegacyDraft> legacy;
    try {
        drafts = co_await unposted->drafts();
        legacy = co_await unposted->legacyDrafts();
    } catch (...) {
        // The lists never fail; should one, the shown list stays.
        co_return;
    }
    // A load started later (after a delete, say) knows better.
    if (!*alive || generation != m_loadGeneration)
        co_return;
    // Two empty lists give the empty state rather than a ready state with no rows.
    if (drafts.isEmpty() && legacy.isEmpty())
        setState(LoadState<Content>::empty());
    else
        setState(LoadState<Content>::ready(Content{drafts, legacy}));
}

std::optional<QUrl> UnpostedMemesViewModel::assetsDirectory(const MemeDocument& draft) const
{
    return m_unposted->assetsDirectory(draft);
}

Support::Task<std::optional<PreparedMedia>> UnpostedMemesViewModel::media(MemeDocument draft)
{
    const auto unposted = m_unposted;
    co_return co_await unposted->media(draft);
}

Support::Task<void> UnpostedMemesViewModel::delete_(MemeDocument draft)
{
    const auto alive = m_alive;
    const auto unposted = m_unposted;
    // Reloads only if the model still exists; the reload's generation check drops it if yet
    // another load began meanwhile.
    co_await unposted->delete_(draft);
    if (*alive)
        co_await load();
}

Support::Task<void> UnpostedMemesViewModel::delete_(LegacyDraft draft)
{
    const auto alive = m_alive;
    const auto unposted = m_unposted;
    co_await unposted->delete_(draft);
    if (*alive)
        co_await load();
}

Support::Task<std::optional<PostedMeme>> UnpostedMemesViewModel::post(LegacyDraft draft)
{
    // A second post while one runs returns nothing at once and leaves the running post's id in
    // place.
    if (m_postingId)
        co_return std::nullopt;
    setPostingId(draft.id);
    const auto alive = m_alive;
    const auto unposted = m_unposted;

    std::optional<PostedMeme> posted;
    std::exception_ptr failure;
    try {
        posted = co_await unposted->post(draft);
    } catch (...) {
        failure = std::current_exception();
    }
    // Once the model is gone, the result is still returned but no state is touched.
    if (!*alive)
        co_return posted;
    if (posted) {
        // The posting id is cleared only after the reload, so the row stays marked as posting
        // until the new list is in.
        co_await load();
        if (*alive)
            setPostingId(std::nullopt);
        co_return posted;
    }
    // A cancelled post is no failure to show.
    if (!Support::isCancellation(failure)) {
        try {
            std::rethrow_exception(failure);
        } catch (const PostingRefusal& refused) {
            setFailure(refused.reason());
        } catch (...) {
            setFailure(Support::Localization::text("Couldn't post that one. Check your connection and try again."));
        }
    }
    // Cleared after a failure and after a cancellation alike, so the next post can start.
    setPostingId(std::nullopt);
    co_return std::nullopt;
}

// MARK: - QML

void UnpostedMemesViewModel::startLoad()
{
    Support::spawn(load());
}

void UnpostedMemesViewModel::deleteDraftAt(int index)
{
    // An index outside the loaded list, or any state but ready, does nothing.
    if (m_state.isReady() && index >= 0 && index < m_state.value()->drafts.size())
        Support::spawn(delete_(m_state.value()->drafts.at(index)));
}

void UnpostedMemesViewModel::deleteLegacyAt(int index)
{
    if (m_state.isReady() && index >= 0 && index < m_state.value()->legacy.size())
        Support::spawn(delete_(m_state.value()->legacy.at(index)));
}

void UnpostedMemesViewModel::postLegacyAt(int index)
{
    if (!m_state.isReady() || index < 0 || index >= m_state.value()->legacy.size())
        return;
    // post takes the draft by value, so the coroutine keeps its own draft even if a reload
    // replaces the list.
    Support::spawn(post(m_state.value()->legacy.at(index)));
}

QVariantList UnpostedMemesViewModel::draftsForView() const
{
    QVariantList result;
    if (!m_state.isReady())
        return result;
    for (const MemeDocument& draft : m_state.value()->drafts) {
        // A background that is neither photo nor video is labelled template; thumbnailURL is set
        // only when the background really is a template.
        QString background = QStringLiteral("template");
        if (draft.background.asPhoto())
            background = QStringLiteral("photo");
        else if (draft.background.asVideo())
            background = QStringLiteral("video");
        const Template* shown = draft.background.asTemplate();
        result.append(QVariantMap{
            {"id", Support::Ids::text(draft.id)},
            {"background", background},
            {"thumbnailURL", shown ? QVariant(shown->thumbnailURL) : QVariant()},
            {"hasSound", draft.soundtrack.has_value()},
        });
    }
    return result;
}

QVariantList UnpostedMemesViewModel::legacyForView() const
{
    QVariantList result;
    if (!m_state.isReady())
        return result;
    for (const LegacyDraft& draft : m_state.value()->legacy) {
        // The preview URL and the caption are null when absent.
        result.append(QVariantMap{
            {"id", draft.id},
            {"mediaURL", draft.mediaURL},
            {"previewURL", draft.previewURL ? QVariant(*draft.previewURL) : QVariant()},
            {"isVideo", draft.isVideo},
            {"caption", optionalTextForView(draft.caption)},
        });
    }
    return result;
}

QVariant UnpostedMemesViewModel::postingIdForView() const
{
    return optionalTextForView(m_postingId);
}

QVariant UnpostedMemesViewModel::failureForView() const
{
    return optionalTextForView(m_failure);
}

// The view can clear or set the failure and the toast by writing the property back;
// optionalTextFromView turns its variant into optional text.
void UnpostedMemesViewModel::setFailureForView(const QVariant& failure)
{
    setFailure(optionalTextFromView(failure));
}

QVariant UnpostedMemesViewModel::toastForView() const
{
    return optionalTextForView(m_toast);
}

void UnpostedMemesViewModel::setToastForView(const QVariant& toast)
{
    setToast(optionalTextFromView(toast));
}

} // namespace Presentation
