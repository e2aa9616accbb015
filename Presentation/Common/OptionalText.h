#pragma once

#include <QString>
#include <QVariant>
#include <optional>

namespace Presentation {

// Optional texts reach QML as null when absent, and come back from it the same way.
inline QVariant optionalTextForView(const std::optional<QString>& text)
{
    return text ? QVariant(*text) : QVariant();
}

inline std::optional<QString> optionalTextFromView(const QVariant& value)
{
    return value.isNull() ? std::nullopt : std::optional<QString>(value.toString());
}

} // namespace Presentation
