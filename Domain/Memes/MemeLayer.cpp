/*
 * Converts meme layers to and from JSON and answers questions about a layer's content, placement
 * and scale. Content and Placement are each written as one named case with its payload (keys "_0",
 * "_1" or "fileName") and read back by matching the case name. MemeLayer::toJson nests both under
 * its id and an optional placeholder. allowedScale combines the free layer's width bounds with a
 * caption's size bounds into one clamped factor.
 */
#include "Domain/Memes/MemeLayer.h"

#include "Support/Json/CaseReading.h"
#include "Support/Json/JsonWriting.h"
#include "Support/Text/Trimming.h"

#include <algorithm>
#include <cmath>

namespace Domain {

using namespace Support::Json;

QJsonObject MemeLayer::Content::toJson() const
{
    if (const auto* t = asText())
        return Support::Json::enumCase("text", {{"_0", t->text}, {"_1", t->style.toJson()}});
    if (const auto* s = asSticker())
        return Support::Json::enumCase("sticker", {{"_0", s->source.toJson()}});
    // Neither text nor sticker, so the variant holds an image and asImage() is not null.
    return Support::Json::enumCase("image", {{"fileName", asImage()->fileName}});
}

MemeLayer::Content MemeLayer::Content::fromJson(const QJsonValue& value)
{
    // Only these three names are accepted; anything that is neither "text" nor "sticker" is read
    // as an image.
    const EnumCase c = caseAmong(value, {"text", "sticker", "image"});
    if (c.name == u"text") {
        // Read in its own statement so "_0" is read before "_1"; C++ does not fix the order in
        // which function arguments are evaluated.
        QString text = required<QString>(c.values, "_0");
        return Content::text(std::move(text), requiredWith(c.values, "_1", TextStyle::fromJson));
    }
    if (c.name == u"sticker")
        return sticker(requiredWith(c.values, "_0", StickerSource::fromJson));
    return image(required<QString>(c.values, "fileName"));
}

QJsonObject MemeLayer::Placement::toJson() const
{
    if (const auto* f = asFree())
        return Support::Json::enumCase("free", {{"_0", f->transform.toJson()}});
    // Top, bottom and band carry no payload, so they are written with an empty object.
    if (isTop())
        return Support::Json::enumCase(QStringLiteral("top"), QJsonObject());
    if (isBottom())
        return Support::Json::enumCase(QStringLiteral("bottom"), QJsonObject());
    return Support::Json::enumCase(QStringLiteral("band"), QJsonObject());
}

MemeLayer::Placement MemeLayer::Placement::fromJson(const QJsonValue& value)
{
    const EnumCase c = caseAmong(value, {"free", "top", "bottom", "band"});
    if (c.name == u"free")
        return free(requiredWith(c.values, "_0", LayerTransform::fromJson));
    if (c.name == u"top")
        return top();
    if (c.name == u"bottom")
        return bottom();
    return band();
}

std::optional<LayerTransform> MemeLayer::transform() const
{
    if (const auto* f = placement.asFree())
        return f->transform;
    return std::nullopt;
}

std::optional<QString> MemeLayer::text() const
{
    if (const auto* t = content.asText())
        return t->text;
    return std::nullopt;
}

std::optional<TextStyle> MemeLayer::textStyle() const
{
    if (const auto* t = content.asText())
        return t->style;
    return std::nullopt;
}

bool MemeLayer::isUntypedPlaceholder() const
{
    // Content that is not text has no text, so it is tested as an empty string.
    return placeholder.has_value() && Support::Text::isBlank(text().value_or(QString()));
}

double MemeLayer::allowedScale(double proposed) const
{
    // The negated form also catches NaN, so zero, negative, NaN and infinite proposals all give 1.
    if (!(proposed > 0) || !std::isfinite(proposed))
        return 1;
    const auto* free = placement.asFree();
    // Only a free layer has a width to bound; other placements always give 1.
    if (!free)
        return 1;
    const double width = free->transform.width;
    // A width of zero, a negative width or NaN would make the division below meaningless, so these
    // give 1.
    if (!(width > 0))
        return 1;
    // Bounds are factors, not widths: for a width of 200 and a widest of 800, the upper factor is
    // 4.
    double upper = LayerTransform::widest / width;
    double lower = LayerTransform::narrowest / width;
    // A caption narrows both bounds by its size limits; a size of 0 skips this step to avoid
    // dividing by it.
    if (const auto* t = content.asText(); t && t->style.size > 0) {
        upper = std::min(TextStyle::largestSize / t->style.size, upper);
        lower = std::max(TextStyle::smallestSize / t->style.size, lower);
    }
    double scale = proposed;
    // Clamps up to the lower bound first, then down to the upper bound; with bounds 0.5 and 3, a
    // proposal of 4 becomes 3 and 0.2 becomes 0.5.
    if (scale <= lower)
        scale = lower;
    if (scale > upper)
        scale = upper;
    // Crossed bounds mean no factor meets both the width and the size limits, so the layer keeps
    // its scale.
    return upper >= lower ? scale : 1;
}

QJsonObject MemeLayer::toJson() const
{
    QJsonObject o{{"id", uuid(id)}, {"content", content.toJson()}, {"placement", placement.toJson()}};
    // The "placeholder" key is left out entirely when there is none.
    putOptional(o, "placeholder", placeholder, [](const QString& s) { return QJsonValue(s); });
    return o;
}

MemeLayer MemeLayer::fromJson(const QJsonValue& value)
{
    const QJsonObject o = decode<QJsonObject>(value, {});
    // Braced initialisation evaluates its elements left to right, so the fields are read in order.
    return MemeLayer{required<QUuid>(o, "id"), requiredWith(o, "content", Content::fromJson),
                     requiredWith(o, "placement", Placement::fromJson), optional<QString>(o, "placeholder")};
}

} // namespace Domain
