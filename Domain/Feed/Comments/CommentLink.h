#pragma once

#include "Domain/App/AppWeb.h"

#include <QString>
#include <QUrl>
#include <optional>

namespace Domain {

// A meme of the app as the target of a link, optionally at one of its comments.
struct CommentLink {
    QString memeId;
    std::optional<QString> commentId;
    bool showsComments = false;

    // Reads "daduzed://meme/<id>" and the own web pages "/view/<id>" and "/show.php?id=<id>", each with an
    // optional "comment" query item. The meme id must be all number characters. `showsComments` is false.
    static std::optional<CommentLink> fromUrl(const QUrl& url, const AppWeb& web);

    // "daduzed://meme/<id>", with "?comment=<id>" when a comment is named.
    QUrl url() const;

    bool operator==(const CommentLink&) const = default;
};

size_t qHash(const CommentLink& link, size_t seed = 0);

} // namespace Domain
