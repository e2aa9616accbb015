#pragma once

#include "Herald/Service/AttachmentDownloading.h"

#include <memory>

class QNetworkAccessManager;

namespace Herald {

struct DownloadOptions {
    // The private folder (created 0700 when missing) that receives the downloads; attachments are accepted
    // only from inside it.
    QString folder;
    // The largest download and attachment, in bytes.
    qint64 maximumBytes = AttachmentRules::defaultMaximumBytes;
    // Lets plain http reach loopback addresses, for tests against a local server. Never for other hosts.
    bool allowsLoopbackHttp = false;
};

// Downloads over a network session of its own that keeps no cookies, sends no credentials and caches
// nothing. Only https is fetched, and redirects must stay on https; the body streams into a file in the
// download folder and is cut off past the byte limit. The file keeps its base name and takes the extension
// that the response's MIME type (or else the URL) calls for, unless its bytes are of another type: then it
// takes that type's extension, so the reported type and the name always agree.
// Keep the object alive while a download runs.
class AttachmentDownloader final : public AttachmentDownloading {
public:
    explicit AttachmentDownloader(DownloadOptions options);
    ~AttachmentDownloader() override;

    Support::Task<std::optional<NotificationAttachment>> downloadAttachment(QUrl url,
                                                                           Support::CancelToken token) override;

    // Whether `url` may be fetched (or followed as a redirect) under `options`.
    static bool isAllowedSource(const QUrl& url, const DownloadOptions& options);

    const DownloadOptions& options() const { return m_options; }

private:
    Support::Task<std::optional<NotificationAttachment>> download(QUrl url, Support::CancelToken token);

    DownloadOptions m_options;
    std::unique_ptr<QNetworkAccessManager> m_network;
};

} // namespace Herald
