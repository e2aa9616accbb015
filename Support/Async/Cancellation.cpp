/*
 * Shared cancellation state between a source and its tokens: a flag, a mutex and callbacks keyed
 * by increasing ids. Cancelling sets the flag once and runs the callbacks outside the lock, so a
 * callback may register or remove callbacks without deadlock. Registrations hold weak pointers, so
 * they never keep the state alive, and they remove their callback when destroyed. A source built
 * from a parent token registers a callback that cancels it.
 */
#include "Support/Async/Cancellation.h"

#include <QMutex>
#include <map>

namespace Support {

namespace detail {
struct CancelState {
    QMutex mutex;
    bool cancelled = false;
    quint64 nextId = 1;
    std::map<quint64, std::function<void()>> callbacks;

    void cancel()
    {
        std::map<quint64, std::function<void()>> toRun;
        {
            QMutexLocker lock(&mutex);
            // A second cancel does nothing.
            if (cancelled)
                return;
            cancelled = true;
            // Emptying the map makes later removals no-ops; callbacks then run in id order, which
            // is the order they were registered.
            toRun.swap(callbacks);
        }
        for (auto& [id, callback] : toRun)
            callback();
    }

    void remove(quint64 id)
    {
        QMutexLocker lock(&mutex);
        callbacks.erase(id);
    }
};
} // namespace detail

// The moved-from registration gets id 0, so its destructor removes nothing.
CancelRegistration::CancelRegistration(CancelRegistration&& other) noexcept
    : m_state(std::move(other.m_state)), m_id(std::exchange(other.m_id, 0))
{
}

CancelRegistration& CancelRegistration::operator=(CancelRegistration&& other) noexcept
{
    if (this != &other) {
        reset();
        m_state = std::move(other.m_state);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

CancelRegistration::~CancelRegistration()
{
    reset();
}

void CancelRegistration::reset()
{
    // Nothing is removed when the state is gone or the id is 0.
    if (auto state = m_state.lock(); state && m_id != 0)
        state->remove(m_id);
    m_state.reset();
    m_id = 0;
}

bool CancelToken::isCancelled() const
{
    if (!m_state)
        return false;
    QMutexLocker lock(&m_state->mutex);
    return m_state->cancelled;
}

void CancelToken::throwIfCancelled() const
{
    if (isCancelled())
        throw CancellationError();
}

CancelRegistration CancelToken::onCancel(std::function<void()> callback) const
{
    // A default token never cancels, so the callback is dropped.
    if (!m_state)
        return {};
    {
        QMutexLocker lock(&m_state->mutex);
        if (!m_state->cancelled) {
            const quint64 id = m_state->nextId++;
            m_state->callbacks.emplace(id, std::move(callback));
            return CancelRegistration(m_state, id);
        }
    }
    // Already cancelled: the callback runs at once, outside the lock.
    callback();
    return {};
}

CancelSource::CancelSource() : m_state(std::make_shared<detail::CancelState>()) {}

CancelSource::CancelSource(const CancelToken& parent) : CancelSource()
{
    std::weak_ptr<detail::CancelState> weak = m_state;
    // The weak pointer keeps the parent's callback from holding this source's state alive;
    // m_parentLink removes the callback when the source goes away.
    m_parentLink = std::make_shared<CancelRegistration>(parent.onCancel([weak] {
        if (auto state = weak.lock())
            state->cancel();
    }));
}

void CancelSource::cancel()
{
    m_state->cancel();
}

bool CancelSource::isCancelled() const
{
    return token().isCancelled();
}

} // namespace Support
