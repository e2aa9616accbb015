#pragma once

#include "Domain/Memes/MediaRepository.h"
#include "Platform/Http.h"

#include <QString>
#include <memory>

namespace Platform {
class Paths;
}

namespace DataLayer {

// A video background that cannot be opened as media.
class MediaLoadingError : public Support::Error {
public:
    using Support::Error::Error;
};

// Makes a document's background ready for rendering: a template's picture is fetched once into a cache
// folder (<SHA-256 of the address>.<extension>) and measured; photos and videos in the assets folder are only
// measured. Measuring runs on the thread pool.
class MediaRepositoryImpl final : public Domain::MediaRepository {
public:
    // The largest template picture fetched: far above any template, GIFs included.
    static constexpr qint64 maximumTemplateBytes = 128 * 1024 * 1024;

    MediaRepositoryImpl(QString cacheDirectory, std::shared_ptr<Platform::Http> session);

    // The cache in the user's Caches folder + "TemplateMedia". Creates the Caches folder (not "TemplateMedia");
    // throws Platform::FileError when it cannot.
    static std::shared_ptr<MediaRepositoryImpl> makeDefault(const Platform::Paths& paths,
                                                            std::shared_ptr<Platform::Http> session);

    QString cacheDirectory() const { return m_cacheDirectory; }
    // The cache file's name for a remote address.
    static QString cacheFileName(const QUrl& remote);

    // A template's picture streams into the cache and appears there only once whole: a cut-off or undecodable
    // answer leaves nothing. Fails with Platform::TransportError (also for an answer larger than
    // maximumTemplateBytes) or CancellationError while fetching, APIError::http for a status
    // outside 200 to 299, Platform::FileError when the cache cannot be written, APIError::decoding
    // ("Unreadable picture: <name>", "No video in <name>") and MediaLoadingError when the media cannot be read.
    Support::Task<Domain::PreparedMedia> prepare(Domain::MemeBackground background, QUrl assets,
                                                 Support::CancelToken cancel = {}) override;

private:
    QString m_cacheDirectory;
    std::shared_ptr<Platform::Http> m_session;
};

} // namespace DataLayer
