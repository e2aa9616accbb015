/*
 * Flattens a domain template into the map of named fields a view reads. readyMemeForView builds on
 * it and adds the captions, so both give the same keys.
 */
#include "Presentation/Creation/TemplateForView.h"

namespace Presentation {

QVariantMap templateForView(const Domain::Template& shown)
{
    QVariantMap result{
        {"title", shown.title},
        {"imageURL", shown.imageURL},
        {"thumbnailURL", shown.thumbnailURL},
        {"isAnimated", shown.isAnimated},
        {"width", QVariant()},
        {"height", QVariant()},
        {"isFavorite", shown.isFavorite},
        {"isAwaitingReview", shown.isAwaitingReview},
        {"isGIF", shown.source.asGiphy() != nullptr},
    };
    // Width and height stay null variants unless the pixel size is known, so a view can tell an
    // unknown size from a zero one.
    if (shown.pixelSize) {
        result["width"] = shown.pixelSize->width;
        result["height"] = shown.pixelSize->height;
    }
    return result;
}

QVariantMap readyMemeForView(const Domain::TopicPack::ReadyMeme& meme)
{
    QVariantMap shown = templateForView(meme.template_);
    shown.insert("captions", QStringList(meme.captions));
    return shown;
}

} // namespace Presentation
