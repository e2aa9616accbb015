#pragma once

#include "Domain/Memes/CreationStart.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace Presentation {

// Where the create tab wants to go; the screen presents it and clears it.
struct CreateRoute {
    enum class Kind {
        // Open the editor with `start`.
        editor,
        // Let the user crop `picture` first.
        crop,
        submitTemplate,
        reviewTemplates,
        describeMeme,
    };

    Kind kind = Kind::submitTemplate;
    // Only for `editor`.
    std::optional<Domain::CreationStart> start;
    // Only for `crop`.
    QByteArray picture;

    static CreateRoute editor(Domain::CreationStart start) { return {Kind::editor, std::move(start), {}}; }
    static CreateRoute crop(QByteArray picture) { return {Kind::crop, std::nullopt, std::move(picture)}; }
    static CreateRoute of(Kind kind) { return {kind, std::nullopt, {}}; }

    bool operator==(const CreateRoute&) const = default;
};

// "editor", "crop", "submitTemplate", "reviewTemplates" or "describeMeme".
QString rawValue(CreateRoute::Kind kind);
std::optional<CreateRoute::Kind> createRouteKindFromRawValue(QStringView text);

} // namespace Presentation
