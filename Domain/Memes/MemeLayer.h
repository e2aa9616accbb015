#pragma once

#include "Domain/Memes/LayerTransform.h"
#include "Domain/Memes/StickerSource.h"
#include "Domain/Memes/TextStyle.h"

#include <QUuid>
#include <optional>
#include <variant>

namespace Domain {

// One element drawn over a meme's background: a caption, a sticker or a picture, and where it sits.
struct MemeLayer {
    struct Content {
        // A caption; the text may be empty.
        struct Text {
            QString text;
            TextStyle style;
            bool operator==(const Text&) const = default;
        };
        struct Sticker {
            StickerSource source;
            bool operator==(const Sticker&) const = default;
        };
        // A picture imported by the user, in the document's assets folder.
        struct Image {
            QString fileName;
            bool operator==(const Image&) const = default;
        };

        std::variant<Text, Sticker, Image> value;

        static Content text(QString text, TextStyle style) { return {Text{std::move(text), std::move(style)}}; }
        static Content sticker(StickerSource source) { return {Sticker{std::move(source)}}; }
        static Content image(QString fileName) { return {Image{std::move(fileName)}}; }
        const Text* asText() const { return std::get_if<Text>(&value); }
        const Sticker* asSticker() const { return std::get_if<Sticker>(&value); }
        const Image* asImage() const { return std::get_if<Image>(&value); }

        QJsonObject toJson() const;
        static Content fromJson(const QJsonValue& value);

        bool operator==(const Content&) const = default;
    };

    // Only free layers carry geometry; the renderer frames the others itself.
    struct Placement {
        struct Free {
            LayerTransform transform;
            bool operator==(const Free&) const = default;
        };
        // The top and bottom captions of the top-and-bottom layout.
        struct Top {
            bool operator==(const Top&) const = default;
        };
        struct Bottom {
            bool operator==(const Bottom&) const = default;
        };
        // The caption in the band of the top-only and bottom-only layouts.
        struct Band {
            bool operator==(const Band&) const = default;
        };

        std::variant<Free, Top, Bottom, Band> value;

        static Placement free(LayerTransform transform) { return {Free{transform}}; }
        static Placement top() { return {Top{}}; }
        static Placement bottom() { return {Bottom{}}; }
        static Placement band() { return {Band{}}; }
        const Free* asFree() const { return std::get_if<Free>(&value); }
        bool isFree() const { return asFree() != nullptr; }
        bool isTop() const { return std::holds_alternative<Top>(value); }
        bool isBottom() const { return std::holds_alternative<Bottom>(value); }
        bool isBand() const { return std::holds_alternative<Band>(value); }

        QJsonObject toJson() const;
        static Placement fromJson(const QJsonValue& value);

        bool operator==(const Placement&) const = default;
    };

    QUuid id;
    Content content;
    Placement placement;
    // The hint shown while a template's caption is empty.
    std::optional<QString> placeholder;

    std::optional<LayerTransform> transform() const;
    std::optional<QString> text() const;
    std::optional<TextStyle> textStyle() const;
    // A caption slot of a template that was never typed into: it has a placeholder and blank text.
    bool isUntypedPlaceholder() const;
    // The scale factor actually allowed for a proposed one, keeping the width between the narrowest and the
    // widest layer and a caption's size within the caption sizes; 1 when no factor can.
    double allowedScale(double proposed) const;

    QJsonObject toJson() const;
    static MemeLayer fromJson(const QJsonValue& value);

    bool operator==(const MemeLayer&) const = default;
};

} // namespace Domain
