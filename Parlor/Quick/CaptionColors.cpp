/*
 * Hands the domain palette to QML. Each swatch becomes a map of its channels and its name, and
 * name() looks up any colour through the same colorName.
 */
#include "CaptionColors.h"

#include "Domain/Memes/RGBAColor.h"
#include "Parlor/Swatches/ColorNames.h"

#include <QVariantMap>

namespace Parlor {

QVariantList CaptionColors::swatches() const
{
    QVariantList result;
    for (const Domain::RGBAColor& color : Domain::RGBAColor::swatches()) {
        result.append(QVariantMap{{"red", color.red},
                                  {"green", color.green},
                                  {"blue", color.blue},
                                  {"alpha", color.alpha},
                                  {"name", colorName(color)}});
    }
    return result;
}

QString CaptionColors::name(double red, double green, double blue) const
{
    // Alpha is fixed at 1, so the name is that of the opaque colour.
    return colorName(Domain::RGBAColor{red, green, blue, 1});
}

} // namespace Parlor
