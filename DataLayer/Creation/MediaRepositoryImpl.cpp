/*
 * Turns a meme background into PreparedMedia: a local file, its kind (still, animated or video)
 * and its pixel size. prepare dispatches on the background. A template's picture comes from
 * download, which reuses the cache file named by cacheFileName or streams it in. Photos and videos
 * are resolved inside the assets folder through Domain::AssetFiles. Measuring runs MediaProbe on
 * the QtConcurrent pool and is awaited through QCoro, so the probe never blocks the caller's
 * thread. A cached template that fails to measure as a picture is removed, so the next call
 * fetches it again.
 */
#include "DataLayer/Creation/MediaRepositoryImpl.h"

#include "DataLayer/Api/APIError.h"
#include "DataLayer/Api/ResponseCache.h"
#include "DataLayer/Creation/MediaProbe.h"
#include "DataLayer/Creation/RemoteFileExtension.h"
#include "Domain/Memes/AssetFiles.h"
#include "Platform/Files.h"
#include "Platform/Paths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace DataLayer {

using Domain::PreparedMedia;

namespace {

QString lastComponent(const QString& path)
{
    // Messages carry only the file name, never the full path.
    return QFileInfo(path).fileName();
}

APIError unreadablePicture(const QString& name)
{
    return APIError::decoding(QStringLiteral("Unreadable picture: ") + name);
}

// The cached copy of a remote picture, fetched when it is not there yet.
Support::Task<QString> download(QUrl remote, QString cacheDirectory, std::shared_ptr<Platform::Http> session,
                                Support::CancelToken cancel)
{
    const QString file = QDir(cacheDirectory).filePath(MediaRepositoryImpl::cacheFileName(remote));
    // A cache hit needs no network. Only the file's existence is checked, not its content.
    if (QFileInfo::exists(file))
        co_return file;

    Platform::HttpRequest request;
    request.url = remote;
    request.maximumBytes = MediaRepositoryImpl::maximumTemplateBytes;
    // Written beside the cache file and renamed once whole; other statuses write nothing.
    const Platform::HttpResponse response = co_await session->download(std::move(request), file, std::move(cancel));
    if (response.status < 200 || response.status > 299)
        throw APIError::http(response.status);
    co_return file;
}

Support::Task<PreparedMedia> measurePicture(QString file)
{
    auto work = QtConcurrent::run([file] { return MediaProbe::measurePicture(file); });
    const std::optional<MediaProbe::Picture> picture = co_await work;
    if (!picture)
        throw unreadablePicture(lastComponent(file));
    // The probe floors the frame count at 1, so 1 means still and 2 or more means animated.
    co_return PreparedMedia{picture->frameCount > 1 ? PreparedMedia::Kind::animated : PreparedMedia::Kind::still,
                            QUrl::fromLocalFile(file), picture->pixelSize};
}

Support::Task<PreparedMedia> measureVideo(QString file)
{
    auto work = QtConcurrent::run([file] { return MediaProbe::measureVideo(file); });
    const MediaProbe::Video video = co_await work;
    switch (video.outcome) {
    case MediaProbe::Video::Outcome::measured:
        co_return PreparedMedia{PreparedMedia::Kind::video, QUrl::fromLocalFile(file), video.pixelSize};
    case MediaProbe::Video::Outcome::noVideoTrack:
        // A readable file without a video track becomes a decoding error rather than
        // MediaLoadingError.
        throw APIError::decoding(QStringLiteral("No video in ") + lastComponent(file));
    case MediaProbe::Video::Outcome::unreadable:
        break;
    }
    // Only the unreadable outcome reaches this line, and it carries the probe's failure text.
    throw MediaLoadingError(QStringLiteral("Cannot open %1: %2").arg(lastComponent(file), video.failure));
}

} // namespace

MediaRepositoryImpl::MediaRepositoryImpl(QString cacheDirectory, std::shared_ptr<Platform::Http> session)
    : m_cacheDirectory(std::move(cacheDirectory)), m_session(std::move(session))
{
}

std::shared_ptr<MediaRepositoryImpl> MediaRepositoryImpl::makeDefault(const Platform::Paths& paths,
                                                                      std::shared_ptr<Platform::Http> session)
{
    Platform::Files::makePrivateFolder(paths.caches());
    return std::make_shared<MediaRepositoryImpl>(QDir(paths.caches()).filePath(QStringLiteral("TemplateMedia")),
                                                 std::move(session));
}

QString MediaRepositoryImpl::cacheFileName(const QUrl& remote)
{
    const QByteArray digest =
        QCryptographicHash::hash(remote.toString(QUrl::FullyEncoded).toUtf8(), QCryptographicHash::Sha256);
    return hexPairs(digest).join(QString()) + u'.' + remoteFileExtension(remote, QStringLiteral("img"));
}

Support::Task<PreparedMedia> MediaRepositoryImpl::prepare(Domain::MemeBackground background, QUrl assets,
                                                          Support::CancelToken cancel)
{
    if (const Domain::Template* chosen = background.asTemplate()) {
        const QString file = co_await download(chosen->imageURL, m_cacheDirectory, m_session, std::move(cancel));
        // Only measuring sits inside the try. A failed download throws before a file exists, so
        // nothing is removed there.
        try {
            co_return co_await measurePicture(file);
        } catch (const APIError&) {
            // A page that is no picture (a captive portal's answer, say) must not stay cached for good.
            Platform::Files::remove(file);
            throw;
        }
    }
    if (const auto* photo = background.asPhoto()) {
        // Names from a stored document are one plain name inside the assets folder, or a missing file.
        const auto file = Domain::AssetFiles::path(assets, photo->fileName);
        if (!file)
            throw unreadablePicture(photo->fileName);
        co_return co_await measurePicture(*file);
    }
    // The remaining case is a video background.
    const auto* video = background.asVideo();
    const auto file = Domain::AssetFiles::path(assets, video->fileName);
    if (!file)
        throw MediaLoadingError(QStringLiteral("Cannot open %1: not a file of the assets folder").arg(video->fileName));
    co_return co_await measureVideo(*file);
}

} // namespace DataLayer
