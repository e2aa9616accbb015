#include "Presentation/Creation/Editing/EditHistory.h"

namespace Presentation {

void EditHistory::record(const Domain::MemeDocument& before, const std::optional<QString>& adjusting)
{
    // A later step of the same adjustment: the snapshot taken before its first step stays the undo point.
    if (adjusting && adjusting == m_adjusting)
        return;
    if (m_undos.size() >= limit)
        m_undos.removeFirst();
    m_undos.append(before);
    m_redos.clear();
    m_adjusting = adjusting;
}

std::optional<Domain::MemeDocument> EditHistory::undo(const Domain::MemeDocument& current)
{
    if (m_undos.isEmpty())
        return std::nullopt;
    Domain::MemeDocument restored = m_undos.takeLast();
    m_adjusting.reset();
    m_redos.append(current);
    return restored;
}

std::optional<Domain::MemeDocument> EditHistory::redo(const Domain::MemeDocument& current)
{
    if (m_redos.isEmpty())
        return std::nullopt;
    Domain::MemeDocument restored = m_redos.takeLast();
    // No cap needed: undo and redo only move snapshots between the stacks.
    m_undos.append(current);
    return restored;
}

} // namespace Presentation
