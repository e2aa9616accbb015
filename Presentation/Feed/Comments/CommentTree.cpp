/*
 * Keeps one meme's comment thread as a plain value. setTop and prepend fill the top-level list,
 * and append, replace and remove patch single comments. Replies sit in a map keyed by the
 * top-level comment's id. A parent's reply count changes only when append or remove touches a
 * reply whose parent is in top. people walks both parts to gather the accounts taking part.
 */
#include "Presentation/Feed/Comments/CommentTree.h"

#include <QSet>

namespace Presentation {

using Domain::MemeComment;

void CommentTree::setTop(const QList<MemeComment>& comments)
{
    QList<MemeComment> kept;
    for (const MemeComment& comment : comments) {
        // Comments with a parent id are dropped, so a mixed page gives only its top-level rows:
        // for example, [a, b (reply to a), c] becomes [a, c].
        if (!comment.parentId)
            kept.append(comment);
    }
    top = kept;
}

bool CommentTree::contains(const QString& id) const
{
    return std::any_of(top.cbegin(), top.cend(), [&](const MemeComment& comment) { return comment.id == id; });
}

void CommentTree::prepend(const QList<MemeComment>& comments)
{
    QList<MemeComment> fresh;
    for (const MemeComment& comment : comments) {
        // Each id is checked against the old top list only, so two copies of one new id in the
        // same page are both kept.
        if (!comment.parentId && !contains(comment.id))
            fresh.append(comment);
    }
    top = fresh + top;
}

void CommentTree::append(const MemeComment& comment)
{
    if (!comment.parentId) {
        top.append(comment);
        return;
    }
    // operator[] creates the list when it is absent, so a parent whose replies were never loaded
    // then counts as loaded, holding just this reply.
    replies[*comment.parentId].append(comment);
    for (MemeComment& parent : top) {
        if (parent.id == *comment.parentId) {
            ++parent.replies.count;
            return;
        }
    }
}

void CommentTree::replace(const MemeComment& comment)
{
    for (MemeComment& shown : top) {
        if (shown.id == comment.id) {
            shown = comment;
            return;
        }
    }
    if (!comment.parentId || !replies.contains(*comment.parentId))
        return;
    for (MemeComment& reply : replies[*comment.parentId]) {
        if (reply.id == comment.id) {
            reply = comment;
            return;
        }
    }
}

void CommentTree::remove(const MemeComment& comment)
{
    const auto sameId = [&](const MemeComment& shown) { return shown.id == comment.id; };
    if (!comment.parentId) {
        top.removeIf(sameId);
        return;
    }
    const auto list = replies.find(*comment.parentId);
    // When nothing was removed the count stays, so removing the same reply twice lowers it only
    // once.
    if (list == replies.end() || list->removeIf(sameId) == 0)
        return;
    for (MemeComment& parent : top) {
        if (parent.id == *comment.parentId) {
            parent.replies.count = std::max<qint64>(0, parent.replies.count - 1);
            return;
        }
    }
}

void CommentTree::setReplies(const QList<MemeComment>& comments, const QString& parentId)
{
    replies.insert(parentId, comments);
}

QList<Domain::Account> CommentTree::people(const std::optional<Domain::Account>& creator,
                                           const std::optional<QString>& viewerId) const
{
    QList<Domain::Account> candidates;
    if (creator)
        candidates.append(*creator);
    const auto collect = [&](const MemeComment& comment) {
        if (comment.author)
            candidates.append(*comment.author);
        candidates.append(comment.mentions);
    };
    for (const MemeComment& comment : top)
        collect(comment);
    // QMap walks its keys in ascending text order.
    for (const QList<MemeComment>& list : replies) {
        for (const MemeComment& reply : list)
            collect(reply);
    }
    // The viewer's id is taken before any candidate, so the viewer is skipped. After that, the
    // first account with each id wins, which puts the creator ahead of later copies.
    QSet<QString> taken{viewerId.value_or(QString())};
    QList<Domain::Account> result;
    for (const Domain::Account& account : candidates) {
        // An account without a user name is skipped without taking its id, so a later copy of the
        // same id that has a name is still kept.
        if (!account.username || taken.contains(account.id))
            continue;
        taken.insert(account.id);
        result.append(account);
    }
    return result;
}

} // namespace Presentation
