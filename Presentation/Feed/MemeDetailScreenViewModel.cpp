/*
 * Backs the detail screen of one meme, built around the shared action centre. The meme it shows is
 * the overlay's copy of the original, and the comment thread gets a function that reads that same
 * copy, so edits made anywhere appear here. Overlay changes emit `memeChanged`, and both viewer
 * and meme changes emit `rightsChanged`, so `isMine` and `canCurate` can be read again. `onAppear`
 * loads the viewer if needed, then refreshes the meme, feedback, attached accounts and comments.
 * The alive flag guards every write after an await.
 */
#include "Presentation/Feed/MemeDetailScreenViewModel.h"

#include "Support/Async/Fallback.h"
#include "Support/Async/Spawn.h"
#include "Support/Observation.h"

namespace Presentation {

using Domain::FeedMeme;
using Support::Observation::assign;

namespace {

// Opens at the comments when asked to, or when the link asks for comments without naming a single
// comment.
bool detailOpensAtComments(bool asked, const std::optional<Domain::CommentLink>& link)
{
    return asked || (link && link->showsComments && !link->commentId);
}

CommentThreadViewModel::MemeNow detailMemeNow(std::shared_ptr<MemeEdits> edits, FeedMeme original)
{
    // Captures the overlay and the original by value, so the thread reads the current copy at each
    // call.
    return [edits, original] { return edits->current(original).value_or(original); };
}

} // namespace

MemeDetailScreenViewModel::MemeDetailScreenViewModel(FeedMeme meme, std::shared_ptr<Domain::MemeUseCases> memes,
                                                     std::shared_ptr<Domain::CommentUseCases> comments,
                                                     std::shared_ptr<MemeActions> actions,
                                                     std::optional<Domain::CommentLink> link,
                                                     SearchPeople searchPeople, bool opensAtComments,
                                                     std::shared_ptr<Support::Sleeper> sleeper, QObject* parent)
    : QObject(parent), m_memes(std::move(memes)), m_actions(actions), m_original(meme),
      m_opensAtComments(detailOpensAtComments(opensAtComments, link)),
      m_thread(std::move(comments), actions, link, std::move(searchPeople), detailMemeNow(actions->edits(), meme),
               std::move(sleeper))
{
    using Self = MemeDetailScreenViewModel;
    connect(m_actions->edits().get(), &MemeEdits::changed, this, &Self::memeChanged);
    connect(m_actions.get(), &MemeActions::viewerChanged, this, &Self::rightsChanged);
    // Meme changes are chained into rights changes, since ownership is judged on the current copy.
    connect(this, &Self::memeChanged, this, &Self::rightsChanged);
}

MemeDetailScreenViewModel::~MemeDetailScreenViewModel()
{
    *m_alive = false;
}

FeedMeme MemeDetailScreenViewModel::meme() const
{
    return m_actions->edits()->current(m_original).value_or(m_original);
}

bool MemeDetailScreenViewModel::isGone() const
{
    // Gone means the overlay has removed the original's id, as `report`, `removed` and
    // `deleteMeme` do.
    return m_actions->edits()->gone().contains(m_original.id);
}

bool MemeDetailScreenViewModel::isMine() const
{
    return m_actions->viewer().owns(meme());
}

bool MemeDetailScreenViewModel::canCurate() const
{
    const Domain::MemeViewer& viewer = m_actions->viewer();
    // Staff rights don't apply to the viewer's own memes.
    return (viewer.isModerator || viewer.isCurator) && !viewer.owns(meme());
}

Support::Task<void> MemeDetailScreenViewModel::onAppear()
{
    const auto alive = m_alive;
    // No account id means the viewer isn't known yet. It is loaded first, so ownership and staff
    // rights are right before anything else is shown.
    if (!m_actions->viewer().accountId) {
        co_await m_actions->loadViewer();
        if (!*alive)
            co_return;
    }
    auto memes = m_memes;
    // Created before the refresh is awaited, then awaited below in a fixed order. `valueOr` gives
    // an empty result when a load fails.
    Support::Task<void> comments = m_thread.onAppear();
    Support::Task<std::optional<Domain::MemeFeedback>> feedback =
        Support::valueOr(memes->feedback(meme()), std::optional<Domain::MemeFeedback>());
    Support::Task<std::optional<QList<Domain::Account>>> attached =
        Support::valueOr(memes->attachedAccounts(meme()), std::optional<QList<Domain::Account>>());

    // A nested optional: the outer one is empty when the refresh threw, and the inner one is empty
    // when no meme came back, which marks the screen unavailable.
    std::optional<std::optional<FeedMeme>> fresh;
    try {
        fresh = co_await memes->refreshed(meme());
    } catch (...) {
        // Nothing changes.
    }
    if (*alive && fresh) {
        if (*fresh)
            m_actions->edits()->update(**fresh);
        else
            assign(this, m_isUnavailable, true, &MemeDetailScreenViewModel::isUnavailableChanged);
    }
    // In this order, each as soon as it is reached; a failure clears what an earlier appearance showed.
    const std::optional<Domain::MemeFeedback> reacted = co_await std::move(feedback);
    if (*alive)
        assign(this, m_feedback, reacted, &MemeDetailScreenViewModel::feedbackChanged);
    const std::optional<QList<Domain::Account>> people = co_await std::move(attached);
    if (*alive)
        assign(this, m_attached, people.value_or(QList<Domain::Account>{}), &MemeDetailScreenViewModel::attachedChanged);
    // Comments come last; their results stay within the thread.
    co_await std::move(comments);
}

Support::Task<void> MemeDetailScreenViewModel::loadSuggestedTags()
{
    const auto alive = m_alive;
    // A failure propagates to the caller and leaves the earlier tags shown.
    const QList<Domain::MemeTag> tags = co_await m_memes->suggestedTags(meme());
    if (*alive)
        assign(this, m_suggestedTags, tags, &MemeDetailScreenViewModel::suggestedTagsChanged);
}

void MemeDetailScreenViewModel::startAppear()
{
    Support::spawn(onAppear());
}

void MemeDetailScreenViewModel::startLoadSuggestedTags()
{
    Support::spawn(loadSuggestedTags());
}

} // namespace Presentation
