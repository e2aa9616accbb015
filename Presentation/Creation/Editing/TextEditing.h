#pragma once

#include "Domain/Memes/TextStyle.h"

#include <QString>
#include <QUuid>
#include <optional>

namespace Presentation {

// The one caption being typed: the screen edits `text` and `style`; the editor commits or cancels it.
// Which layer it is, whether it was made for this edit and its hint stay as created.
class TextEditing {
public:
    TextEditing(QUuid layerId, QString text, Domain::TextStyle style, bool isNew, std::optional<QString> placeholder)
        : text(std::move(text)), style(std::move(style)), m_layerId(layerId), m_isNew(isNew),
          m_placeholder(std::move(placeholder))
    {
    }

    // The text layer being edited; also this value's identity.
    const QUuid& layerId() const { return m_layerId; }
    const QUuid& id() const { return m_layerId; }
    // The layer was created for this edit by adding a caption.
    bool isNew() const { return m_isNew; }
    // The layer's hint; absent for new layers.
    const std::optional<QString>& placeholder() const { return m_placeholder; }

    QString text;
    Domain::TextStyle style;

    bool operator==(const TextEditing&) const = default;

private:
    QUuid m_layerId;
    bool m_isNew = false;
    std::optional<QString> m_placeholder;
};

} // namespace Presentation
