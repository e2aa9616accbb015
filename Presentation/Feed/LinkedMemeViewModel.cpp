/*
 * Opens a meme reached through a comment link. `load` asks the meme use cases for the linked meme
 * and, when it is found, builds a detail screen model around it, which the view reaches through
 * `detailObject`. The state moves to loading, then to failed on an error, empty when no such meme
 * exists, or ready holding the detail model. A shared alive flag, cleared by the destructor, keeps
 * a late answer from touching a destroyed object.
 */
#include "Presentation/Feed/LinkedMemeViewModel.h"

#include "Support/Async/Spawn.h"

namespace Presentation {

LinkedMemeViewModel::LinkedMemeViewModel(Domain::CommentLink link, std::shared_ptr<Domain::MemeUseCases> memes,
                                         std::shared_ptr<Domain::CommentUseCases> comments,
                                         std::shared_ptr<MemeActions> actions, SearchPeople searchPeople,
                                         std::shared_ptr<Support::Sleeper> sleeper, QObject* parent)
    : QObject(parent), m_link(std::move(link)), m_memes(std::move(memes)), m_comments(std::move(comments)),
      m_actions(std::move(actions)), m_searchPeople(std::move(searchPeople)), m_sleeper(std::move(sleeper))
{
}

LinkedMemeViewModel::~LinkedMemeViewModel()
{
    *m_alive = false;
}

void LinkedMemeViewModel::setState(State state)
{
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

Support::Task<void> LinkedMemeViewModel::load()
{
    // A ready state never reloads; a failed or empty state loads again, going through loading
    // first.
    if (m_state.isReady())
        co_return;
    setState(State::loading());
    const auto alive = m_alive;
    // An empty outer optional means the request threw; an empty inner one means no meme has that
    // id.
    std::optional<std::optional<Domain::FeedMeme>> answer;
    try {
        answer = co_await m_memes->meme(m_link.memeId);
    } catch (...) {
        // Shown as failed; the error itself never is.
    }
    if (!*alive)
        co_return;
    if (!answer) {
        setState(State::failed());
        co_return;
    }
    if (!*answer) {
        setState(State::empty());
        co_return;
    }
    // The state owns the detail model through a shared pointer.
    auto detail = std::make_shared<MemeDetailScreenViewModel>(**answer, m_memes, m_comments, m_actions, m_link,
                                                              m_searchPeople, false, m_sleeper);
    setState(State::ready(detail));
}

void LinkedMemeViewModel::startLoad()
{
    Support::spawn(load());
}

QObject* LinkedMemeViewModel::detailObject() const
{
    // Returns null until the state is ready; the raw pointer does not take ownership.
    return m_state.isReady() ? m_state.value()->get() : nullptr;
}

} // namespace Presentation
