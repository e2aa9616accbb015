#pragma once

#include "Platform/Http.h"

#include <QString>
#include <QUrl>
#include <memory>

namespace DataLayer {

// Fetches a meme's picture, GIF or video into a new file of the program's temporary folder, named
// <UUID>.<extension of the address, or "jpg">. A plain download: no API headers, no credentials. The files are
// left for the caller.
class MediaDownloader {
public:
    MediaDownloader(std::shared_ptr<Platform::Http> session, QString temporaryDirectory);

    // The local file. Fails with the session's TransportError or CancellationError, APIError::server (the
    // status as code, "Couldn't download <last path component>" as message) for a status outside 200 to 299,
    // and Platform::FileError when the file cannot be written.
    Support::Task<QUrl> download(QUrl source, Support::CancelToken cancel = {}) const;

private:
    std::shared_ptr<Platform::Http> m_session;
    QString m_temporaryDirectory;
};

} // namespace DataLayer
