/*
 * Downloads one attachment into the private folder and returns it as a checked
 * NotificationAttachment. download refuses disallowed URLs before touching the disk, streams the
 * body into a fresh .download file and vets each redirect with isAllowedSource. After a queued
 * finished signal, it drains the rest and judges transport errors and the HTTP status. It then
 * names the file from the MIME type or URL and validates it with NotificationAttachment::make,
 * renaming it again if the bytes name another type. FileGuards remove the partial or named file on
 * every early return or exception.
 */
#include "Herald/Service/AttachmentDownloader.h"

#include "Domain/App/PushAttachment.h"
#include "Platform/Files.h"
#include "Support/Async/Completion.h"
#include "Support/Ids.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace Herald {

namespace {

// Every downloaded attachment carries this same identifier.
const QString attachmentIdentifier = QStringLiteral("meme");

// Removes a file when it goes out of scope, unless it was kept: every failure leaves nothing behind.
struct FileGuard {
    QString path;
    bool kept = false;

    explicit FileGuard(QString file) : path(std::move(file)) {}
    FileGuard(const FileGuard&) = delete;
    FileGuard& operator=(const FileGuard&) = delete;
    ~FileGuard()
    {
        if (!kept)
            QFile::remove(path);
    }
};

struct ReplyDeleter {
    // Cuts every connection made in download before the reply is released, so its signals no
    // longer reach the lambdas; one of those lambdas refers to the coroutine's local file.
    void operator()(QNetworkReply* reply) const
    {
        QObject::disconnect(reply, nullptr, nullptr, nullptr);
        reply->deleteLater();
    }
};

// The coroutine and the lambdas share this object. failed is set by the size or write check or by
// a refused redirect, and received counts every body byte read so far.
struct Transfer {
    Support::Completion<void> finished;
    qint64 received = 0;
    bool failed = false;
};

bool isLoopbackHost(const QString& host)
{
    QHostAddress address;
    if (address.setAddress(host))
        return address.isLoopback();
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
}

// Failures below the HTTP layer (connection, TLS, redirects, proxy, protocol); statuses are judged separately.
bool isTransportError(QNetworkReply::NetworkError error)
{
    // Qt numbers connection and proxy failures below 200 and protocol failures from 300 to 399.
    // NoError (0) and the content and server errors in the 200s and 400s are left to the HTTP
    // status check.
    const int code = error;
    return (code > 0 && code < 200) || (code >= 300 && code < 400);
}

// The response's MIME type without parameters, as the type of a response is usually reported.
std::optional<QString> mimeType(const QNetworkReply& reply)
{
    // Only the part before any parameters is kept: "image/png; charset=x" gives image/png, and an
    // absent or blank header gives none.
    QByteArray header = reply.rawHeader("Content-Type");
    if (const qsizetype semicolon = header.indexOf(';'); semicolon >= 0)
        header.truncate(semicolon);
    header = header.trimmed();
    if (header.isEmpty())
        return std::nullopt;
    return QString::fromLatin1(header);
}

// No cache, no cookies, no remembered credentials; each redirect is checked before it is followed.
QNetworkRequest makeRequest(const QUrl& url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    return request;
}

} // namespace

AttachmentDownloader::AttachmentDownloader(DownloadOptions options)
    : m_options(std::move(options)), m_network(std::make_unique<QNetworkAccessManager>())
{
    // The unique_ptr with ReplyDeleter in download owns each reply, not the manager.
    m_network->setAutoDeleteReplies(false);
}

AttachmentDownloader::~AttachmentDownloader() = default;

bool AttachmentDownloader::isAllowedSource(const QUrl& url, const DownloadOptions& options)
{
    // A URL with user info names credentials, which this session never sends.
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    return scheme == QLatin1String("http") && options.allowsLoopbackHttp && isLoopbackHost(url.host());
}

Support::Task<std::optional<NotificationAttachment>> AttachmentDownloader::downloadAttachment(QUrl url,
                                                                                             Support::CancelToken token)
{
    try {
        // Any exception from download becomes none, which keeps the interface's promise never to
        // throw.
        co_return co_await download(std::move(url), std::move(token));
    } catch (...) {
        co_return std::nullopt;
    }
}

Support::Task<std::optional<NotificationAttachment>> AttachmentDownloader::download(QUrl url, Support::CancelToken token)
{
    // These cases are refused before any file is created, so they leave nothing in the folder.
    if (!isAllowedSource(url, m_options) || token.isCancelled() || m_options.folder.isEmpty())
        co_return std::nullopt;
    Platform::Files::makePrivateFolder(m_options.folder);

    const QString base = QDir(m_options.folder).filePath(Support::Ids::text(QUuid::createUuid()));
    FileGuard partial{base + QStringLiteral(".download")};
    QFile file(partial.path);
    // NewOnly fails rather than reuse a name that already exists, and only the owner may read or
    // write the file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        co_return std::nullopt;

    const qint64 limit = m_options.maximumBytes;
    const DownloadOptions options = m_options;
    auto transfer = std::make_shared<Transfer>();
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(m_network->get(makeRequest(url)));
    QNetworkReply* raw = reply.get();

    // A chunk is counted before it is written, so the limit covers the whole body. With a 50 MiB
    // limit, the chunk that brings the total past 50 MiB is not written, and the reply is aborted.
    auto take = [raw, transfer, limit, &file]() {
        // After an abort the reply is closed, so later calls, including the final drain, do
        // nothing.
        if (transfer->failed || !raw->isOpen())
            return;
        const QByteArray chunk = raw->readAll();
        transfer->received += chunk.size();
        if (transfer->received > limit || file.write(chunk) != chunk.size()) {
            transfer->failed = true;
            raw->abort();
        }
    };
    QObject::connect(raw, &QNetworkReply::readyRead, raw, take);
    QObject::connect(raw, &QNetworkReply::redirected, raw, [raw, transfer, options](const QUrl& next) {
        if (isAllowedSource(raw->url().resolved(next), options)) {
            Q_EMIT raw->redirectAllowed();
        } else {
            transfer->failed = true;
            raw->abort();
        }
    });
    // Queued, so that the download resumes from the event loop and never inside the reply's own signals.
    QObject::connect(
        raw, &QNetworkReply::finished, raw, [transfer]() { transfer->finished.resolve(); }, Qt::QueuedConnection);
    // Aborting makes the reply finish, which resumes the coroutine below as any other ending does.
    const auto cancellation = token.onCancel([raw]() { raw->abort(); });

    co_await transfer->finished;
    // Drains the bytes that arrived after the last readyRead.
    take();

    if (token.isCancelled() || transfer->failed || isTransportError(raw->error()))
        co_return std::nullopt;
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // An invalid status means no HTTP response came back. Statuses from 400 up are refused.
    if (!status.isValid() || status.toInt() > 399)
        co_return std::nullopt;
    if (!file.flush())
        co_return std::nullopt;
    file.close();

    // Same folder and base name; only the extension changes.
    const QString named = base + QLatin1Char('.') + Domain::PushAttachment::fileExtension(mimeType(*raw), url);
    if (!QFile::rename(partial.path, named))
        co_return std::nullopt;
    // The partial guard's name no longer exists after the rename, so from here only this guard
    // removes a file.
    FileGuard destination{named};

    try {
        // Uses the same folder and limit as the download, so make checks the file against the
        // rules it was fetched under.
        const AttachmentRules rules{m_options.folder, m_options.maximumBytes};
        auto attachment = NotificationAttachment::make(attachmentIdentifier, QUrl::fromLocalFile(destination.path), rules);
        // The extension came from the response's MIME type or the URL; the type from the bytes. When they
        // disagree (a PNG served as image/jpeg), the bytes win: a file whose name lies is not shown right.
        if (!hasExtensionOf(attachment.type, QFileInfo(destination.path).suffix())) {
            const QString renamed = base + QLatin1Char('.') + (attachment.type == AttachmentMediaType::jpeg
                                                                   ? QStringLiteral("jpg")
                                                                   : text(attachment.type));
            if (!QFile::rename(destination.path, renamed))
                co_return std::nullopt;
            destination.path = renamed;
            // make runs again so that the attachment's URL points at the renamed file.
            attachment = NotificationAttachment::make(attachmentIdentifier, QUrl::fromLocalFile(renamed), rules);
        }
        destination.kept = true;
        co_return attachment;
    } catch (const AttachmentRefused&) {
        co_return std::nullopt;
    }
}

} // namespace Herald
