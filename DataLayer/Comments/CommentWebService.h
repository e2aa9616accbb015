#pragma once

#include "DataLayer/Api/APIRequest.h"
#include "Domain/Feed/VoteChoice.h"

#include <QMap>
#include <QString>
#include <optional>

namespace DataLayer {

// The comment endpoints of the app's server: how each request is built. An absent account id is left out of a
// query and sent as null in a body.
namespace CommentWebService {

// The newest page without a cursor; "tail_comment_id" asks for the page before that comment.
APIRequest page(const QString& memeId, const std::optional<QString>& olderThan,
                 const std::optional<QString>& accountId);
APIRequest newer(const QString& memeId, const QString& newerThan, const std::optional<QString>& accountId);
APIRequest comment(const QString& id, const QString& memeId, const std::optional<QString>& accountId);
APIRequest replies(const QString& parentId, const std::optional<QString>& accountId);

struct NewComment {
    QString memeId;
    QString text;
    qint64 userId = 0;
    // A fresh name for every post, with or without a photo.
    QString imageName;
    QMap<QString, QString> mentions;
    // The photo as standard Base64 text.
    std::optional<QString> imageData;
    std::optional<QString> accountId;
    std::optional<QString> parentId;
};
APIRequest add(const NewComment& comment);

// A GET that changes the server, so it is retried like a POST.
APIRequest deleteComment(const QString& commentId, const QString& memeId, const QString& accountId);
APIRequest vote(Domain::VoteChoice choice, const QString& commentId, const QString& accountId);
APIRequest removeVote(const QString& commentId, const QString& accountId);
APIRequest notificationsMuted(const QString& memeId, const QString& accountId);
APIRequest setNotificationsMuted(bool muted, const QString& memeId, const QString& accountId);

} // namespace CommentWebService
} // namespace DataLayer
