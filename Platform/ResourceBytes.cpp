/*
 * Returns a resource's bytes: uncompressed data wrapped in place without copying, compressed data
 * decompressed into a new array, nothing for an invalid path.
 */
#include "Platform/ResourceBytes.h"

#include <QResource>

namespace Platform {

QByteArray resourceBytes(const QString& path)
{
    const QResource resource(path);
    if (!resource.isValid())
        return {};
    if (resource.compressionAlgorithm() == QResource::NoCompression)
        return QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), qsizetype(resource.size()));
    return resource.uncompressedData();
}

} // namespace Platform
