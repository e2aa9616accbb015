#pragma once

#include "Courier/Extension/ExtensionItem.h"
#include "Domain/App/SharedItem.h"
#include "Support/Async/Task.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

namespace Courier {

// The shared content the share sheet works with, in the form the shared-item store keeps it:
// picture and GIF bytes in memory, a video as a copy of its own (a lent file does not outlive its handler).
struct SharedAttachment {
    Domain::SharedItem::Kind kind = Domain::SharedItem::Kind::photo;
    // The picture's or GIF's bytes; none for a video.
    std::optional<QByteArray> data;
    // The video's copy; none for a picture or GIF.
    std::optional<QUrl> videoURL;
    // Without a dot.
    QString fileExtension;

    bool operator==(const SharedAttachment&) const = default;

    // The first GIF, movie or picture any provider of `items` actually delivers, trying each provider as a
    // GIF, then a movie, then a picture. Movies are copied into `temporaryFolder`. Never fails; none when
    // nothing could be read. Resumes on the main thread.
    static Support::Task<std::optional<SharedAttachment>> load(QList<std::shared_ptr<ExtensionItem>> items,
                                                               QString temporaryFolder);

    // Quality of the JPEG a picture reached only as an image is stored as.
    static constexpr int jpegQuality = 90;
};

} // namespace Courier
