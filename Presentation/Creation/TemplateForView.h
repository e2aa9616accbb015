#pragma once

#include "Domain/Memes/TemplateListing.h"

#include <QVariantMap>

namespace Presentation {

// A template as a view reads it: "title", "imageURL", "thumbnailURL", "isAnimated", "width" and "height" (null
// when unknown), "isFavorite", "isAwaitingReview" and "isGIF".
QVariantMap templateForView(const Domain::Template& shown);
// A ready-made meme: its template as above, with its "captions".
QVariantMap readyMemeForView(const Domain::TopicPack::ReadyMeme& meme);

} // namespace Presentation
