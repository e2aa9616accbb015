#pragma once

#include "Domain/Accounts/RoleMember.h"
#include "Domain/Accounts/SessionUseCases.h"
#include "Domain/Feed/FeedMeme.h"
#include "Domain/Memes/Template.h"
#include "Domain/Memes/TemplateListing.h"
#include "Support/Async/Task.h"

#include <memory>

namespace Domain {

// The server's role endpoints. Implemented by the data layer; refusals carry the server's reason.
class RoleRepository {
public:
    virtual ~RoleRepository() = default;
    // In the server's order.
    virtual Support::Task<QList<RoleMember>> roleMembers() = 0;
    virtual Support::Task<RoleHistory> roleHistory(QString accountId) = 0;
    // The account as the server now has it.
    virtual Support::Task<Account> setRole(Role role, bool on, QString accountId) = 0;
};

// The server's staff endpoints. Template ids are library ids.
class AdminRepository : public RoleRepository {
public:
    virtual Support::Task<void> ban(QString accountId) = 0;
    virtual Support::Task<void> removeProfilePicture(QString accountId) = 0;
    virtual Support::Task<void> boost(qint64 templateId) = 0;
    virtual Support::Task<void> pinToTrending(qint64 templateId, QString topic, qint64 hours) = 0;
    virtual Support::Task<void> unpinFromTrending(qint64 templateId) = 0;
    virtual Support::Task<void> hideTopic(QString id) = 0;
    virtual Support::Task<void> deleteTemplate(qint64 templateId) = 0;
    virtual Support::Task<void> updateSearchTerms(QString terms, qint64 templateId) = 0;
    virtual Support::Task<void> removeFromPopular(QString memeId) = 0;
};

class RoleUseCases {
public:
    virtual ~RoleUseCases() = default;
    // Gods first, then moderators, curators and members without a role; by user name within a rank.
    virtual Support::Task<QList<RoleMember>> roleMembers() = 0;
    virtual Support::Task<RoleHistory> roleHistory(Account account) = 0;
    // Grants (on) or takes away a role; gives the target as the server now has it.
    virtual Support::Task<Account> setRole(Role role, bool on, Account target) = 0;
};

class AdminUseCases : public RoleUseCases {
public:
    virtual Support::Task<void> ban(Account account) = 0;
    virtual Support::Task<void> boost(Template meme) = 0;
    virtual Support::Task<void> pinToTrending(Template meme, QString topic, qint64 hours) = 0;
    virtual Support::Task<void> unpinFromTrending(Template meme) = 0;
    virtual Support::Task<void> hideTopic(TopicPack topic) = 0;
    virtual Support::Task<void> deleteTemplate(Template meme) = 0;
    virtual Support::Task<void> removeProfilePicture(Account account) = 0;
    virtual Support::Task<void> updateSearchTerms(QString terms, Template meme) = 0;
    virtual Support::Task<void> removeFromPopular(FeedMeme meme) = 0;
};

// Decides who may do what and tidies the inputs; the server remains the final judge, and its refusals pass
// through unchanged. Input checks come first, then the signed-in account's permission: staff (moderator or
// administrator), administrator, or god.
class AdminUseCasesImpl final : public AdminUseCases {
public:
    static constexpr int topicLimit = 40;

    AdminUseCasesImpl(std::shared_ptr<AdminRepository> repository, std::shared_ptr<SessionUseCases> session);

    // Stable: by top role (god, moderator, curator, none), then by user name ignoring case under `locale`.
    static QList<RoleMember> sorted(QList<RoleMember> members, const QLocale& locale = QLocale());

    Support::Task<QList<RoleMember>> roleMembers() override;
    Support::Task<RoleHistory> roleHistory(Account account) override;
    Support::Task<Account> setRole(Role role, bool on, Account target) override;
    Support::Task<void> ban(Account account) override;
    Support::Task<void> boost(Template meme) override;
    Support::Task<void> pinToTrending(Template meme, QString topic, qint64 hours) override;
    Support::Task<void> unpinFromTrending(Template meme) override;
    Support::Task<void> hideTopic(TopicPack topic) override;
    Support::Task<void> deleteTemplate(Template meme) override;
    Support::Task<void> removeProfilePicture(Account account) override;
    Support::Task<void> updateSearchTerms(QString terms, Template meme) override;
    Support::Task<void> removeFromPopular(FeedMeme meme) override;

private:
    std::shared_ptr<AdminRepository> m_repository;
    std::shared_ptr<SessionUseCases> m_session;
};

} // namespace Domain
