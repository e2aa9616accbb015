/*
 * Loads one meme's people for a list screen. `fetch` asks the meme use cases for either the
 * attached accounts or the feedback and the viewer. `load` turns the answer into a load state. The
 * shared alive flag, cleared by the destructor, lets an await that finishes late return untouched.
 */
#include "Presentation/Feed/MemePeopleViewModel.h"

#include "Support/Async/Spawn.h"
#include "Support/Observation.h"

namespace Presentation {

MemePeopleViewModel::MemePeopleViewModel(Domain::FeedMeme meme, List list, std::shared_ptr<Domain::MemeUseCases> memes,
                                         QObject* parent)
    : QObject(parent), m_list(list), m_meme(std::move(meme)), m_memes(std::move(memes))
{
}

MemePeopleViewModel::~MemePeopleViewModel()
{
    *m_alive = false;
}

void MemePeopleViewModel::setState(LoadState<People> state)
{
    Support::Observation::assign(this, m_state, std::move(state), &MemePeopleViewModel::stateChanged);
}

// None when the list is empty.
Support::Task<std::optional<MemePeopleViewModel::People>> MemePeopleViewModel::fetch()
{
    // Locals, so the code after each await reads nothing from an object that may have been
    // destroyed while suspended.
    auto memes = m_memes;
    const Domain::FeedMeme meme = m_meme;
    if (m_list == List::inThisMeme) {
        const QList<Domain::Account> attached = co_await memes->attachedAccounts(meme);
        if (attached.isEmpty())
            co_return std::nullopt;
        co_return People{attached, {}, 0};
    }
    const Domain::MemeFeedback feedback = co_await memes->feedback(meme);
    const Domain::MemeViewer viewer = co_await memes->viewer();
    // A meme with only unlisted laughs (others > 0) still yields People, which `onlyAnonymous`
    // then reports.
    if (feedback.likedBy.isEmpty() && feedback.others == 0)
        co_return std::nullopt;
    // The owner account and gods see the nopes; moderators and curators do not.
    const QList<Domain::Account> nopes = viewer.isAdmin() ? feedback.dislikedBy : QList<Domain::Account>{};
    co_return People{feedback.likedBy, nopes, feedback.others};
}

Support::Task<void> MemePeopleViewModel::load()
{
    // Only an empty or failed state turns to loading, so a ready list stays on screen during a
    // reload.
    if (m_state.kind() == LoadKind::empty || m_state.kind() == LoadKind::failed)
        setState(LoadState<People>::loading());
    const auto alive = m_alive;
    // Outer empty means `fetch` threw; inner empty means the list has nobody in it.
    std::optional<std::optional<People>> answer;
    try {
        answer = co_await fetch();
    } catch (...) {
        // Shown as failed unless a list is shown; never worded.
    }
    if (!*alive)
        co_return;
    if (!answer) {
        // A failure replaces only a state that isn't ready, so a list already shown survives a
        // failed reload.
        if (!m_state.isReady())
            setState(LoadState<People>::failed());
        co_return;
    }
    setState(*answer ? LoadState<People>::ready(**answer) : LoadState<People>::empty());
}

void MemePeopleViewModel::startLoad()
{
    Support::spawn(load());
}

} // namespace Presentation
