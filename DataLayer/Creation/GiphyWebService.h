#pragma once

#include "DataLayer/Creation/GiphyListDTO.h"
#include "Domain/Memes/StickerSource.h"
#include "Domain/Memes/TemplateListing.h"
#include "Platform/Http.h"

#include <QMap>
#include <QUrl>
#include <memory>

namespace DataLayer {

// The GIF service's public API (version 1): pages of trending GIFs or stickers and of search results. Its
// answers are its own JSON, not the app server's envelope, and its requests carry no app headers. The key is
// sent in the query of every request and nowhere else.
class GiphyWebService {
public:
    enum class Kind { gifs, stickers };
    static constexpr int pageSize = 25;
    // The largest answer read; a page of records is a small fraction of it.
    static constexpr qint64 maximumAnswerBytes = 16 * 1024 * 1024;

    // `baseURL` is the API's base, "https://<host>/v1/" (plain http only for a loopback host, as in tests).
    GiphyWebService(QString apiKey, std::shared_ptr<Platform::Http> session, QUrl baseURL = productionBaseURL());

    // The deployment's GIF service host (Platform::BundleInfo) with "/v1/". A build without one gets a reserved
    // host that never resolves, so requests fail as "cannot find host".
    static QUrl productionBaseURL();
    // The bundle's "GiphyAPIKey" when it is a text, else the empty text.
    static QString productionAPIKey();
    // `server` (scheme, host and port) with "/v1/".
    static QUrl baseURL(const QUrl& server);

    Support::Task<GiphyListDTO> trending(Kind kind, int page, Support::CancelToken token = {}) const;
    // The query is sent as given.
    Support::Task<GiphyListDTO> search(Kind kind, QString query, int page, Support::CancelToken token = {}) const;

    // The GET for <base>/<kind>/<endpoint> with the base items and `items`, sorted by name. Throws
    // APIError::transport(-1000) when no URL can be formed.
    Platform::HttpRequest makeRequest(Kind kind, const QString& endpoint, const QMap<QString, QString>& items) const;

private:
    Support::Task<GiphyListDTO> fetch(Platform::HttpRequest request, Support::CancelToken token) const;

    QString m_apiKey;
    std::shared_ptr<Platform::Http> m_session;
    QUrl m_baseURL;
};

// Templates of the GIF service's GIFs and whether another page may follow.
Domain::TemplatePage mapGIFTemplates(const GiphyListDTO& answer, int page);
Domain::GiphyStickerPage mapGIFStickers(const GiphyListDTO& answer, int page);

} // namespace DataLayer
