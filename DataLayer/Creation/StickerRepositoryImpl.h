#pragma once

#include "DataLayer/Api/MemeAPI.h"
#include "DataLayer/Creation/GiphyWebService.h"
#include "Domain/Memes/GiphyStickerRepository.h"
#include "Domain/Memes/StickerRepository.h"

#include <QUrl>
#include <memory>
#include <optional>

namespace DataLayer {

// The app's own stickers: the pictures the server lists, or else the PNG pictures shipped in a folder of the
// app; and the web address under which a shipped sticker is published.
class StickerRepositoryImpl final : public Domain::StickerRepository {
public:
    static inline const QString shippedStickersPath = QStringLiteral("stickers/599511-smileys-flaticon-emojis/png/");

    StickerRepositoryImpl(std::shared_ptr<MemeAPI> api, std::optional<QString> bundledDirectory = std::nullopt,
                          std::optional<QUrl> baseURL = std::nullopt);

    // The server's list in its order; the shipped list when the server cannot give a usable one.
    Support::Task<QList<Domain::StickerSource>> stickers() override;
    // None without a base address; the name is not checked against the shipped folder.
    std::optional<QUrl> linkForBundled(const QString& name) override;

    // The shipped PNG pictures, sorted by code point.
    QList<Domain::StickerSource> shippedStickers() const;

private:
    std::shared_ptr<MemeAPI> m_api;
    std::optional<QString> m_bundledDirectory;
    std::optional<QUrl> m_baseURL;
};

// Pages of the GIF service's stickers.
class GiphyStickerRepositoryImpl final : public Domain::GiphyStickerRepository {
public:
    explicit GiphyStickerRepositoryImpl(GiphyWebService giphy);

    Support::Task<Domain::GiphyStickerPage> trendingStickers(int page, Support::CancelToken cancel = {}) override;
    // The query goes to the service as given.
    Support::Task<Domain::GiphyStickerPage> searchStickers(QString query, int page,
                                                           Support::CancelToken cancel = {}) override;

private:
    GiphyWebService m_giphy;
};

} // namespace DataLayer
