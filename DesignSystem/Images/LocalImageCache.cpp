#include "DesignSystem/Images/LocalImageCache.h"

#include "DesignSystem/Images/ImageDecoding.h"
#include "DesignSystem/Images/LoadedImage.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QMutex>

namespace DesignSystem::LocalImageCache {

namespace {

struct Memory {
    QMutex mutex;
    QHash<QString, ImageRef> images;
};

Memory& memory()
{
    static Memory instance;
    return instance;
}

} // namespace

ImageRef image(const QUrl& file, int maxPixelSize)
{
    if (!file.isLocalFile())
        return nullptr;
    const QString key = file.path() + QLatin1Char('#') + QString::number(maxPixelSize);
    {
        QMutexLocker lock(&memory().mutex);
        if (const auto found = memory().images.constFind(key); found != memory().images.constEnd())
            return *found;
    }

    QFile handle(file.toLocalFile());
    if (!handle.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray bytes = handle.readAll();
    if (handle.error() != QFileDevice::NoError)
        return nullptr;

    const ImageRef still = LoadedImage{decodeImage(bytes, maxPixelSize)}.still();
    if (!still)
        return nullptr;
    QMutexLocker lock(&memory().mutex);
    memory().images.insert(key, still);
    return still;
}

std::optional<QByteArray> downsizedPNG(const QByteArray& data, int maxPixelSize)
{
    const ImageRef still = LoadedImage{decodeImage(data, maxPixelSize)}.still();
    if (!still)
        return std::nullopt;
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !still->bitmap().save(&buffer, "PNG"))
        return std::nullopt;
    return png;
}

} // namespace DesignSystem::LocalImageCache
