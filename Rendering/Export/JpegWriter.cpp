#include "Rendering/Export/JpegWriter.h"

#include "Rendering/RenderingError.h"

#include <QFile>
#include <QImageWriter>
#include <algorithm>
#include <cmath>

namespace Rendering {

void writeJPEG(const QImage& picture, const QUrl& file, double quality)
{
    const QString path = file.isLocalFile() ? file.toLocalFile() : QString();
    if (path.isEmpty() || picture.isNull())
        throw RenderingError::cannotEncode(QStringLiteral("jpeg"));
    QFile::remove(path);
    QImageWriter writer(path, "jpeg");
    const double q = std::isfinite(quality) ? std::clamp(quality, 0.0, 1.0) : 0.9;
    writer.setQuality(int(std::lround(q * 100)));
    // JPEG has no alpha channel; fully transparent areas come out black.
    if (!writer.write(picture.convertToFormat(QImage::Format_RGB32)))
        throw RenderingError::cannotEncode(QStringLiteral("jpeg"));
}

} // namespace Rendering
