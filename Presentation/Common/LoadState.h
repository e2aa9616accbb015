#pragma once

#include <QString>
#include <concepts>
#include <optional>
#include <utility>

namespace Presentation {

// The case of a LoadState. Screens read it as text (see `loadKindName`).
enum class LoadKind { ready, loading, empty, failed };

// "ready", "loading", "empty" or "failed": the form QML compares against.
QString loadKindName(LoadKind kind);

// The state of one screen section that a load fills. Each loader decides its own transitions.
template<typename Value>
class LoadState {
public:
    static LoadState ready(Value value) { return LoadState(LoadKind::ready, std::move(value)); }
    static LoadState loading() { return LoadState(LoadKind::loading); }
    static LoadState empty() { return LoadState(LoadKind::empty); }
    static LoadState failed() { return LoadState(LoadKind::failed); }

    LoadKind kind() const { return m_kind; }
    bool isReady() const { return m_kind == LoadKind::ready; }
    // The payload of `ready`; absent for the other cases.
    const std::optional<Value>& value() const { return m_value; }

    bool operator==(const LoadState& other) const
        requires std::equality_comparable<Value>
    {
        return m_kind == other.m_kind && m_value == other.m_value;
    }

private:
    explicit LoadState(LoadKind kind) : m_kind(kind) {}
    LoadState(LoadKind kind, Value value) : m_kind(kind), m_value(std::move(value)) {}

    LoadKind m_kind;
    std::optional<Value> m_value;
};

} // namespace Presentation
