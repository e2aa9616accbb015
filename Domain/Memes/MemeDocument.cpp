/*
 * Answers questions about a meme document and applies its edits, and writes and reads its JSON
 * form. Queries walk `layers` in stacking order. Edits look a layer up by id, act on the first
 * match and stop. New layers are free layers appended on top with fresh ids. changeStyle regroups
 * the caption layers for a layout and puts them below every other layer. toJson and fromJson use
 * the same keys, and they write and read `style` and `effect` as raw names.
 */
#include "Domain/Memes/MemeDocument.h"

#include "Support/Json/JsonReading.h"
#include "Support/Json/JsonWriting.h"
#include "Support/Text/Trimming.h"

#include <QStringList>

namespace Domain {

using namespace Support::Json;
using Support::Text::isBlank;

namespace {
// A new layer is centred on the picture and unrotated, with the given width, a fresh id and no
// placeholder hint.
MemeLayer freeLayer(MemeLayer::Content content, double width)
{
    return MemeLayer{QUuid::createUuid(), std::move(content), MemeLayer::Placement::free({0.5, 0.5, width, 0}),
                     std::nullopt};
}

// Reads the string under `key` and turns it into an enum with `parse`; an unknown name throws
// dataCorrupted with the key and the offending text.
template<typename E>
E namedCase(const QJsonValue& value, const QString& key, std::optional<E> (*parse)(QStringView))
{
    const QString text = decode<QString>(value, key);
    const std::optional<E> found = parse(text);
    if (!found)
        throw JsonError(JsonError::Kind::dataCorrupted, key, QStringLiteral("cannot initialize from invalid value %1").arg(text));
    return *found;
}
} // namespace

bool MemeDocument::hasContent() const
{
    // A sound track counts as content even when every caption is blank.
    if (soundtrack)
        return true;
    // `!text` makes every non-text layer count whatever it holds; a caption counts only when it is
    // not blank.
    return std::any_of(layers.begin(), layers.end(), [](const MemeLayer& layer) {
        const auto* text = layer.content.asText();
        return !text || !isBlank(text->text);
    });
}

bool MemeDocument::hasMovingLayers() const
{
    return std::any_of(layers.begin(), layers.end(), [](const MemeLayer& layer) {
        const auto* sticker = layer.content.asSticker();
        // Only stickers from the GIF service move; images and stickers from other sources do not.
        return sticker && sticker->source.asGiphy();
    });
}

bool MemeDocument::isBlankTemplate() const
{
    // A photo or video background is never a blank template, even with no layers.
    return background.asTemplate() && !hasContent();
}

std::optional<QMap<QString, int>> MemeDocument::attachmentCounts() const
{
    QMap<QString, int> counts;
    for (const MemeLayer& layer : layers) {
        // Layout captions (top, bottom, band) are not counted; only freely placed layers are.
        if (!layer.placement.isFree())
            continue;
        if (const auto* text = layer.content.asText()) {
            // A blank free caption adds nothing; it does not even create a "text" key.
            if (!isBlank(text->text))
                counts["text"] += 1;
        } else if (const auto* sticker = layer.content.asSticker()) {
            counts[sticker->source.asGiphy() ? "gif" : "sticker"] += 1;
        } else {
            // Any layer that is neither a caption nor a sticker is counted as an image.
            counts["image"] += 1;
        }
    }
    // A document whose only layers are layout captions gives no map, not an empty one.
    if (counts.isEmpty())
        return std::nullopt;
    return counts;
}

QString MemeDocument::captionText() const
{
    QStringList texts;
    for (const MemeLayer& layer : layers) {
        // Only empty texts are dropped; a blank but non-empty one such as "  " is kept. For "A",
        // "", " B" the result is "A  B".
        if (const auto* text = layer.content.asText(); text && !text->text.isEmpty())
            texts.append(text->text);
    }
    return texts.join(u' ');
}

QList<QString> MemeDocument::assetFileNames() const
{
    QList<QString> names;
    for (const MemeLayer& layer : layers) {
        if (const auto* image = layer.content.asImage())
            names.append(image->fileName);
    }
    if (const auto* photo = background.asPhoto())
        names.append(photo->fileName);
    else if (const auto* video = background.asVideo())
        names.append(video->fileName);
    if (soundtrack) {
        if (const auto* file = soundtrack->source.asFile())
            names.append(file->fileName);
    }
    return names;
}

QUuid MemeDocument::addText(const QString& text, const std::optional<TextStyle>& style)
{
    TextStyle resolved = TextStyle::classic();
    if (style) {
        resolved = *style;
    } else {
        // Walking from the top finds the caption nearest the top, so a new caption copies the
        // caption added or raised most recently.
        for (auto it = layers.crbegin(); it != layers.crend(); ++it) {
            if (const auto* existing = it->content.asText()) {
                resolved = existing->style;
                break;
            }
        }
    }
    // Captions start at 80% of the picture width, stickers at 30%.
    layers.append(freeLayer(MemeLayer::Content::text(text, resolved), 0.8));
    return layers.last().id;
}

QUuid MemeDocument::addSticker(const StickerSource& source)
{
    layers.append(freeLayer(MemeLayer::Content::sticker(source), 0.3));
    return layers.last().id;
}

QUuid MemeDocument::addImage(const QString& fileName, double width)
{
    layers.append(freeLayer(MemeLayer::Content::image(fileName), width));
    return layers.last().id;
}

void MemeDocument::setText(const QString& text, const TextStyle& style, const QUuid& layerId)
{
    for (MemeLayer& layer : layers) {
        if (layer.id != layerId)
            continue;
        // A matching layer that is not a caption is left as it is, and the search ends at the
        // first match either way.
        if (layer.content.asText())
            layer.content = MemeLayer::Content::text(text, style);
        return;
    }
}

void MemeDocument::setTransform(const LayerTransform& transform, const QUuid& layerId)
{
    for (MemeLayer& layer : layers) {
        if (layer.id != layerId)
            continue;
        const auto* free = layer.placement.asFree();
        // Layout captions have no transform, so the call does nothing for them.
        if (!free)
            return;
        const double oldWidth = free->transform.width;
        // Numbers that are not finite would hide the layer and make the draft unwritable.
        const LayerTransform stored = transform.finite(free->transform);
        layer.placement = MemeLayer::Placement::free(stored);
        // The size scales with the width ratio. Widening from 0.4 to 0.6 turns size 0.1 into 0.15
        // before clamping; a zero or negative old width skips the scaling, which also avoids
        // dividing by zero.
        if (const auto* text = layer.content.asText(); text && oldWidth > 0 && stored.width != oldWidth) {
            TextStyle style = text->style;
            style.size = TextStyle::clampedSize(style.size * stored.width / oldWidth);
            layer.content = MemeLayer::Content::text(text->text, style);
        }
        return;
    }
}

void MemeDocument::remove(const QUuid& layerId)
{
    // Every layer with the id is removed, unless it is an untyped placeholder.
    layers.removeIf([&](const MemeLayer& layer) { return layer.id == layerId && !layer.isUntypedPlaceholder(); });
}

void MemeDocument::bringForward(const QUuid& layerId)
{
    for (qsizetype i = 0; i < layers.size(); ++i) {
        if (layers[i].id == layerId) {
            // One step toward the top; the topmost layer stays where it is.
            if (i + 1 < layers.size())
                layers.swapItemsAt(i, i + 1);
            return;
        }
    }
}

void MemeDocument::sendBackward(const QUuid& layerId)
{
    for (qsizetype i = 0; i < layers.size(); ++i) {
        if (layers[i].id == layerId) {
            // One step toward the bottom; the bottom layer stays where it is.
            if (i > 0)
                layers.swapItemsAt(i, i - 1);
            return;
        }
    }
}

QList<MemeLayer> MemeDocument::topAndBottomPair(const QString& top, const QString& bottom, const TextStyle& style)
{
    return {MemeLayer{QUuid::createUuid(), MemeLayer::Content::text(top, style), MemeLayer::Placement::top(),
                      std::nullopt},
            MemeLayer{QUuid::createUuid(), MemeLayer::Content::text(bottom, style), MemeLayer::Placement::bottom(),
                      std::nullopt}};
}

void MemeDocument::changeStyle(MemeStyle newStyle)
{
    // Returning early keeps the layer ids and order when the style does not change.
    if (newStyle == style)
        return;
    QList<MemeLayer> captions;
    QList<MemeLayer> others;
    // Both groups keep their relative order.
    for (const MemeLayer& layer : layers)
        (layer.content.asText() ? captions : others).append(layer);

    QList<MemeLayer> rebuilt;
    switch (newStyle) {
    case MemeStyle::freeform: {
        int number = 0;
        // Blank captions are dropped. Free captions keep their transforms. The first two kept
        // captions, if they are top or bottom ones, move to y 0.12 or 0.88; every other layout
        // caption goes to the middle at width 0.92. `number` also counts free captions, so a top
        // caption kept third lands at 0.5.
        for (MemeLayer layer : captions) {
            if (isBlank(layer.content.asText()->text))
                continue;
            if (!layer.placement.isFree()) {
                double centerY = 0.5;
                if (number < 2 && layer.placement.isTop())
                    centerY = 0.12;
                else if (number < 2 && layer.placement.isBottom())
                    centerY = 0.88;
                layer.placement = MemeLayer::Placement::free({0.5, centerY, 0.92, 0});
            }
            rebuilt.append(layer);
            ++number;
        }
        break;
    }
    case MemeStyle::topAndBottom: {
        TextStyle captionStyle = TextStyle::classic();
        // A band-font style is not carried over; the classic style is used in its place.
        if (!captions.isEmpty() && captions.first().content.asText()->style.font != TextStyle::band().font)
            captionStyle = captions.first().content.asText()->style;
        // The first caption becomes the top one, and all the others are joined into the bottom
        // one, empty texts included: "A", "", "C" gives top "A" and bottom " C".
        const QString top = captions.isEmpty() ? QString() : captions.first().content.asText()->text;
        QStringList rest;
        for (qsizetype i = 1; i < captions.size(); ++i)
            rest.append(captions[i].content.asText()->text);
        rebuilt = topAndBottomPair(top, rest.join(u' '), captionStyle);
        break;
    }
    // Both band layouts get a single band caption in the band style, joined from the non-empty
    // texts. It is made even when there were no captions at all.
    case MemeStyle::topOnly:
    case MemeStyle::bottomOnly: {
        QStringList texts;
        for (const MemeLayer& layer : captions) {
            if (!layer.content.asText()->text.isEmpty())
                texts.append(layer.content.asText()->text);
        }
        rebuilt.append(MemeLayer{QUuid::createUuid(), MemeLayer::Content::text(texts.join(u' '), TextStyle::band()),
                                 MemeLayer::Placement::band(), std::nullopt});
        break;
    }
    }
    // Captions go first so that stickers and images stack above them.
    layers = rebuilt + others;
    style = newStyle;
}

QJsonObject MemeDocument::toJson() const
{
    QJsonArray layerArray;
    for (const MemeLayer& layer : layers)
        layerArray.append(layer.toJson());
    QJsonObject o{{"id", uuid(id)},
                  {"background", background.toJson()},
                  {"style", rawValue(style)},
                  {"layers", layerArray},
                  {"createdAt", date(createdAt, "createdAt")}};
    putOptional(o, "soundtrack", soundtrack, [](const MemeSoundtrack& s) { return s.toJson(); });
    putOptional(o, "effect", effect, [](MemeEffect e) { return QJsonValue(rawValue(e)); });
    return o;
}

MemeDocument MemeDocument::fromJson(const QJsonValue& value)
{
    const QJsonObject o = decode<QJsonObject>(value, {});
    // `style` and `effect` go through namedCase, so an unknown raw name throws dataCorrupted and
    // does not fall back to a default.
    return MemeDocument{
        .id = required<QUuid>(o, "id"),
        .background = requiredWith(o, "background", MemeBackground::fromJson),
        .style = namedCase(requiredValue(o, "style"), "style", memeStyleFromRawValue),
        .layers = listWith(requiredValue(o, "layers"), "layers", MemeLayer::fromJson),
        .createdAt = required<Support::Date>(o, "createdAt"),
        .soundtrack = optionalWith(o, "soundtrack", MemeSoundtrack::fromJson),
        .effect = optionalWith(o, "effect",
                               [](const QJsonValue& v) { return namedCase(v, "effect", memeEffectFromRawValue); }),
    };
}

} // namespace Domain
