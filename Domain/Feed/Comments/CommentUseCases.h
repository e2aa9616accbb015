#pragma once

#include "Domain/Accounts/SessionUseCases.h"
#include "Domain/App/NotificationRequesting.h"
#include "Domain/Feed/Comments/CommentDraft.h"
#include "Domain/Feed/Comments/CommentRepository.h"
#include "Domain/Feed/FeedMeme.h"

#include <memory>

namespace Domain {

// The comment screens' operations. Listings hide the comments the viewer reported and deleted comments
// without replies.
class CommentUseCases {
public:
    virtual ~CommentUseCases() = default;
    virtual Support::Task<CommentPage> latest(FeedMeme meme) = 0;
    virtual Support::Task<CommentPage> older(MemeComment than, FeedMeme meme) = 0;
    virtual Support::Task<QList<MemeComment>> newer(MemeComment than, FeedMeme meme) = 0;
    // The replies of the comment's whole thread.
    virtual Support::Task<QList<MemeComment>> replies(MemeComment comment) = 0;
    virtual Support::Task<std::optional<MemeComment>> comment(QString id, FeedMeme meme) = 0;
    // Posts the draft, then asks the server to notify the people concerned; `people` are the accounts the
    // caller offers as mention candidates.
    virtual Support::Task<MemeComment> post(CommentDraft draft, FeedMeme meme, QList<Account> people) = 0;
    // The comment as it stands after the vote.
    virtual Support::Task<MemeComment> vote(VoteChoice choice, MemeComment comment) = 0;
    // Absent when the comment is gone; else the deleted placeholder above its replies.
    virtual Support::Task<std::optional<MemeComment>> deleteComment(MemeComment comment, FeedMeme meme) = 0;
    virtual Support::Task<void> report(MemeComment comment) = 0;
    // Absent when the state cannot be had.
    virtual Support::Task<std::optional<bool>> notificationsMuted(FeedMeme meme) = 0;
    virtual Support::Task<void> setNotificationsMuted(bool muted, FeedMeme meme) = 0;
};

class CommentUseCasesImpl final : public CommentUseCases {
public:
    CommentUseCasesImpl(std::shared_ptr<CommentRepository> repository, std::shared_ptr<SessionUseCases> session,
                        std::shared_ptr<NotificationRequesting> notifications);

    // A listed comment is shown when the viewer did not report it and it is not deleted, or has replies.
    static bool isVisible(const MemeComment& comment, const QSet<QString>& reported);
    // The comments a listing shows, in their order.
    static QList<MemeComment> visible(QList<MemeComment> comments, const QSet<QString>& reported);
    // The text a draft posts: trimmed, with a GIF's address appended after one space (or alone).
    static QString postedText(const CommentDraft& draft);
    // The mentioned names matched, ignoring case, to the first offered account with that user name.
    static QMap<QString, QString> mentions(QStringView text, const QList<Account>& people);

    Support::Task<CommentPage> latest(FeedMeme meme) override;
    Support::Task<CommentPage> older(MemeComment than, FeedMeme meme) override;
    Support::Task<QList<MemeComment>> newer(MemeComment than, FeedMeme meme) override;
    Support::Task<QList<MemeComment>> replies(MemeComment comment) override;
    Support::Task<std::optional<MemeComment>> comment(QString id, FeedMeme meme) override;
    Support::Task<MemeComment> post(CommentDraft draft, FeedMeme meme, QList<Account> people) override;
    Support::Task<MemeComment> vote(VoteChoice choice, MemeComment comment) override;
    Support::Task<std::optional<MemeComment>> deleteComment(MemeComment comment, FeedMeme meme) override;
    Support::Task<void> report(MemeComment comment) override;
    Support::Task<std::optional<bool>> notificationsMuted(FeedMeme meme) override;
    Support::Task<void> setNotificationsMuted(bool muted, FeedMeme meme) override;

private:
    static Support::Task<CommentPage> visiblePage(std::shared_ptr<CommentRepository> repository, QString memeId,
                                                  std::optional<QString> olderThan);

    std::shared_ptr<CommentRepository> m_repository;
    std::shared_ptr<SessionUseCases> m_session;
    std::shared_ptr<NotificationRequesting> m_notifications;
};

} // namespace Domain
