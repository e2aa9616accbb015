#pragma once

#include "Domain/Chat/ChatPhotoReading.h"

namespace Rendering {

// Reads a picked picture for a chat photo on the thread pool: local files only, at most `fileByteLimit` bytes,
// decoded bounded (PictureDecoding) to at most `longestSide` pixels on its longer side with its orientation
// applied, and written as JPEG. Fails with RenderingError::cannotRead for anything else.
class ChatPhotoReader final : public Domain::ChatPhotoReading {
public:
    static constexpr qint64 fileByteLimit = 64 * 1024 * 1024;
    static constexpr int longestSide = 4096;
    static constexpr int quality = 90;

    Support::Task<QByteArray> jpeg(QUrl file) override;

    // The same work, on the calling thread.
    static QByteArray readJPEG(const QUrl& file);
};

} // namespace Rendering
