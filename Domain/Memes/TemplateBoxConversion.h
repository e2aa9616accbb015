#pragma once

#include "Domain/Memes/MemeDocument.h"
#include "Domain/Memes/Template.h"

#include <QHash>
#include <QUuid>

namespace Domain {

// Turns the free captions of an edited document back into template caption boxes, the inverse of the boxes'
// caption layers. Pure; never fails: what a box cannot express is left out.
struct TemplateBoxConversion {
    // The boxes of the layers that have a height fraction (of the picture's height), in layer order.
    static QList<TemplateTextBox> boxes(const MemeDocument& document, const QHash<QUuid, double>& heightFractions);
    // None for a layer that is not a free caption. The rotation, the fill's alpha and the outline are not
    // carried over.
    static std::optional<TemplateTextBox> box(const MemeLayer& layer, double heightFraction);
};

} // namespace Domain
