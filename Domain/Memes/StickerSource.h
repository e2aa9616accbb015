#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>
#include <variant>

namespace Domain {

// A sticker of the GIF service.
struct GiphySticker {
    QString id;
    QUrl previewURL;
    QUrl imageURL;

    QJsonObject toJson() const;
    static GiphySticker fromJson(const QJsonValue& value);

    bool operator==(const GiphySticker&) const = default;
};

// Where a sticker's picture comes from.
struct StickerSource {
    // A built-in sticker by its name (any text, also empty).
    struct Bundled {
        QString name;
        bool operator==(const Bundled&) const = default;
    };
    // A sticker picture at a web address (the stickers the app's server lists).
    struct Remote {
        QUrl url;
        bool operator==(const Remote&) const = default;
    };

    std::variant<Bundled, Remote, GiphySticker> value;

    static StickerSource bundled(QString name) { return {Bundled{std::move(name)}}; }
    static StickerSource remote(QUrl url) { return {Remote{std::move(url)}}; }
    static StickerSource giphy(GiphySticker sticker) { return {std::move(sticker)}; }

    const Bundled* asBundled() const { return std::get_if<Bundled>(&value); }
    const Remote* asRemote() const { return std::get_if<Remote>(&value); }
    const GiphySticker* asGiphy() const { return std::get_if<GiphySticker>(&value); }

    // Only GIF-service stickers move; a remote address naming a GIF file does not count.
    bool isAnimated() const { return asGiphy() != nullptr; }

    QJsonObject toJson() const;
    static StickerSource fromJson(const QJsonValue& value);

    bool operator==(const StickerSource&) const = default;
};

// One page of a GIF-service sticker listing.
struct GiphyStickerPage {
    QList<GiphySticker> stickers;
    bool hasMore = false;

    static GiphyStickerPage empty() { return {}; }

    bool operator==(const GiphyStickerPage&) const = default;
};

} // namespace Domain
