#pragma once

#include "Domain/Memes/MemeBackground.h"
#include "Domain/Memes/MemeLayer.h"
#include "Domain/Memes/MemeSoundtrack.h"
#include "Domain/Memes/MemeStyle.h"
#include "Support/Date.h"

#include <QMap>
#include <QUuid>

namespace Domain {

// The editable meme. Edits mutate this copy and never fail; an unknown layer id changes nothing. `id` and
// `createdAt` never change through an edit, and every added layer gets a fresh id.
struct MemeDocument {
    QUuid id;
    MemeBackground background;
    MemeStyle style = MemeStyle::freeform;
    // In stacking order: a later layer covers an earlier one.
    QList<MemeLayer> layers;
    Support::Date createdAt;
    std::optional<MemeSoundtrack> soundtrack;
    std::optional<MemeEffect> effect;

    // Any sticker or image, a caption that is not blank, or a sound track; the effect does not count.
    bool hasContent() const;
    // Any GIF-service sticker.
    bool hasMovingLayers() const;
    bool isBlankTemplate() const;
    // Counts over free layers only ("text", "gif", "sticker", "image"); none when nothing was counted.
    std::optional<QMap<QString, int>> attachmentCounts() const;
    // Every caption's text in order, empty ones left out, joined with one space.
    QString captionText() const;
    // Image layers in order, then a photo or video background, then an imported sound file.
    QList<QString> assetFileNames() const;

    // The style is the given one, else the last caption's, else the classic style.
    QUuid addText(const QString& text, const std::optional<TextStyle>& style = std::nullopt);
    QUuid addSticker(const StickerSource& source);
    // The width is taken as given.
    QUuid addImage(const QString& fileName, double width);
    void setText(const QString& text, const TextStyle& style, const QUuid& layerId);
    // Stores the transform as given, unclamped, except that fields that are not finite are replaced
    // (LayerTransform::finite, the layer's own transform standing in for not-a-number); a caption's size
    // follows its width change, within the caption sizes.
    void setTransform(const LayerTransform& transform, const QUuid& layerId);
    // Untyped placeholders stay: a template's empty caption slots cannot be removed.
    void remove(const QUuid& layerId);
    void bringForward(const QUuid& layerId);
    void sendBackward(const QUuid& layerId);
    // Rebuilds the captions for the new layout and puts them behind every sticker and image.
    void changeStyle(MemeStyle newStyle);

    // The top and bottom captions of the top-and-bottom layout, with fresh ids.
    static QList<MemeLayer> topAndBottomPair(const QString& top, const QString& bottom, const TextStyle& style);

    QJsonObject toJson() const;
    static MemeDocument fromJson(const QJsonValue& value);

    bool operator==(const MemeDocument&) const = default;
};

} // namespace Domain
