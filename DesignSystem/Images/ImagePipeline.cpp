/*
 * Serves decoded pictures keyed by URL and size. A memory-cache hit returns at once, and a key
 * already loading joins that shared task. Otherwise a new flight is started and registered in
 * m_inFlight. The flight's coroutine reads the URL cache or downloads, decodes on a worker thread,
 * then clears its in-flight entry and fills the memory cache itself, so waiters that leave do not
 * stop it. Flight ids keep a finishing load from erasing an entry that belongs to another flight
 * under the same key.
 */
#include "DesignSystem/Images/ImagePipeline.h"

#include "DesignSystem/Images/ImageDecoding.h"
#include "DesignSystem/Images/ImageLoadError.h"
#include "Platform/Http.h"
#include "Platform/Paths.h"

#include <QDir>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace DesignSystem {

ImagePipeline::ImagePipeline(std::shared_ptr<Platform::Http> http, std::optional<QString> cacheFolder,
                             Configuration configuration)
    : m_http(std::move(http))
    , m_urlCache(std::make_shared<ImageURLCache>(std::move(cacheFolder), configuration.urlCache))
{
    m_memory.setMaxCost(configuration.memoryCostLimit);
}

std::shared_ptr<ImagePipeline> ImagePipeline::shared()
{
    static const std::shared_ptr<ImagePipeline> pipeline = std::make_shared<ImagePipeline>(
        std::make_shared<Platform::NetworkHttp>(), cacheFolder(Platform::Paths::standard().caches()));
    return pipeline;
}

QString ImagePipeline::cacheFolder(const QString& caches)
{
    return QDir(caches).filePath(QStringLiteral("ImagePipeline"));
}

QString ImagePipeline::cacheKey(const QUrl& url, int maxPixelSize)
{
    return url.toString(QUrl::FullyEncoded) + QLatin1Char('#') + QString::number(maxPixelSize);
}

Support::Task<LoadedImage> ImagePipeline::image(QUrl url, int maxPixelSize)
{
    // Holding self keeps the pipeline alive across the suspensions below, even if every caller
    // drops its reference.
    auto self = shared_from_this();
    const QString key = cacheKey(url, maxPixelSize);
    if (const Box* box = m_memory.object(key))
        co_return box->value;

    if (const auto flight = m_inFlight.constFind(key); flight != m_inFlight.constEnd()) {
        // Copied into a local before awaiting, because land() can erase the map entry while this
        // waiter is suspended.
        const Support::SharedTask<LoadedImage> joined = flight->task;
        co_return co_await joined;
    }

    // Ids start at 1 and grow with each flight, so land() can tell this flight's entry from any
    // other under the same key.
    const quint64 id = ++m_nextFlight;
    Support::Task<LoadedImage> job = load(self, key, url, maxPixelSize, id);
    Support::SharedTask<LoadedImage> task(std::move(job));
    // A load refused before its first suspension has already ended and must not linger as in flight.
    if (!task.isDone())
        m_inFlight.insert(key, Flight{id, task});
    co_return co_await task;
}

Support::Task<LoadedImage> ImagePipeline::load(std::shared_ptr<ImagePipeline> self, QString key, QUrl url,
                                               int maxPixelSize, quint64 id)
{
    // The shared job itself caches and clears its entry, so no waiter has to stay to finish it.
    try {
        // Covers the URL check, the cache lookup, the download and the decode; every failure
        // surfaces here as an exception.
        Support::Task<LoadedImage> job = downloadAndDecode(self->m_http, self->m_urlCache, url, maxPixelSize);
        LoadedImage value = co_await std::move(job);
        self->land(key, id);
        // Weighted by memoryCost, the decoded bitmap bytes; QCache evicts the least recently used
        // entries to fit and drops an entry that costs more than the whole limit.
        self->m_memory.insert(key, new Box{value}, memoryCost(value));
        co_return value;
    } catch (...) {
        // Failures clear the entry too, so they are never remembered and the next request starts a
        // new flight.
        self->land(key, id);
        throw;
    }
}

void ImagePipeline::land(const QString& key, quint64 id)
{
    const auto flight = m_inFlight.constFind(key);
    // Only this flight's own entry is erased; an entry with another id belongs to a different
    // load.
    if (flight != m_inFlight.constEnd() && flight->id == id)
        m_inFlight.erase(flight);
}

Support::Task<LoadedImage> ImagePipeline::downloadAndDecode(std::shared_ptr<Platform::Http> http,
                                                            std::shared_ptr<ImageURLCache> urlCache, QUrl url,
                                                            int maxPixelSize)
{
    // Outside input never reaches a loader unless it is https (or http to this machine).
    if (!Platform::isAllowedRemoteURL(url)) {
        // A refused plain http URL maps to insecureConnection; any other scheme maps to
        // unsupportedURL.
        const bool isHttp = url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0;
        throw Platform::TransportError(isHttp ? Platform::TransportError::insecureConnection
                                              : Platform::TransportError::unsupportedURL,
                                       QStringLiteral("refused image URL"));
    }

    // Awaited work is made in named locals first: GCC 12 destroys temporaries of an awaiting full-expression
    // twice.
    QFuture<std::optional<QByteArray>> lookup = QtConcurrent::run([urlCache, url] { return urlCache->data(url); });
    // The disk lookup runs on a thread-pool thread; nullopt means no cached bytes, so the network
    // is asked.
    std::optional<QByteArray> body = co_await lookup;
    // Stays false for bytes that came from the URL cache, so they are never written back.
    bool storable = false;
    if (!body) {
        Platform::HttpRequest request;
        request.url = url;
        request.maximumBytes = maximumDownloadBytes;
        Support::Task<Platform::HttpResponse> exchange = http->send(std::move(request));
        const Platform::HttpResponse response = co_await std::move(exchange);
        // Only 2xx answers go on; a 404, for example, throws BadServerResponse before anything is
        // cached.
        if (response.status < 200 || response.status > 299)
            throw ImageLoadError(ImageLoadError::Kind::BadServerResponse);
        // A success whose Cache-Control contains no-store is still decoded but is not kept.
        storable = ImageURLCache::isStorable(response.status, response.header("Cache-Control").value_or(QByteArray()));
        body = response.body;
    }

    // The bytes are copied into the task, so decoding and the disk write both happen off the
    // awaiting thread.
    QFuture<ImageRef> decoding = QtConcurrent::run([urlCache, url, bytes = *body, storable, maxPixelSize] {
        ImageRef decoded = decodeImage(bytes, maxPixelSize);
        // Bytes that are no picture are not kept: answered from the cache forever, they would never load.
        if (decoded && storable)
            urlCache->store(url, bytes);
        return decoded;
    });
    const ImageRef image = co_await decoding;
    // A null result covers both empty bytes and bytes that are no picture.
    if (!image)
        throw ImageLoadError(ImageLoadError::Kind::CannotDecodeContentData);
    co_return LoadedImage{image};
}

} // namespace DesignSystem
