/*
 * Answers a view's per-row role queries by building the template's view map and reading the key
 * named for that role, so the names in roleNames must match the keys templateForView writes.
 */
#include "Presentation/Creation/TemplateListModel.h"
#include "Presentation/Creation/TemplateForView.h"

namespace Presentation {

QVariant TemplateListModel::data(const QModelIndex& index, int role) const
{
    const Domain::Template* item = itemAt(index);
    if (!item)
        return {};
    const QVariantMap shown = templateForView(*item);
    const QByteArray name = roleNames().value(role);
    // A role missing from roleNames gives an empty name and so a null value.
    return name.isEmpty() ? QVariant() : shown.value(QString::fromLatin1(name));
}

QHash<int, QByteArray> TemplateListModel::roleNames() const
{
    return {{titleRole, "title"},
            {imageURLRole, "imageURL"},
            {thumbnailURLRole, "thumbnailURL"},
            {isAnimatedRole, "isAnimated"},
            {widthRole, "width"},
            {heightRole, "height"},
            {isFavoriteRole, "isFavorite"},
            {isAwaitingReviewRole, "isAwaitingReview"},
            {isGIFRole, "isGIF"}};
}

} // namespace Presentation
