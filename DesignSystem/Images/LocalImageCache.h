#pragma once

#include "DesignSystem/Images/Image.h"

#include <QByteArray>
#include <QUrl>
#include <optional>

namespace DesignSystem::LocalImageCache {

// The still picture of a file, decoded at most `maxPixelSize` pixels on its longest side. Remembered for the
// process by path and size, in a memory cache bounded by bitmap bytes like the image pipeline's
// (memoryCacheCostLimit; the least recently used go first); a file that cannot be read or decoded gives nothing
// and is not remembered. Only local files are read. Safe from any thread; it decodes on the calling thread.
ImageRef image(const QUrl& file, int maxPixelSize);

// The still picture of `data`, downsized to `maxPixelSize`, as PNG bytes; nothing when decoding or encoding
// fails. Nothing is remembered.
std::optional<QByteArray> downsizedPNG(const QByteArray& data, int maxPixelSize);

} // namespace DesignSystem::LocalImageCache
