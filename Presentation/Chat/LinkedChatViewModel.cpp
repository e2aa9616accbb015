/*
 * Fetches one chat by its id through the inbox use cases and turns the answer into a load state:
 * found is ready, missing is empty, any other error is failed. Once ready the state never changes
 * again.
 */
#include "Presentation/Chat/LinkedChatViewModel.h"

#include "Support/Async/Spawn.h"
#include "Support/Errors.h"
#include "Support/Observation.h"

namespace Presentation {

using Domain::ChatThread;

LinkedChatViewModel::LinkedChatViewModel(QString threadId, std::shared_ptr<Domain::InboxUseCases> inbox,
                                         QObject* parent)
    : QObject(parent), m_threadId(std::move(threadId)), m_inbox(std::move(inbox))
{
}

LinkedChatViewModel::~LinkedChatViewModel()
{
    *m_alive = false;
}

Support::Task<void> LinkedChatViewModel::load()
{
    if (m_state.isReady())
        co_return;
    // Copied before the wait because the view model may be destroyed while the fetch runs; `alive`
    // tells afterwards whether it still exists.
    const auto alive = m_alive;
    const auto inbox = m_inbox;
    // Outer none means the fetch threw; inner none means the service has no chat with this id.
    std::optional<std::optional<ChatThread>> answer;
    try {
        answer.emplace(co_await inbox->thread(m_threadId));
    } catch (const Support::CancellationError&) {
        co_return;
    } catch (...) {
        // Shown as the failed state.
    }
    if (!*alive)
        co_return;
    LoadState<ChatThread> state = LoadState<ChatThread>::failed();
    if (answer)
        state = *answer ? LoadState<ChatThread>::ready(**answer) : LoadState<ChatThread>::empty();
    // A load that ended first already found the chat; a found chat stays.
    if (!m_state.isReady())
        Support::Observation::assign(this, m_state, std::move(state), &LinkedChatViewModel::stateChanged);
}

void LinkedChatViewModel::startLoad()
{
    Support::spawn(load());
}

} // namespace Presentation
