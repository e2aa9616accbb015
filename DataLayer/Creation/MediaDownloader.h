#pragma once

#include "Platform/Http.h"

#include <QString>
#include <QUrl>
#include <memory>

namespace DataLayer {

// Fetches a meme's picture, GIF or video into a new file of the program's temporary folder, named
// <UUID>.<extension of the address, or "jpg">. A plain download: no API headers, no credentials. The body streams
// to disk and the file appears only once whole. The files are left for the caller.
class MediaDownloader {
public:
    // The largest download: a long video, far above any meme's media.
    static constexpr qint64 maximumBytes = 512 * 1024 * 1024;

    MediaDownloader(std::shared_ptr<Platform::Http> session, QString temporaryDirectory);

    // The local file. Fails with the session's TransportError (also for an answer whose body cannot be decoded
    // or that is larger than maximumBytes) or CancellationError, APIError::server (the status as code, "Couldn't
    // download <last path component>" as message) for a status outside 200 to 299, and Platform::FileError when
    // the file cannot be written. A failed download leaves no file.
    Support::Task<QUrl> download(QUrl source, Support::CancelToken cancel = {}) const;

private:
    std::shared_ptr<Platform::Http> m_session;
    QString m_temporaryDirectory;
};

} // namespace DataLayer
