#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace Domain {

// An unposted meme saved by an earlier version of the app: a finished media file with its caption and
// settings, not an editable document. Never changed once made.
struct LegacyDraft {
    QString id;
    QUrl mediaURL;
    std::optional<QUrl> previewURL;
    bool isVideo = false;
    // The caption written for the post.
    std::optional<QString> caption;
    // The captions on the meme itself, as one text.
    std::optional<QString> memeText;
    std::optional<qint64> templateId;
    bool isPrivate = false;

    bool operator==(const LegacyDraft&) const = default;
};

} // namespace Domain
