#pragma once

#include "DataLayer/Api/APICredentials.h"
#include "DataLayer/Api/Flexible.h"
#include "DataLayer/Api/MemeAPI.h"
#include "Domain/Accounts/ProfileUseCases.h"

#include <QUrl>
#include <memory>

namespace DataLayer {

// A profile's counts and the viewer's relationship to it; every field may be missing.
struct ProfileDTO {
    std::optional<FlexibleBool> doesFollow;
    std::optional<FlexibleBool> hideButton;
    std::optional<FlexibleBool> isBanned;
    // Seconds since 1970.
    std::optional<FlexibleInt> banExpiresAt;
    std::optional<FlexibleBool> postNotificationsEnabled;
    std::optional<FlexibleBool> isAccountBlocked;
    std::optional<FlexibleInt> followerCount;
    std::optional<FlexibleInt> followingCount;
    std::optional<FlexibleInt> publicMemesCount;
    std::optional<FlexibleInt> popularMemesCount;
    std::optional<FlexibleInt> totalTemplatesSubmitted;
    static ProfileDTO fromJson(const QJsonValue& json);
};

struct ProfileCountsDTO {
    std::optional<FlexibleInt> likes;
    std::optional<FlexibleInt> dislikes;
    static ProfileCountsDTO fromJson(const QJsonValue& json);
};

struct AvatarDTO {
    QString avatarURL;
    static AvatarDTO fromJson(const QJsonValue& json);
};

// A cover photo on offer: its path under the cover photo folder.
struct CoverPhotoDTO {
    QString location;
    static CoverPhotoDTO fromJson(const QJsonValue& json);
};

// Profiles, their meme lists, profile edits, avatars, cover photos and post notifications on the server.
// Changes to the signed-in profile fail with APIError::server(403, "No account") when nobody is signed in.
class ProfileRepositoryImpl final : public Domain::ProfileRepository {
public:
    static inline const QString notALink = QStringLiteral("Not a link: ");

    // Cover photo paths are resolved against `baseURL`.
    ProfileRepositoryImpl(std::shared_ptr<MemeAPI> api, std::shared_ptr<APICredentialsStore> credentials, QUrl baseURL);

    // The account and the profile are asked for at once; when both fail, the profile's failure is reported.
    Support::Task<Domain::Profile> profile(QString accountId) override;
    Support::Task<std::optional<Domain::Account>> account(QString username) override;
    Support::Task<Domain::Profile::Votes> votesReceived(QString accountId) override;
    Support::Task<Domain::FeedPage> memes(Domain::ProfileList list, QString accountId, int page,
                                          Domain::ProfileMemeSort sort) override;
    Support::Task<Domain::Account> update(Domain::ProfileEdit edit) override;
    // The picture travels Base64-encoded in the JSON body, encoded off the main thread.
    Support::Task<QUrl> uploadAvatar(QByteArray jpeg) override;
    Support::Task<void> removeAvatar() override;
    Support::Task<QString> uploadCover(QByteArray jpeg) override;
    Support::Task<QList<Domain::CoverPhoto>> coverPhotos() override;
    Support::Task<void> setPostNotifications(bool on, QString accountId) override;
    std::optional<QUrl> coverURL(const QString& path) const override;

private:
    std::shared_ptr<MemeAPI> m_api;
    std::shared_ptr<APICredentialsStore> m_credentials;
    QUrl m_baseURL;
};

} // namespace DataLayer
