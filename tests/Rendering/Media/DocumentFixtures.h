/*
 * Small factories that fill in the fields a rendering test does not care about, so a test states
 * only content and placement. Every call draws a new random UUID, documents get a fixed photo
 * background, and the layers made by caption, sticker and image are passed to document in drawing
 * order.
 */
#pragma once

#include "Domain/Memes/MemeDocument.h"

#include <QUuid>

// Documents for the rendering tests, built layer by layer.
namespace DocumentFixtures {

inline Domain::MemeDocument document(Domain::MemeStyle style, QList<Domain::MemeLayer> layers = {})
{
    // The background is a photo named background.jpg, the date is default-constructed and the last
    // two fields are left empty.
    return Domain::MemeDocument{QUuid::createUuid(), Domain::MemeBackground::photo(QStringLiteral("background.jpg")),
                                style, std::move(layers), Support::Date{}, std::nullopt, std::nullopt};
}

// Only these four fields are set and the rest keep LayerTransform's defaults; rotation defaults to
// 0.
inline Domain::LayerTransform placed(double centerX, double centerY, double width, double rotation = 0)
{
    Domain::LayerTransform transform;
    transform.centerX = centerX;
    transform.centerY = centerY;
    transform.width = width;
    transform.rotation = rotation;
    return transform;
}

inline Domain::MemeLayer caption(const QString& text, Domain::MemeLayer::Placement placement,
                                 const Domain::TextStyle& style = Domain::TextStyle::classic())
{
    // Each call takes a new UUID, so two captions with the same text are still distinct layers;
    // the last field is left empty.
    return {QUuid::createUuid(), Domain::MemeLayer::Content::text(text, style), std::move(placement), std::nullopt};
}

inline Domain::MemeLayer sticker(const Domain::StickerSource& source, Domain::MemeLayer::Placement placement)
{
    return {QUuid::createUuid(), Domain::MemeLayer::Content::sticker(source), std::move(placement), std::nullopt};
}

inline Domain::MemeLayer image(const QString& fileName, Domain::MemeLayer::Placement placement)
{
    return {QUuid::createUuid(), Domain::MemeLayer::Content::image(fileName), std::move(placement), std::nullopt};
}

inline Domain::StickerSource giphy(const QUrl& url)
{
    // The id is fixed to "g1" and the same url fills both URL fields.
    return Domain::StickerSource::giphy(Domain::GiphySticker{QStringLiteral("g1"), url, url});
}

} // namespace DocumentFixtures
