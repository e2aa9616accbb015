#pragma once

#include "Domain/Accounts/Account.h"
#include "Domain/Feed/Comments/MemeComment.h"

#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace Presentation {

// What a meme's comment thread shows: the top-level comments in display order and, for each top-level comment
// whose replies were loaded, those replies. A missing key means the replies were never loaded; an empty list
// means they were and there were none. A plain value; it keeps the order it is given.
struct CommentTree {
    QList<Domain::MemeComment> top;
    // By the top-level comment's id.
    QMap<QString, QList<Domain::MemeComment>> replies;

    // Top-level comments only, order kept; the reply lists stay.
    void setTop(const QList<Domain::MemeComment>& comments);
    // Puts the top-level comments not yet shown in front, in their order.
    void prepend(const QList<Domain::MemeComment>& comments);
    // Whether a top-level comment has that id (replies are not searched).
    bool contains(const QString& id) const;
    // At the end of `top`, or of its parent's reply list (raising the parent's reply count).
    void append(const Domain::MemeComment& comment);
    // In place of the first comment with its id, in `top` or under its own parent.
    void replace(const Domain::MemeComment& comment);
    // Takes the comment out; a removed reply lowers its parent's reply count by one, never below 0.
    void remove(const Domain::MemeComment& comment);
    void setReplies(const QList<Domain::MemeComment>& comments, const QString& parentId);
    // The people taking part, each once, with a user name and never the viewer: the creator first, then each
    // comment's author and mentions, top-level comments first, then the reply lists by parent id.
    QList<Domain::Account> people(const std::optional<Domain::Account>& creator,
                                  const std::optional<QString>& viewerId) const;

    bool operator==(const CommentTree&) const = default;
};

} // namespace Presentation
