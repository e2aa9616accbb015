/*
 * Converts create-tab categories to and from their raw text, and maps each category to the
 * template catalogue its grid browses.
 */
#include "Presentation/Creation/CreateCategory.h"

namespace Presentation {

QString rawValue(CreateCategory category)
{
    switch (category) {
    case CreateCategory::memes:
        return QStringLiteral("memes");
    case CreateCategory::gifs:
        return QStringLiteral("gifs");
    case CreateCategory::photos:
        return QStringLiteral("photos");
    }
    // Reached only for a value outside the three cases; it falls back to the memes text.
    return QStringLiteral("memes");
}

std::optional<CreateCategory> createCategoryFromRawValue(QStringView text)
{
    for (const CreateCategory category : allCreateCategories) {
        // The comparison is exact and case-sensitive, so "Memes" or " memes" gives none.
        if (text == rawValue(category))
            return category;
    }
    return std::nullopt;
}

std::optional<Domain::TemplateKind> templateKind(CreateCategory category)
{
    switch (category) {
    case CreateCategory::memes:
        return Domain::TemplateKind::memes;
    case CreateCategory::gifs:
        return Domain::TemplateKind::gifs;
    case CreateCategory::photos:
        // Photos come from the user's library and have no catalogue.
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace Presentation
