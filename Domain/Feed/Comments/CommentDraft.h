#pragma once

#include "Domain/Feed/Comments/MemeComment.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>
#include <variant>

namespace Domain {

// A comment being written.
struct CommentDraft {
    // A GIF is posted as a link appended to the text; a photo's encoded bytes are uploaded with the comment.
    struct Gif {
        QUrl url;
        bool operator==(const Gif&) const = default;
    };
    struct Photo {
        QByteArray data;
        bool operator==(const Photo&) const = default;
    };
    using Attachment = std::variant<Gif, Photo>;

    // The most user-perceived characters a comment's text may have; the input cuts longer text.
    static constexpr qsizetype maxLength = 300;

    QString text;
    std::optional<Attachment> attachment;
    // Absent for a new top-level comment.
    std::optional<MemeComment> replyingTo;

    // Without white space and newlines at both ends.
    QString trimmedText() const;
    // Some text, or a picture alone.
    bool canPost() const { return !trimmedText().isEmpty() || attachment.has_value(); }

    bool operator==(const CommentDraft&) const = default;
};

} // namespace Domain
