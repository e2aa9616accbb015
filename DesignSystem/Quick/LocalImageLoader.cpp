/*
 * Decodes a LocalImageLoader's bytes on a worker thread and applies the result on the loader's
 * thread. Setting data, or completing the component, calls start. start bumps a generation counter
 * and spawns a run task, and that task compares the counter after its decode so that a late, older
 * decode is dropped.
 */
#include "LocalImageLoader.h"

#include "DesignSystem/Images/ImageDecoding.h"
#include "Support/Async/Spawn.h"

#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace DesignSystem {

LocalImageLoader::LocalImageLoader(QObject* parent) : QObject(parent) {}

void LocalImageLoader::setData(const QByteArray& data)
{
    // The isNull check keeps a null array and an empty non-null one apart, because QByteArray
    // equality treats the two as equal.
    if (m_data == data && m_data.isNull() == data.isNull())
        return;
    m_data = data;
    Q_EMIT dataChanged();
    start();
}

void LocalImageLoader::setMaxPixelSize(int size)
{
    if (m_maxPixelSize == size)
        return;
    m_maxPixelSize = size;
    Q_EMIT maxPixelSizeChanged();
}

QVariant LocalImageLoader::image() const
{
    return m_loaded ? QVariant::fromValue(m_loaded->image) : QVariant();
}

QVariant LocalImageLoader::still() const
{
    return m_loaded ? QVariant::fromValue(m_loaded->still()) : QVariant();
}

void LocalImageLoader::componentComplete()
{
    m_complete = true;
    start();
}

void LocalImageLoader::start()
{
    // No decode starts before componentComplete, so the properties set during creation spawn no
    // decode each.
    if (!m_complete)
        return;
    // The pre-increment makes this decode the only one whose result run will accept.
    Support::Task<void> job = run(QPointer(this), ++m_generation, m_data, m_maxPixelSize);
    Support::spawn(std::move(job));
}

Support::Task<void> LocalImageLoader::run(QPointer<LocalImageLoader> self, quint64 generation, QByteArray data,
                                          int maxPixelSize)
{
    QFuture<ImageRef> decoding = QtConcurrent::run([data, maxPixelSize] { return decodeImage(data, maxPixelSize); });
    const ImageRef image = co_await decoding;
    // Decodes can finish out of order; only the one for the current bytes may show.
    if (!self || self->m_generation != generation)
        co_return;
    const bool had = self->m_loaded.has_value();
    if (image)
        self->m_loaded = LoadedImage{image};
    else
        self->m_loaded.reset();
    // loadedChanged fires only when a picture was or now is shown, so a failed decode with nothing
    // shown before emits only decoded.
    if (had || image)
        Q_EMIT self->loadedChanged();
    Q_EMIT self->decoded();
}

} // namespace DesignSystem
