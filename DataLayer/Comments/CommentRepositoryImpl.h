#pragma once

#include "DataLayer/Api/APICredentials.h"
#include "DataLayer/Api/MemeAPI.h"
#include "DataLayer/Comments/ReportedComments.h"
#include "Domain/Feed/Comments/CommentRepository.h"

#include <memory>

namespace DataLayer {

// A meme's comments on the app's server, and the comments the viewer reported on this device. Reads and posts
// work signed out (without "account_id"); deleting, votes and the mute switch fail with APIError::server 403
// "No account", before any request, when nobody is signed in. Each operation reads the credentials at its start.
class CommentRepositoryImpl final : public Domain::CommentRepository {
public:
    static inline const QString noCommentInAnswer = QStringLiteral("No comment in a successful answer");
    static inline const QString commentWithoutId = QStringLiteral("Comment without an id");

    CommentRepositoryImpl(std::shared_ptr<MemeAPI> api, std::shared_ptr<APICredentialsStore> credentials,
                          Platform::SettingsSuites suites, std::optional<QString> reportedSuiteName = std::nullopt);

    Support::Task<Domain::CommentPage> comments(QString memeId, std::optional<QString> olderThan) override;
    // The answer's paging flags are not read.
    Support::Task<QList<Domain::MemeComment>> commentsNewerThan(QString memeId, QString newerThan) override;
    // None when the accepted answer holds no comment or one without an id.
    Support::Task<std::optional<Domain::MemeComment>> comment(QString id, QString memeId) override;
    // Comments without a "meme_id" get the empty meme id: the request names no meme.
    Support::Task<QList<Domain::MemeComment>> replies(QString threadId) override;
    // Sends a fresh image name every time; the photo travels as Base64 text.
    Support::Task<Domain::MemeComment> add(QString text, std::optional<QByteArray> photo,
                                           QMap<QString, QString> mentions, QString memeId,
                                           std::optional<QString> parentId) override;
    // A reply is gone afterwards (none); a top-level comment comes back as the server keeps it.
    Support::Task<std::optional<Domain::MemeComment>> deleteComment(QString commentId, QString memeId,
                                                                    bool isReply) override;
    Support::Task<void> vote(Domain::VoteChoice choice, QString commentId) override;
    Support::Task<void> removeVote(QString commentId) override;
    Support::Task<bool> notificationsMuted(QString memeId) override;
    Support::Task<void> setNotificationsMuted(bool muted, QString memeId) override;
    Support::Task<QSet<QString>> reportedCommentIds() override;
    // Stays on the device: nothing is sent.
    Support::Task<void> report(QString commentId) override;

private:
    std::shared_ptr<MemeAPI> m_api;
    std::shared_ptr<APICredentialsStore> m_credentials;
    UserDefaultsReportedComments m_reported;
};

} // namespace DataLayer
