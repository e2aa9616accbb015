#pragma once

#include "Domain/Memes/MemeDocument.h"

#include <QList>
#include <QString>
#include <optional>

namespace Presentation {

// The editor's undo and redo history: whole documents as snapshots, at most 50 undo steps. A run of
// adjustments of one control (a slider dragged through many values) records one step when every step of the
// run passes the same coalescing key.
class EditHistory {
public:
    static constexpr qsizetype limit = 50;

    bool canUndo() const { return !m_undos.isEmpty(); }
    bool canRedo() const { return !m_redos.isEmpty(); }

    // Records one edit: `before` is the document as it was before it. `adjusting` is absent for an ordinary
    // edit and names the control for a step of an adjustment.
    void record(const Domain::MemeDocument& before, const std::optional<QString>& adjusting = std::nullopt);
    // The snapshot to show instead of `current`, or nothing when there is nothing to undo.
    std::optional<Domain::MemeDocument> undo(const Domain::MemeDocument& current);
    std::optional<Domain::MemeDocument> redo(const Domain::MemeDocument& current);

    bool operator==(const EditHistory&) const = default;

private:
    // Oldest first; the last is what the next undo restores.
    QList<Domain::MemeDocument> m_undos;
    QList<Domain::MemeDocument> m_redos;
    // The key of the adjustment that pushed the newest undo snapshot.
    std::optional<QString> m_adjusting;
};

} // namespace Presentation
