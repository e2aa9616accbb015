/*
 * Builds new documents with caption layers that suit the background. A template with text boxes
 * gives one free caption per box, with the box's font, colour, place and hint, in the freeform
 * style. Any other background gives an empty classic top-and-bottom pair. The overloads without a
 * date use the system clock. The caption overloads build the document first, then write the
 * captions into the layers by index, and shrink them with fittedSize when the template's picture
 * size is known.
 */
#include "Domain/Memes/MemeDocumentFactory.h"

#include "Support/Async/Clock.h"
#include "Support/Text/TextMeasures.h"
#include "Support/Text/Trimming.h"

#include <cmath>

namespace Domain {

namespace {
// Lengths in characters of the text's lines; only a lone line feed splits ("\r\n" is one character).
QList<qsizetype> lineLengths(const QString& text)
{
    // The list starts with one empty line, so empty text gives [0]. Grapheme clusters are counted,
    // so "ab\nc" gives [2, 1], while "\r\n" is one two-unit cluster and does not split.
    QList<qsizetype> lengths{0};
    const QList<qsizetype> bounds = Support::Text::graphemeBoundaries(text);
    for (qsizetype i = 0; i + 1 < bounds.size(); ++i) {
        if (bounds[i + 1] - bounds[i] == 1 && text[bounds[i]] == u'\n')
            lengths.append(0);
        else
            lengths.last() += 1;
    }
    return lengths;
}
} // namespace

MemeLayer MemeDocumentFactory::boxLayer(const TemplateTextBox& box)
{
    TextStyle style = TextStyle::classic();
    style.font = MemeFont::named(box.fontName);
    // Server values can lie outside the caption sizes (a point size of 200 would be half the picture).
    if (box.pointSize > 0)
        style.size = TextStyle::clampedSize(box.pointSize / 400);
    style.fill = RGBAColor::white();
    if (box.textColorHex) {
        // Colour text that cannot be read keeps the white fill.
        if (const auto color = RGBAColor::fromHex(*box.textColorHex))
            style.fill = *color;
    }
    const bool impact = style.font == MemeFont::impact();
    // Only Impact gets the black outline and capitals; every other font has neither.
    style.outline = impact ? std::optional(RGBAColor::black()) : std::nullopt;
    style.allCaps = impact;

    std::optional<QString> placeholder;
    if (box.text) {
        const QString trimmed = Support::Text::trimmedWhitespaceAndNewlines(*box.text);
        if (!trimmed.isEmpty())
            placeholder = trimmed;
    }
    // Only the lower limit is applied. A NaN width fails the comparison and stays NaN until
    // finite() swaps it for 0.8.
    const double width = box.width <= LayerTransform::narrowest ? LayerTransform::narrowest : box.width;
    // Server numbers that are not finite fall back to where a new caption sits.
    const LayerTransform transform =
        LayerTransform{box.x + box.width * 0.5, box.y + box.height * 0.5, width, 0}.finite({0.5, 0.5, 0.8, 0});
    return MemeLayer{QUuid::createUuid(), MemeLayer::Content::text(QString(), style),
                     MemeLayer::Placement::free(transform), placeholder};
}

MemeDocument MemeDocumentFactory::make(const MemeBackground& background)
{
    return make(background, Support::SystemClock().now());
}

MemeDocument MemeDocumentFactory::make(const MemeBackground& background, Support::Date createdAt)
{
    MemeDocument document{QUuid::createUuid(), background, MemeStyle::topAndBottom, {}, createdAt, std::nullopt,
                          std::nullopt};
    const Template* t = background.asTemplate();
    // A template without boxes is treated like a photo: a top-and-bottom pair.
    if (t && !t->textBoxes.isEmpty()) {
        for (const TemplateTextBox& box : t->textBoxes)
            document.layers.append(boxLayer(box));
        document.style = MemeStyle::freeform;
    } else {
        document.layers = MemeDocument::topAndBottomPair(QString(), QString(), TextStyle::classic());
    }
    return document;
}

MemeDocument MemeDocumentFactory::make(const MemeBackground& background, const QList<QString>& captions)
{
    return make(background, captions, Support::SystemClock().now());
}

MemeDocument MemeDocumentFactory::make(const MemeBackground& background, const QList<QString>& captions,
                                       Support::Date createdAt)
{
    MemeDocument document = make(background, createdAt);
    std::optional<double> aspect;
    QList<TemplateTextBox> boxes;
    if (const Template* t = background.asTemplate()) {
        boxes = t->textBoxes;
        // Requiring a width of at least 1 keeps the division away from zero.
        if (t->pixelSize && t->pixelSize->width >= 1)
            aspect = double(t->pixelSize->height) / double(t->pixelSize->width);
    }
    // Extra captions are ignored, and layers beyond the captions stay empty. A non-text layer
    // still uses up its caption's index.
    for (qsizetype i = 0; i < document.layers.size() && i < captions.size(); ++i) {
        MemeLayer& layer = document.layers[i];
        const auto* text = layer.content.asText();
        if (!text)
            continue;
        TextStyle style = text->style;
        // Fitting needs a box at the same index as well as a known aspect.
        if (aspect && i < boxes.size())
            style.size = fittedSize(captions[i], style, boxes[i], *aspect);
        layer.content = MemeLayer::Content::text(captions[i], style);
    }
    return document;
}

double MemeDocumentFactory::fittedSize(const QString& text, const TextStyle& style, const TemplateTextBox& box,
                                       double aspect)
{
    // A size that is no number, or infinite, has no quarter to keep: the smallest caption size.
    if (!std::isfinite(style.size))
        return TextStyle::smallestSize;
    double size = style.size;
    // The size never shrinks below a quarter of its start, nor below the smallest caption size.
    double lowest = size * 0.25;
    if (lowest <= TextStyle::smallestSize)
        lowest = TextStyle::smallestSize;
    const double characterWidth = style.allCaps ? 0.55 : 0.5;
    // A start size at or below the floor returns the floor, which can be larger than the start
    // size.
    if (!(size > lowest))
        return lowest;
    const QList<qsizetype> lines = lineLengths(text);
    while (true) {
        // The box width and the size are both fractions of the picture width, so the ratio gives
        // characters per row. For example, width 0.8 at size 0.1 with capitals gives 0.8 / 0.055,
        // floored to 14.
        const double perLine = std::floor(box.width / (characterWidth * size));
        qint64 rows = 0;
        for (const qsizetype length : lines) {
            // A box too wide (or not finite) to count characters in holds each line on one row.
            if (!std::isfinite(perLine) || perLine > 1e15) {
                rows += 1;
                continue;
            }
            const double n = std::max(perLine, 1.0);
            // Each line needs at least one row: 20 characters at 14 per row need 2 rows.
            rows += std::max<qint64>(qint64(std::ceil(double(length) / n)), 1);
        }
        // Rows are 1.2 sizes tall, and multiplying by the aspect turns the box height into
        // picture-width units. In the example, 0.24 exceeds a box 0.2 high on a square picture;
        // shrinking by 8% three times gives about 0.0779, which fits on 2 rows of 18.
        if (1.2 * size * double(rows) <= aspect * box.height)
            return size;
        size *= 0.92;
        if (!(size > lowest))
            return lowest;
    }
}

} // namespace Domain
