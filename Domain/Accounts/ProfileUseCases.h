#pragma once

#include "Domain/Accounts/Profile.h"
#include "Domain/Accounts/SessionRepository.h"
#include "Domain/Feed/FeedPage.h"
#include "Support/Async/Task.h"

#include <QByteArray>
#include <memory>

namespace Domain {

// Profiles on the server. Implemented by the data layer; the signed-in user is the one whose credentials it holds.
class ProfileRepository {
public:
    virtual ~ProfileRepository() = default;
    // With the signed-in viewer's relationship to the account.
    virtual Support::Task<Profile> profile(QString accountId) = 0;
    // None when no account has that user name.
    virtual Support::Task<std::optional<Account>> account(QString username) = 0;
    virtual Support::Task<Profile::Votes> votesReceived(QString accountId) = 0;
    virtual Support::Task<FeedPage> memes(ProfileList list, QString accountId, int page, ProfileMemeSort sort) = 0;
    // The signed-in account as the server stores it after the change.
    virtual Support::Task<Account> update(ProfileEdit edit) = 0;
    // The new picture's address.
    virtual Support::Task<QUrl> uploadAvatar(QByteArray jpeg) = 0;
    virtual Support::Task<void> removeAvatar() = 0;
    // The path under which the cover was stored.
    virtual Support::Task<QString> uploadCover(QByteArray jpeg) = 0;
    virtual Support::Task<QList<CoverPhoto>> coverPhotos() = 0;
    virtual Support::Task<void> setPostNotifications(bool on, QString accountId) = 0;
    // The full address of a cover stored under a relative path, or none.
    virtual std::optional<QUrl> coverURL(const QString& path) const = 0;
};

class ProfileUseCases {
public:
    virtual ~ProfileUseCases() = default;
    // The signed-in account, or none. Never fails.
    virtual Support::Task<std::optional<Account>> me() = 0;
    virtual Support::Task<Profile> profile(QString accountId) = 0;
    // "@name" and " name " find "name"; none when nobody has the name.
    virtual Support::Task<std::optional<Profile>> profileNamed(QString username) = 0;
    // None when they cannot be had. Never fails.
    virtual Support::Task<std::optional<Profile::Votes>> votesReceived(Account account) = 0;
    virtual Support::Task<FeedPage> memes(ProfileList list, Account of, int page, ProfileMemeSort sort) = 0;
    // Each gives the signed-in account after the change.
    virtual Support::Task<Account> edit(ProfileEdit edit) = 0;
    virtual Support::Task<Account> setAvatar(QByteArray jpeg) = 0;
    virtual Support::Task<Account> removeAvatar() = 0;
    virtual Support::Task<QList<CoverPhoto>> coverPhotos() = 0;
    // The path of the uploaded cover; it becomes the profile's cover only through `edit`.
    virtual Support::Task<QString> uploadCover(QByteArray jpeg) = 0;
    virtual Support::Task<Profile> setPostNotifications(bool on, Profile profile) = 0;
    virtual std::optional<QUrl> coverURL(const Account& account) const = 0;
};

// Reads the session afresh in every operation and writes the signed-in account back only after the server
// accepted a change.
class ProfileUseCasesImpl final : public ProfileUseCases {
public:
    ProfileUseCasesImpl(std::shared_ptr<ProfileRepository> repository, std::shared_ptr<SessionRepository> sessions);

    Support::Task<std::optional<Account>> me() override;
    Support::Task<Profile> profile(QString accountId) override;
    Support::Task<std::optional<Profile>> profileNamed(QString username) override;
    Support::Task<std::optional<Profile::Votes>> votesReceived(Account account) override;
    Support::Task<FeedPage> memes(ProfileList list, Account of, int page, ProfileMemeSort sort) override;
    Support::Task<Account> edit(ProfileEdit edit) override;
    Support::Task<Account> setAvatar(QByteArray jpeg) override;
    Support::Task<Account> removeAvatar() override;
    Support::Task<QList<CoverPhoto>> coverPhotos() override;
    Support::Task<QString> uploadCover(QByteArray jpeg) override;
    Support::Task<Profile> setPostNotifications(bool on, Profile profile) override;
    // Only web addresses (http, https) and relative paths give a cover: a cover path comes from the server and
    // must never point a picture loader at a local file or inline data.
    std::optional<QUrl> coverURL(const Account& account) const override;

private:
    std::shared_ptr<ProfileRepository> m_repository;
    std::shared_ptr<SessionRepository> m_sessions;
};

} // namespace Domain
