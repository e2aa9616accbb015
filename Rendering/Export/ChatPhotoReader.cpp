/*
 * Turns a picked local picture into a bounded, orientation-corrected JPEG. readJPEG does the whole
 * job synchronously and throws RenderingError when any step fails. jpeg runs readJPEG on the pool
 * through Support::inPool and awaits the result.
 */
#include "Rendering/Export/ChatPhotoReader.h"

#include "Rendering/Layers/PictureDecoding.h"
#include "Rendering/RenderingError.h"
#include "Support/Async/InPool.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>

namespace Rendering {

QByteArray ChatPhotoReader::readJPEG(const QUrl& file)
{
    if (!file.isLocalFile())
        throw RenderingError::cannotRead(file);
    QFile source(file.toLocalFile());
    // The size is checked before any decoding, so oversized files are never read into memory.
    if (!source.open(QIODevice::ReadOnly) || source.size() > fileByteLimit)
        throw RenderingError::cannotRead(file);
    // Decodes the picture already scaled down so that its longer side is at most longestSide.
    const std::optional<QImage> picture = PictureDecoding::thumbnail(source, longestSide);
    if (!picture)
        throw RenderingError::cannotRead(file);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    // JPEG has no alpha channel; transparent areas come out black, as in the renderer's JPEG files.
    if (!writer.write(picture->convertToFormat(QImage::Format_RGB32)))
        throw RenderingError::cannotEncode(QStringLiteral("jpeg"));
    return jpeg;
}

Support::Task<QByteArray> ChatPhotoReader::jpeg(QUrl file)
{
    // The URL is captured by value, so the pool work does not depend on this coroutine's frame.
    auto reading = Support::inPool([file] { return readJPEG(file); });
    QByteArray result = co_await std::move(reading);
    co_return result;
}

} // namespace Rendering
