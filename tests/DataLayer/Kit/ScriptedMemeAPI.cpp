/*
 * Answers MemeAPI requests from per-path scripts while recording each request it takes. send
 * records the request, parks it on a completion while its path is held, then picks the next reply
 * and either returns its bytes or rethrows its failure. release resolves the parked completions
 * for a path, and waiting counts those still pending. savedCopy only looks up a per-path value,
 * with none by default.
 */
#include "DataLayer/Kit/ScriptedMemeAPI.h"

namespace TestKit {

void ScriptedMemeAPI::script(const QString& path, QList<Reply> replies)
{
    // Replaces any replies scripted earlier for the path.
    m_scripts.insert(path, std::move(replies));
}

void ScriptedMemeAPI::hold(const QString& path)
{
    m_held.insert(path, true);
}

void ScriptedMemeAPI::release(const QString& path)
{
    // take removes the waiters, so each one resolves once and later requests to the path go
    // straight through.
    m_held.remove(path);
    const auto waiters = m_waiters.take(path);
    for (auto waiter : waiters)
        waiter.resolve();
}

int ScriptedMemeAPI::waiting(const QString& path) const
{
    int count = 0;
    // Completed waiters stay in the list until release, so only those not yet done are counted.
    for (const auto& waiter : m_waiters.value(path))
        count += waiter.isDone() ? 0 : 1;
    return count;
}

void ScriptedMemeAPI::setSavedCopy(const QString& path, std::optional<QByteArray> bytes)
{
    m_savedCopies.insert(path, std::move(bytes));
}

QList<DataLayer::APIRequest> ScriptedMemeAPI::requests(const QString& path) const
{
    QList<DataLayer::APIRequest> matching;
    for (const auto& request : m_requests) {
        if (request.path == path)
            matching.append(request);
    }
    return matching;
}

ScriptedMemeAPI::Reply ScriptedMemeAPI::nextReply(const QString& path)
{
    auto it = m_scripts.find(path);
    if (it == m_scripts.end() || it->isEmpty())
        return Reply::fail(DataLayer::APIError::http(404));
    // The last reply is never removed and so repeats: the script [a, b] gives a, b, b, and so on.
    return it->size() > 1 ? it->takeFirst() : it->first();
}

Support::Task<QByteArray> ScriptedMemeAPI::send(DataLayer::APIRequest request, Support::CancelToken token)
{
    // A token cancelled before the start throws without recording the request.
    token.throwIfCancelled();
    // Recorded before any hold, so requests() also lists the requests that are still waiting.
    m_requests.append(request);
    if (m_held.value(request.path)) {
        Support::Completion<void> released;
        m_waiters[request.path].append(released);
        // The registration lives for as long as the wait; cancelling fails the completion, which
        // ends the co_await with that CancellationError.
        auto registration = token.onCancel([released]() mutable { released.fail(Support::CancellationError()); });
        co_await released;
    }
    // The reply is chosen after release, so a script changed during the hold is the one that
    // applies.
    const Reply reply = nextReply(request.path);
    if (reply.failure)
        std::rethrow_exception(reply.failure);
    co_return reply.bytes;
}

Support::Task<std::optional<QByteArray>> ScriptedMemeAPI::savedCopy(DataLayer::APIRequest request)
{
    // A path without a saved copy gives nullopt.
    co_return m_savedCopies.value(request.path);
}

} // namespace TestKit
