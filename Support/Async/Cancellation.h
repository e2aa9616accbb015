#pragma once

#include "Support/Errors.h"

#include <functional>
#include <memory>

namespace Support {

namespace detail {
struct CancelState;
}

// Keeps a cancellation callback registered while it lives.
class CancelRegistration {
public:
    CancelRegistration() = default;
    CancelRegistration(std::weak_ptr<detail::CancelState> state, quint64 id) : m_state(std::move(state)), m_id(id) {}
    CancelRegistration(CancelRegistration&& other) noexcept;
    CancelRegistration& operator=(CancelRegistration&& other) noexcept;
    CancelRegistration(const CancelRegistration&) = delete;
    CancelRegistration& operator=(const CancelRegistration&) = delete;
    ~CancelRegistration();

    void reset();

private:
    std::weak_ptr<detail::CancelState> m_state;
    quint64 m_id = 0;
};

// The observing side of a cancellation. A default token is never cancelled.
class CancelToken {
public:
    CancelToken() = default;

    bool isCancelled() const;
    void throwIfCancelled() const;
    // Runs `callback` once when the token is cancelled (at once if it already is). The callback runs on the
    // thread that cancels; the core cancels only on the main thread.
    [[nodiscard]] CancelRegistration onCancel(std::function<void()> callback) const;

    static CancelToken none() { return {}; }

private:
    friend class CancelSource;
    explicit CancelToken(std::shared_ptr<detail::CancelState> state) : m_state(std::move(state)) {}
    std::shared_ptr<detail::CancelState> m_state;
};

// The owning side: one per job. A source linked to a parent token is cancelled with it.
class CancelSource {
public:
    CancelSource();
    explicit CancelSource(const CancelToken& parent);

    CancelToken token() const { return CancelToken(m_state); }
    void cancel();
    bool isCancelled() const;

private:
    std::shared_ptr<detail::CancelState> m_state;
    std::shared_ptr<CancelRegistration> m_parentLink;
};

} // namespace Support
