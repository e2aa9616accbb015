#include "DataLayer/Creation/MediaProbe.h"

#include <QImageIOHandler>
#include <QImageReader>

namespace DataLayer::MediaProbe {

std::optional<Picture> measurePicture(const QString& path)
{
    QImageReader reader(path);
    // The cache names files by their address, so the extension may not match the content.
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead())
        return std::nullopt;
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return std::nullopt;

    Picture picture;
    picture.pixelSize = Domain::PixelSize{size.width(), size.height()};
    // Every orientation that turns the picture on its side (EXIF 5 to 8) includes a quarter turn.
    if (reader.transformation().testFlag(QImageIOHandler::TransformationRotate90))
        std::swap(picture.pixelSize.width, picture.pixelSize.height);
    // Formats without animation report 0 images.
    picture.frameCount = std::max(1, reader.imageCount());
    return picture;
}

} // namespace DataLayer::MediaProbe
