/*
 * Rebuilds template caption boxes from a document's free text layers. boxes walks the layers in
 * order, skips those the caller gave no height fraction, and lets box turn each remaining free
 * caption into a box. box converts the layer's centre-based transform to a top-left box, scales
 * the font size and writes the fill colour as upper-case hex text.
 */
#include "Domain/Memes/TemplateBoxConversion.h"

#include <algorithm>
#include <cmath>

namespace Domain {

namespace {
// A colour component as one byte; a component outside 0...1 (only in hand-written documents) is clamped, so
// the colour text always has two digits per component.
int boxColorByte(double component)
{
    // A NaN would pass through std::clamp unchanged, so non-finite components become 0 first.
    if (!std::isfinite(component))
        return 0;
    // For example 0.5 gives round(127.5) = 128, written "80"; 1.2 gives 306, clamped to 255.
    return int(std::clamp(std::round(component * 255), 0.0, 255.0));
}
} // namespace

std::optional<TemplateTextBox> TemplateBoxConversion::box(const MemeLayer& layer, double heightFraction)
{
    const auto* free = layer.placement.asFree();
    const auto* caption = layer.content.asText();
    if (!free || !caption)
        return std::nullopt;
    const LayerTransform& t = free->transform;
    const TextStyle& style = caption->style;
    TemplateTextBox box;
    // The transform holds the centre and the box the top-left corner: centerX 0.5 with width 0.6
    // gives x 0.2. The height comes from the caller's fraction, not from the transform.
    box.x = t.centerX - t.width * 0.5;
    box.y = t.centerY - heightFraction * 0.5;
    box.width = t.width;
    box.height = heightFraction;
    // Box sizes refer to a picture 400 points wide, so a style size of 0.1 becomes 40.
    box.pointSize = std::round(style.size * 400);
    // An empty caption keeps the layer's placeholder as the hint, which may itself be none.
    box.text = caption->text.isEmpty() ? layer.placeholder : std::optional<QString>(caption->text);
    box.fontName = style.font.displayName == u"Impact" ? QStringLiteral("Impact") : style.font.postScriptName;
    // Two hex digits per component, so a fill of (1, 0.5, 0) gives "#FF8000".
    box.textColorHex = QStringLiteral("#%1%2%3")
                           .arg(boxColorByte(style.fill.red), 2, 16, QChar(u'0'))
                           .arg(boxColorByte(style.fill.green), 2, 16, QChar(u'0'))
                           .arg(boxColorByte(style.fill.blue), 2, 16, QChar(u'0'))
                           .toUpper();
    return box;
}

QList<TemplateTextBox> TemplateBoxConversion::boxes(const MemeDocument& document,
                                                    const QHash<QUuid, double>& heightFractions)
{
    QList<TemplateTextBox> result;
    for (const MemeLayer& layer : document.layers) {
        const auto fraction = heightFractions.constFind(layer.id);
        // Layers without a measured height fraction are left out rather than given a guessed
        // height.
        if (fraction == heightFractions.constEnd())
            continue;
        if (auto converted = box(layer, *fraction))
            result.append(std::move(*converted));
    }
    return result;
}

} // namespace Domain
