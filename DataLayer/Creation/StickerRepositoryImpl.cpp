/*
 * Supplies sticker lists: the server's addresses with the shipped PNG pictures as the fallback,
 * links to shipped stickers under a base address, and pages of the GIF service's stickers mapped
 * by mapGIFStickers.
 */
#include "DataLayer/Creation/StickerRepositoryImpl.h"

#include "DataLayer/Api/Envelope.h"
#include "DataLayer/Creation/SecureURL.h"

#include <QDir>
#include <algorithm>

namespace DataLayer {

StickerRepositoryImpl::StickerRepositoryImpl(std::shared_ptr<MemeAPI> api, std::optional<QString> bundledDirectory,
                                             std::optional<QUrl> baseURL)
    : m_api(std::move(api)), m_bundledDirectory(std::move(bundledDirectory)), m_baseURL(std::move(baseURL))
{
}

QList<Domain::StickerSource> StickerRepositoryImpl::shippedStickers() const
{
    if (!m_bundledDirectory)
        return {};
    QStringList names = QDir(*m_bundledDirectory)
                            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    // ".png" is matched case-insensitively, and hidden files are listed too.
    names.removeIf([](const QString& name) { return !name.toLower().endsWith(QLatin1String(".png")); });
    // Sorting by code point gives an order independent of locale, so "B.png" comes before "a.png".
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return codePointLess(a, b); });
    QList<Domain::StickerSource> stickers;
    for (const QString& name : names)
        stickers.append(Domain::StickerSource::bundled(name));
    return stickers;
}

Support::Task<QList<Domain::StickerSource>> StickerRepositoryImpl::stickers()
{
    const auto api = m_api;
    const auto shipped = shippedStickers();
    QList<QString> texts;
    try {
        const QByteArray answer =
            co_await api->send(APIRequest::get(QStringLiteral("stickers/get.php"), {}, APIRequest::CachePolicy::fallBackToCache));
        // A failed exchange and an answer that does not decode both land in the catch below.
        texts = decodeEnvelope<QList<QString>>(answer);
    } catch (...) {
        // The list never fails: whatever goes wrong, the shipped stickers stand in.
        co_return shipped;
    }
    QList<Domain::StickerSource> stickers;
    for (const QString& text : texts) {
        // Entries that do not parse strictly are dropped one by one; the rest keep the server's
        // order.
        if (const auto url = strictURL(text))
            stickers.append(Domain::StickerSource::remote(*url));
    }
    // An empty or wholly unparsable server list also gives the shipped stickers.
    co_return stickers.isEmpty() ? shipped : stickers;
}

std::optional<QUrl> StickerRepositoryImpl::linkForBundled(const QString& name)
{
    if (!m_baseURL)
        return std::nullopt;
    QUrl url = *m_baseURL;
    QString path = url.path(QUrl::FullyDecoded);
    // A slash is added when the base path lacks one, so a base path "/app" gives
    // "/app/stickers/.../png/<name>"; the name is set in decoded form and QUrl encodes it.
    if (!path.endsWith(u'/'))
        path += u'/';
    url.setPath(path + shippedStickersPath + name, QUrl::DecodedMode);
    return url;
}

GiphyStickerRepositoryImpl::GiphyStickerRepositoryImpl(GiphyWebService giphy) : m_giphy(std::move(giphy)) {}

Support::Task<Domain::GiphyStickerPage> GiphyStickerRepositoryImpl::trendingStickers(int page, Support::CancelToken cancel)
{
    auto answer = m_giphy.trending(GiphyWebService::Kind::stickers, page, std::move(cancel));
    // The page number goes to the mapping along with the service's answer.
    co_return mapGIFStickers(co_await std::move(answer), page);
}

Support::Task<Domain::GiphyStickerPage> GiphyStickerRepositoryImpl::searchStickers(QString query, int page,
                                                                                  Support::CancelToken cancel)
{
    auto answer = m_giphy.search(GiphyWebService::Kind::stickers, std::move(query), page, std::move(cancel));
    co_return mapGIFStickers(co_await std::move(answer), page);
}

} // namespace DataLayer
