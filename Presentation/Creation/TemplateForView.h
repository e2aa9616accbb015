#pragma once

#include "Domain/Memes/Template.h"

#include <QVariantMap>

namespace Presentation {

// A template as a view reads it: "title", "imageURL", "thumbnailURL", "isAnimated", "width" and "height" (null
// when unknown), "isFavorite", "isAwaitingReview" and "isGIF".
QVariantMap templateForView(const Domain::Template& shown);

} // namespace Presentation
