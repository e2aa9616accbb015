/*
 * Decodes local picture files to a still bitmap and remembers it in one process-wide cache keyed
 * by path and size, guarded by a mutex. The lock is held only for lookup and insert, not while
 * reading or decoding. Two threads that miss the same key may therefore both decode, and the later
 * insert replaces the earlier one.
 */
#include "DesignSystem/Images/LocalImageCache.h"

#include "DesignSystem/Images/ImageDecoding.h"
#include "DesignSystem/Images/LoadedImage.h"

#include <QBuffer>
#include <QFile>
#include <QCache>
#include <QMutex>

namespace DesignSystem::LocalImageCache {

namespace {

struct LocalImageMemory {
    struct Entry {
        ImageRef image;
    };
    QMutex mutex;
    // Costed by memoryCost, the decoded bitmap bytes, and capped at the same limit as the
    // pipeline's memory cache.
    QCache<QString, Entry> images{memoryCacheCostLimit};
};

LocalImageMemory& memory()
{
    // A function-local static is built once, thread-safely, on first use.
    static LocalImageMemory instance;
    return instance;
}

} // namespace

ImageRef image(const QUrl& file, int maxPixelSize)
{
    if (!file.isLocalFile())
        return nullptr;
    // The file /pics/a.png at 200 gives "/pics/a.png#200"; the same file at another size is a
    // separate entry.
    const QString key = file.path() + QLatin1Char('#') + QString::number(maxPixelSize);
    {
        QMutexLocker lock(&memory().mutex);
        if (const LocalImageMemory::Entry* found = memory().images.object(key))
            return found->image;
    }

    QFile handle(file.toLocalFile());
    if (!handle.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray bytes = handle.readAll();
    // A read error partway through gives nothing rather than decoding truncated bytes.
    if (handle.error() != QFileDevice::NoError)
        return nullptr;

    // Only the first frame is kept, so animations become stills.
    const ImageRef still = LoadedImage{decodeImage(bytes, maxPixelSize)}.still();
    if (!still)
        return nullptr;
    QMutexLocker lock(&memory().mutex);
    // A picture costlier than the whole cache is returned without being remembered.
    memory().images.insert(key, new LocalImageMemory::Entry{still}, memoryCost(LoadedImage{still}));
    return still;
}

std::optional<QByteArray> downsizedPNG(const QByteArray& data, int maxPixelSize)
{
    const ImageRef still = LoadedImage{decodeImage(data, maxPixelSize)}.still();
    if (!still)
        return std::nullopt;
    QByteArray png;
    QBuffer buffer(&png);
    // The PNG holds the first frame's bitmap at the bounded size.
    if (!buffer.open(QIODevice::WriteOnly) || !still->bitmap().save(&buffer, "PNG"))
        return std::nullopt;
    return png;
}

} // namespace DesignSystem::LocalImageCache
