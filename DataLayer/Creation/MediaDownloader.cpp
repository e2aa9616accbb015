/*
 * Downloads a remote media address into a freshly named file in the temporary folder through the
 * shared session and returns the local file URL. The session's download writes the body to the
 * target path. This code picks the name and turns a status outside 2xx into APIError::server.
 */
#include "DataLayer/Creation/MediaDownloader.h"

#include "DataLayer/Api/APIError.h"
#include "DataLayer/Creation/RemoteFileExtension.h"
#include "Support/Ids.h"

#include <QDir>

namespace DataLayer {

MediaDownloader::MediaDownloader(std::shared_ptr<Platform::Http> session, QString temporaryDirectory)
    : m_session(std::move(session)), m_temporaryDirectory(std::move(temporaryDirectory))
{
}

Support::Task<QUrl> MediaDownloader::download(QUrl source, Support::CancelToken cancel) const
{
    // The session and folder are copied before the first suspension, so the coroutine does not
    // read members afterwards.
    const auto session = m_session;
    const QString folder = m_temporaryDirectory;
    Platform::HttpRequest request;
    request.url = source;
    request.maximumBytes = maximumBytes;
    // A fresh name: the file is written beside it and renamed once whole, and only for a status of 2xx.
    const QString target = QDir(folder).filePath(Support::Ids::text(QUuid::createUuid()) + u'.'
                                                 + remoteFileExtension(source, QStringLiteral("jpg")));
    const Platform::HttpResponse response = co_await session->download(std::move(request), target, std::move(cancel));
    if (response.status < 200 || response.status > 299) {
        // The last decoded path component names the file. For example, "/a/cat%20x.gif" gives "cat
        // x.gif".
        const QString name = source.path(QUrl::FullyDecoded).section(u'/', -1);
        throw APIError::server(response.status, QStringLiteral("Couldn't download ") + name);
    }
    co_return QUrl::fromLocalFile(target);
}

} // namespace DataLayer
