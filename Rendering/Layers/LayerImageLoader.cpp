/*
 * Fetches the bytes behind picture layers, either from a named file in a given folder or over
 * HTTP, and hands them to PictureDecoding. Still and GIF decoding run on the thread pool while the
 * awaiting coroutine is suspended. Every remote fetch goes through download, which refuses
 * disallowed addresses and a missing Http before sending. Bytes that decode to nothing become
 * nullopt for stills and RenderingError::cannotRead for animations, while file and transport
 * errors propagate as thrown.
 */
#include "Rendering/Layers/LayerImageLoader.h"

#include "Platform/Files.h"
#include "Rendering/RenderingError.h"

#include <QDir>
#include <QFile>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace Rendering {

namespace {

// A file named from outside, inside `folder`; names that are not one plain component fail like a missing file.
QByteArray readNamedFile(const QString& folder, const QString& name)
{
    // An empty folder would be the working directory.
    if (folder.isEmpty())
        throw Platform::FileError(name, QStringLiteral("no folder to read from"));
    // The path is built before the name is checked, so a refused name is reported with the full
    // path it would have read.
    const QString path = QDir(folder).filePath(name);
    if (!Platform::Files::isPlainFileName(name))
        throw Platform::FileError(path, QStringLiteral("not a plain file name"));
    std::optional<QByteArray> bytes = Platform::Files::read(path);
    if (!bytes)
        throw Platform::FileError(path, QStringLiteral("cannot be read"));
    return *std::move(bytes);
}

// Futures are made in statements of their own: GCC 12 destroys a lambda's captures twice when the lambda is a
// temporary of a co_await expression.
Support::Task<std::optional<QImage>> decodeInBackground(QByteArray bytes, int maxPixelSize)
{
    // maxPixelSize is clamped to at least 1 before decoding, so 0 or a negative size asks for a
    // 1-pixel bound.
    QFuture<std::optional<QImage>> decoding =
        QtConcurrent::run([bytes, maxPixelSize] { return PictureDecoding::thumbnail(bytes, std::max(1, maxPixelSize)); });
    // The coroutine resumes with the pool thread's result; nullopt means the bytes were no
    // picture.
    co_return co_await decoding;
}

// Result of a pool-thread frame decode: either the picture or the exception it threw, so the
// failure can cross back to the awaiting coroutine.
struct DecodedFrames {
    AnimatedPicture picture;
    std::exception_ptr failure;
};

} // namespace

LayerImageLoader::LayerImageLoader(std::optional<QString> stickerDirectory, std::shared_ptr<Platform::Http> http,
                                   qint64 byteLimit)
    : m_stickerDirectory(std::move(stickerDirectory)), m_http(std::move(http)), m_byteLimit(byteLimit)
{
}

Support::Task<QByteArray> LayerImageLoader::download(QUrl url, Support::CancelToken token) const
{
    // Addresses from documents and servers never reach local files, resources or inline data.
    if (!Platform::isAllowedRemoteURL(url))
        throw Platform::TransportError(Platform::TransportError::unsupportedURL,
                                       QStringLiteral("refused address %1").arg(url.toDisplayString()));
    if (!m_http)
        throw Platform::TransportError(Platform::TransportError::notConnectedToInternet);
    Platform::HttpRequest request;
    request.url = url;
    request.idleLimit = downloadIdleLimit;
    // Checked while the body arrives: a larger answer is never read whole.
    request.maximumBytes = m_byteLimit;
    // The local copy of the pointer keeps the Http object owned for the whole suspension of send.
    const std::shared_ptr<Platform::Http> http = m_http;
    Platform::HttpResponse response = co_await http->send(std::move(request), token);
    co_return std::move(response.body);
}

Support::Task<std::optional<QImage>> LayerImageLoader::picture(Domain::StickerSource source, int maxPixelSize,
                                                               Support::CancelToken token) const
{
    QByteArray bytes;
    // A bundled sticker's file is read on the calling coroutine's thread; only its decoding moves
    // to the pool.
    if (const auto* bundled = source.asBundled()) {
        if (!m_stickerDirectory)
            co_return std::nullopt;
        bytes = readNamedFile(*m_stickerDirectory, bundled->name);
    } else if (const auto* remote = source.asRemote()) {
        // The answer's status is not looked at: an error page is simply no picture.
        bytes = co_await download(remote->url, token);
    } else {
        co_return std::nullopt;
    }
    co_return co_await decodeInBackground(std::move(bytes), maxPixelSize);
}

std::optional<QImage> LayerImageLoader::importedPicture(const QString& fileName, const QString& assets,
                                                        int maxPixelSize) const
{
    // Both reading and decoding happen on the calling thread: a FileError from reading propagates,
    // while undecodable bytes give nullopt.
    return PictureDecoding::thumbnail(readNamedFile(assets, fileName), std::max(1, maxPixelSize));
}

Support::Task<AnimatedPicture> LayerImageLoader::gifFrames(Domain::GiphySticker sticker, int maxPixelSize,
                                                           Support::CancelToken token) const
{
    QByteArray bytes = co_await download(sticker.imageURL, token);
    // Downloaded bytes have no file of their own, so this fixed name is what a cannotRead error
    // reports.
    const QUrl named = QUrl::fromLocalFile(QStringLiteral("sticker.gif"));
    QFuture<DecodedFrames> decoding = QtConcurrent::run([bytes, named, maxPixelSize] {
        try {
            return DecodedFrames{frames(bytes, named, maxPixelSize), nullptr};
        } catch (...) {
            return DecodedFrames{{}, std::current_exception()};
        }
    });
    // A failure thrown on the pool thread is rethrown here, in the awaiting coroutine.
    DecodedFrames decoded = co_await decoding;
    if (decoded.failure)
        std::rethrow_exception(decoded.failure);
    co_return std::move(decoded.picture);
}

namespace {
AnimatedPicture framesOfBytes(const QByteArray& bytes, const QUrl& url, double maxPixelSize)
{
    AnimatedPicture result = PictureDecoding::frames(bytes, maxPixelSize);
    // PictureDecoding::frames gives an empty list both for undecodable bytes and for animations
    // over decodedPixelBudget, so both cases become cannotRead here.
    if (result.frames.isEmpty())
        throw RenderingError::cannotRead(url);
    return result;
}
} // namespace

PictureDecoding::FrameStream LayerImageLoader::frameStream(const QString& file, const QUrl& url, double maxPixelSize)
{
    QFile source(file);
    if (!source.open(QIODevice::ReadOnly))
        throw RenderingError::cannotRead(url);
    // readAll can return partial data when a read fails, so the device error is checked afterwards
    // instead of trusting the bytes.
    QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError)
        throw RenderingError::cannotRead(url);
    std::optional<PictureDecoding::FrameStream> stream = PictureDecoding::FrameStream::open(std::move(bytes), maxPixelSize);
    // open gives none for undecodable bytes or an animation over budget; as with frames, this
    // becomes cannotRead.
    if (!stream)
        throw RenderingError::cannotRead(url);
    return *std::move(stream);
}

AnimatedPicture LayerImageLoader::frames(const QByteArray& bytes, const QUrl& url, double maxPixelSize)
{
    return framesOfBytes(bytes, url, maxPixelSize);
}

} // namespace Rendering
