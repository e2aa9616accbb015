#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace Domain {

// What a post carries to the server beside the rendered meme.
struct PostDetails {
    // The captions written on the meme itself, as one text.
    QString memeText;
    // The caption written under the post.
    QString caption;
    // The picked tags still to send beside the caption.
    QList<qint64> tagIds;
    bool isPrivate = false;
    // The library template the meme was made on.
    std::optional<qint64> templateId;
    // How many layers of each kind the meme carries.
    std::optional<QMap<QString, int>> attachments;
    // Chosen by the device for this post.
    std::optional<QString> clientPostId;

    bool operator==(const PostDetails&) const = default;
};

} // namespace Domain
