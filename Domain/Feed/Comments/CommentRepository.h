#pragma once

#include "Domain/Feed/Comments/CommentPage.h"
#include "Domain/Feed/Comments/MemeComment.h"
#include "Domain/Feed/VoteChoice.h"
#include "Support/Async/Task.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <optional>

namespace Domain {

// Comment data: the server's comments and this device's list of reported comments. Implemented by the data
// layer; every server operation may fail with its error.
class CommentRepository {
public:
    virtual ~CommentRepository() = default;
    // The newest page without `olderThan`, else the page before that comment.
    virtual Support::Task<CommentPage> comments(QString memeId, std::optional<QString> olderThan) = 0;
    virtual Support::Task<QList<MemeComment>> commentsNewerThan(QString memeId, QString newerThan) = 0;
    // Absent when there is none.
    virtual Support::Task<std::optional<MemeComment>> comment(QString id, QString memeId) = 0;
    // The replies of the thread whose top-level comment is `threadId`.
    virtual Support::Task<QList<MemeComment>> replies(QString threadId) = 0;
    // `mentions` maps a user name to its account id.
    virtual Support::Task<MemeComment> add(QString text, std::optional<QByteArray> photo,
                                           QMap<QString, QString> mentions, QString memeId,
                                           std::optional<QString> parentId) = 0;
    // The comment as it stands after the deletion; absent when it is gone.
    virtual Support::Task<std::optional<MemeComment>> deleteComment(QString commentId, QString memeId,
                                                                    bool isReply) = 0;
    virtual Support::Task<void> vote(VoteChoice choice, QString commentId) = 0;
    virtual Support::Task<void> removeVote(QString commentId) = 0;
    virtual Support::Task<bool> notificationsMuted(QString memeId) = 0;
    virtual Support::Task<void> setNotificationsMuted(bool muted, QString memeId) = 0;
    // The comments the viewer reported on this device. Never fails.
    virtual Support::Task<QSet<QString>> reportedCommentIds() = 0;
    // Afterwards `reportedCommentIds` holds the id. Never fails.
    virtual Support::Task<void> report(QString commentId) = 0;
};

} // namespace Domain
