#pragma once

#include "DesignSystem/Images/ImageURLCache.h"
#include "DesignSystem/Images/LoadedImage.h"
#include "Support/Async/SharedTask.h"
#include "Support/Async/Task.h"

#include <QCache>
#include <QHash>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

namespace Platform {
class Http;
}

namespace DesignSystem {

// Loads remote pictures for the screens: downloads through its own URL cache (kept on disk, answers whatever
// their age), decodes off the main thread straight to the size asked for, keeps decoded pictures in a memory
// cache weighted by their bitmap bytes, and lets concurrent requests for one picture share one download.
// Only https is fetched (http only from loopback addresses). Use it on the main thread.
class ImagePipeline : public std::enable_shared_from_this<ImagePipeline> {
public:
    // The largest picture downloaded; a larger answer fails as Platform::TransportError without being read whole.
    static constexpr qint64 maximumDownloadBytes = 64 * 1024 * 1024;

    struct Configuration {
        qint64 memoryCostLimit = memoryCacheCostLimit;
        ImageURLCache::Limits urlCache{};
    };

    // `cacheFolder` holds the URL cache on disk; without one it lives in memory only.
    ImagePipeline(std::shared_ptr<Platform::Http> http, std::optional<QString> cacheFolder, Configuration configuration);
    ImagePipeline(std::shared_ptr<Platform::Http> http, std::optional<QString> cacheFolder)
        : ImagePipeline(std::move(http), std::move(cacheFolder), Configuration{}) {}

    // The process's pipeline, made on first use (on the main thread) over the standard Caches folder.
    static std::shared_ptr<ImagePipeline> shared();
    // The URL cache's folder inside a Caches folder.
    static QString cacheFolder(const QString& caches);

    // The picture at `url` decoded at most `maxPixelSize` pixels on its longest side. Throws
    // Platform::TransportError for transport failures and refused URLs, ImageLoadError for an HTTP error status
    // or bytes that are no picture. Failures are not remembered; the next call tries again. A waiter that goes
    // away does not stop the shared download: the others, and the cache, still get it.
    Support::Task<LoadedImage> image(QUrl url, int maxPixelSize);

    // The URL's full text, "#", and the size: one URL at two sizes is two entries.
    static QString cacheKey(const QUrl& url, int maxPixelSize);

    qsizetype inFlightCount() const { return m_inFlight.size(); }
    bool hasMemoryEntry(const QString& key) const { return m_memory.contains(key); }
    qsizetype memoryEntryCount() const { return m_memory.count(); }

private:
    struct Box {
        LoadedImage value;
    };
    struct Flight {
        quint64 id = 0;
        Support::SharedTask<LoadedImage> task;
    };

    static Support::Task<LoadedImage> load(std::shared_ptr<ImagePipeline> self, QString key, QUrl url,
                                           int maxPixelSize, quint64 id);
    static Support::Task<LoadedImage> downloadAndDecode(std::shared_ptr<Platform::Http> http,
                                                        std::shared_ptr<ImageURLCache> urlCache, QUrl url,
                                                        int maxPixelSize);
    void land(const QString& key, quint64 id);

    std::shared_ptr<Platform::Http> m_http;
    std::shared_ptr<ImageURLCache> m_urlCache;
    QCache<QString, Box> m_memory;
    QHash<QString, Flight> m_inFlight;
    quint64 m_nextFlight = 0;
};

} // namespace DesignSystem
