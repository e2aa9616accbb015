/*
 * Maps the three listing enums to their wire text and back by position in fixed name lists, so
 * each list must stay in the same order as its enum's declaration.
 */
#include "Domain/Memes/TemplateListing.h"

#include <QStringList>

namespace Domain {

namespace {
template<typename E>
std::optional<E> fromNames(const QStringList& names, QStringView text)
{
    // For example "popular" sits at index 1 and gives TemplateSort::popular; text not in the list
    // gives -1 and so none.
    const qsizetype index = names.indexOf(text);
    if (index < 0)
        return std::nullopt;
    return E(index);
}

const QStringList& kindNames()
{
    static const QStringList names{"memes", "gifs"};
    return names;
}
const QStringList& sortNames()
{
    static const QStringList names{"trending", "popular", "new"};
    return names;
}
const QStringList& useNames()
{
    static const QStringList names{"save", "share"};
    return names;
}
} // namespace

// The enum's underlying value is the index into its name list; TemplateSort::new_ is written as
// "new".
QString rawValue(TemplateKind kind) { return kindNames().at(int(kind)); }
std::optional<TemplateKind> templateKindFromRawValue(QStringView text) { return fromNames<TemplateKind>(kindNames(), text); }
QString rawValue(TemplateSort sort) { return sortNames().at(int(sort)); }
std::optional<TemplateSort> templateSortFromRawValue(QStringView text) { return fromNames<TemplateSort>(sortNames(), text); }
QString rawValue(TemplateUseKind kind) { return useNames().at(int(kind)); }
std::optional<TemplateUseKind> templateUseKindFromRawValue(QStringView text) { return fromNames<TemplateUseKind>(useNames(), text); }

} // namespace Domain
