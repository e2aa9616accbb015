#pragma once

#include "Domain/Memes/StickerSource.h"
#include "Platform/Http.h"
#include "Rendering/Layers/PictureDecoding.h"
#include "Support/Async/Cancellation.h"
#include "Support/Async/Task.h"

#include <QImage>
#include <QString>
#include <QUrl>
#include <chrono>
#include <memory>
#include <optional>

namespace Rendering {

// Gets the pictures that picture layers show: built-in stickers from the sticker folder, remote and GIF-service
// stickers over the network, and pictures imported into a document's folder. Every picture is decoded bounded
// (PictureDecoding), on the thread pool for the asynchronous operations.
//
// Outside input is held to safe forms: downloads go only to https addresses (http only to loopback), with an
// idle timeout and a size cap; file:, qrc:, data: and other addresses are refused like a failed download
// (Platform::TransportError) without being read. Sticker and imported file names must be one plain path
// component, read from a folder that is given; any other name, or no folder, fails like a missing file
// (Platform::FileError).
class LayerImageLoader {
public:
    static constexpr std::chrono::seconds downloadIdleLimit{30};
    static constexpr qint64 downloadByteLimit = 32 * 1024 * 1024;

    // Without a sticker folder built-in stickers are not drawn.
    LayerImageLoader(std::optional<QString> stickerDirectory, std::shared_ptr<Platform::Http> http,
                     qint64 byteLimit = downloadByteLimit);

    // One still picture of a built-in or remote sticker, at most `maxPixelSize` on its longer side; none when
    // there is nothing to draw (no sticker folder, bytes that are no picture, a GIF-service sticker). A file that
    // cannot be read and a failed download are thrown as they come.
    Support::Task<std::optional<QImage>> picture(Domain::StickerSource source, int maxPixelSize,
                                                 Support::CancelToken token = {}) const;

    // One still picture of a file imported into the document's folder `assets`; none when the bytes are no
    // picture. Throws Platform::FileError when the file cannot be read.
    std::optional<QImage> importedPicture(const QString& fileName, const QString& assets, int maxPixelSize) const;

    // The frames and delays of a GIF-service sticker. A failed download is thrown as it comes; bytes without a
    // frame give RenderingError::cannotRead of the relative file URL "sticker.gif".
    Support::Task<AnimatedPicture> gifFrames(Domain::GiphySticker sticker, int maxPixelSize,
                                             Support::CancelToken token = {}) const;

    // The frames and delays of an animated picture: RenderingError::cannotRead with `url` when it yields no frame
    // or its frames would pass PictureDecoding's budget of decoded pixels.
    static AnimatedPicture frames(const QByteArray& bytes, const QUrl& url, double maxPixelSize);
    // The same frames of a file (a GIF background), decoded as they are asked for; also cannotRead when the file
    // cannot be read.
    static PictureDecoding::FrameStream frameStream(const QString& file, const QUrl& url, double maxPixelSize);

    // The body of a remote picture, under the safe-form rules above.
    Support::Task<QByteArray> download(QUrl url, Support::CancelToken token = {}) const;

    const std::optional<QString>& stickerDirectory() const { return m_stickerDirectory; }

private:
    std::optional<QString> m_stickerDirectory;
    std::shared_ptr<Platform::Http> m_http;
    qint64 m_byteLimit;
};

} // namespace Rendering
