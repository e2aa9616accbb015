#pragma once

#include "Domain/Memes/TemplateListing.h"

#include <QString>
#include <array>
#include <optional>

namespace Presentation {

// What the create tab's grid shows: one of the two template catalogues, or the user's own photos (no catalogue).
enum class CreateCategory { memes, gifs, photos };

inline constexpr std::array<CreateCategory, 3> allCreateCategories{CreateCategory::memes, CreateCategory::gifs,
                                                                   CreateCategory::photos};

// "memes", "gifs" or "photos".
QString rawValue(CreateCategory category);
// Exactly one of the raw values; anything else is absent.
std::optional<CreateCategory> createCategoryFromRawValue(QStringView text);
// The catalogue of the category; none for photos.
std::optional<Domain::TemplateKind> templateKind(CreateCategory category);

} // namespace Presentation
