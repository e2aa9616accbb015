/*
 * Converts create-route kinds to and from the raw text used by the view, such as the names passed
 * to go and returned by routeForView.
 */
#include "Presentation/Creation/CreateRoute.h"

#include <array>

namespace Presentation {

QString rawValue(CreateRoute::Kind kind)
{
    switch (kind) {
    case CreateRoute::Kind::editor:
        return QStringLiteral("editor");
    case CreateRoute::Kind::crop:
        return QStringLiteral("crop");
    case CreateRoute::Kind::submitTemplate:
        return QStringLiteral("submitTemplate");
    case CreateRoute::Kind::reviewTemplates:
        return QStringLiteral("reviewTemplates");
    case CreateRoute::Kind::describeMeme:
        return QStringLiteral("describeMeme");
    }
    // Reached only for a value outside the five kinds; it falls back to the editor text.
    return QStringLiteral("editor");
}

std::optional<CreateRoute::Kind> createRouteKindFromRawValue(QStringView text)
{
    using Kind = CreateRoute::Kind;
    // A kind left out of this list would never parse back from its own raw value, so the list must
    // name every kind.
    for (const Kind kind : std::array{Kind::editor, Kind::crop, Kind::submitTemplate, Kind::reviewTemplates,
                                      Kind::describeMeme}) {
        if (text == rawValue(kind))
            return kind;
    }
    return std::nullopt;
}

} // namespace Presentation
