/*
 * Decodes the server's profile, vote-count, avatar and cover-photo replies and turns them into
 * domain profiles, accounts, feed pages and cover photos. Each operation copies what it needs from
 * the repository at its start, builds one request, awaits the API client's send and decodes the
 * reply. Only profile() runs two requests at once: they are child jobs of whenAll that write into
 * a shared ProfileAnswers record, which is read after both end. Edits, avatar changes and
 * post-notification toggles get the viewer through requireViewer before anything is sent. Lookups
 * send user id 0 and an empty account id when nobody is signed in. Cover-photo paths are resolved
 * under a fixed "cover_photos/" segment of the base URL, both in the listing and in coverURL.
 */
#include "DataLayer/Accounts/ProfileRepositoryImpl.h"

#include "DataLayer/Accounts/AccountDTO.h"
#include "DataLayer/Accounts/ServerEmoji.h"
#include "DataLayer/Accounts/Viewer.h"
#include "DataLayer/Api/Base64Text.h"
#include "DataLayer/Api/Envelope.h"
#include "DataLayer/Wire/FeedMemeDTO.h"
#include "DataLayer/Wire/MediaURLDTO.h"
#include "Support/Async/WhenAll.h"

namespace DataLayer {

// Every key is read with Wire::optional, so any of them may be absent. The braced list is
// positional aggregate initialization, so its order must match the member order of ProfileDTO.
ProfileDTO ProfileDTO::fromJson(const QJsonValue& json)
{
    using Wire::optional;
    const QJsonObject o = Wire::object(json, QStringLiteral("ProfileDTO"));
    return ProfileDTO{optional<FlexibleBool>(o, QStringLiteral("does_follow")),
                      optional<FlexibleBool>(o, QStringLiteral("hide_button")),
                      optional<FlexibleBool>(o, QStringLiteral("is_banned")),
                      optional<FlexibleInt>(o, QStringLiteral("ban_expires_at")),
                      optional<FlexibleBool>(o, QStringLiteral("post_notifications_enabled")),
                      optional<FlexibleBool>(o, QStringLiteral("is_account_blocked")),
                      optional<FlexibleInt>(o, QStringLiteral("follower_count")),
                      optional<FlexibleInt>(o, QStringLiteral("following_count")),
                      optional<FlexibleInt>(o, QStringLiteral("public_memes_count")),
                      optional<FlexibleInt>(o, QStringLiteral("popular_memes_count")),
                      optional<FlexibleInt>(o, QStringLiteral("total_templates_submitted"))};
}

// Missing likes or dislikes are later read as 0 by votesReceived.
ProfileCountsDTO ProfileCountsDTO::fromJson(const QJsonValue& json)
{
    const QJsonObject o = Wire::object(json, QStringLiteral("ProfileCountsDTO"));
    return ProfileCountsDTO{Wire::optional<FlexibleInt>(o, QStringLiteral("likes")),
                            Wire::optional<FlexibleInt>(o, QStringLiteral("dislikes"))};
}

AvatarDTO AvatarDTO::fromJson(const QJsonValue& json)
{
    const QJsonObject o = Wire::object(json, QStringLiteral("AvatarDTO"));
    // Unlike the other records here, the link is read with Wire::required.
    return AvatarDTO{Wire::required<QString>(o, QStringLiteral("avatar_url"))};
}

CoverPhotoDTO CoverPhotoDTO::fromJson(const QJsonValue& json)
{
    const QJsonObject o = Wire::object(json, QStringLiteral("CoverPhotoDTO"));
    return CoverPhotoDTO{Wire::required<QString>(o, QStringLiteral("location"))};
}

// Named, not anonymous: coroutine frames hold them.
namespace ProfileRepositoryParts {

// The answers of the two requests of a profile, filled in by the children.
struct ProfileAnswers {
    // Stays empty until the account child finishes decoding.
    std::optional<AccountDTO> account;
    // Stays empty until the profile child finishes decoding.
    std::optional<ProfileDTO> profile;
    // Set only by the profile child, so profile() can prefer the profile's own error over whatever
    // whenAll reports.
    std::exception_ptr profileFailure;
};

struct ProfileListRoute {
    // Endpoint path relative to the API.
    QString path;
    // False: the list has only page 0, and later pages come back empty without a request.
    bool pagesBeyondFirst;
    // Has more when at least this many memes arrived; none: never more.
    std::optional<qsizetype> hasMoreThreshold;
};

} // namespace ProfileRepositoryParts

using ProfileRepositoryParts::ProfileAnswers;
using ProfileRepositoryParts::ProfileListRoute;

namespace {

// A missing count reads as 0.
qint64 profileCount(const std::optional<FlexibleInt>& value)
{
    return value ? value->value : 0;
}

// A missing flag reads as false.
bool profileFlag(const std::optional<FlexibleBool>& value)
{
    return value && value->value;
}

// Has no catch, so its failure reaches whenAll unchanged. The shared answers record outlives this
// frame and the caller's frame alike.
Support::Task<void> fetchProfileAccount(std::shared_ptr<MemeAPI> api, APIRequest request,
                                        std::shared_ptr<ProfileAnswers> answers, Support::CancelToken token)
{
    const QByteArray bytes = co_await api->send(std::move(request), token);
    answers->account = decodeEnvelope<AccountDTO>(bytes);
}

Support::Task<void> fetchProfileRecord(std::shared_ptr<MemeAPI> api, APIRequest request,
                                       std::shared_ptr<ProfileAnswers> answers, Support::CancelToken token)
{
    try {
        // The catch records the failure and rethrows it, so whenAll still sees the profile request
        // fail.
        const QByteArray bytes = co_await api->send(std::move(request), token);
        answers->profile = decodeEnvelope<ProfileDTO>(bytes);
    } catch (...) {
        answers->profileFailure = std::current_exception();
        throw;
    }
}

// Missing counts become 0 and missing flags false. The fourth relationship field is the negation
// of hide_button, so a missing hide_button counts as shown.
Domain::Profile makeProfile(Domain::Account account, const ProfileDTO& dto)
{
    Domain::Profile profile;
    profile.counts = Domain::Profile::Counts{profileCount(dto.followerCount), profileCount(dto.followingCount),
                                             profileCount(dto.publicMemesCount), profileCount(dto.popularMemesCount),
                                             profileCount(dto.totalTemplatesSubmitted)};
    profile.relationship = Domain::Profile::Relationship{profileFlag(dto.doesFollow),
                                                         profileFlag(dto.postNotificationsEnabled),
                                                         profileFlag(dto.isAccountBlocked), !profileFlag(dto.hideButton)};
    // Either source marking the account banned makes the profile banned.
    profile.isBanned = profileFlag(dto.isBanned) || account.isBanned;
    // bannedUntil is set only when ban_expires_at arrived; its integer is converted through double
    // as Unix seconds.
    if (dto.banExpiresAt)
        profile.bannedUntil = Support::Date::fromUnixSeconds(double(dto.banExpiresAt->value));
    // The account is moved in last, because the line above still reads account.isBanned.
    profile.account = std::move(account);
    return profile;
}

// Example: for the voted list a page with 15 memes reports more, and one with 14 does not.
// Featured and favourites never report more.
ProfileListRoute profileListRoute(Domain::ProfileList list)
{
    using Domain::ProfileList;
    switch (list) {
    case ProfileList::memes:
        return {QStringLiteral("users/get_public.php"), true, 25};
    case ProfileList::popular:
        return {QStringLiteral("users/get_popular.php"), true, 25};
    case ProfileList::featured:
        return {QStringLiteral("users/get_featured.php"), false, std::nullopt};
    case ProfileList::favourites:
        return {QStringLiteral("users/get_favorited.php"), false, std::nullopt};
    case ProfileList::voted:
        return {QStringLiteral("users/get_memes_you_voted_on.php"), true, 15};
    case ProfileList::hidden:
        return {QStringLiteral("users/get_private.php"), true, 25};
    }
    // Reached only for a value outside the listed enumerators, such as a cast integer. It falls
    // back to the public list.
    return {QStringLiteral("users/get_public.php"), true, 25};
}

// Base64 of a picture, made on the thread pool: pictures may be megabytes.
std::optional<QUrl> resolvedCoverURL(const QUrl& base, const QString& path)
{
    // The fixed first segment keeps any path a relative reference on the API's own host.
    const QUrl reference(QStringLiteral("cover_photos/") + path, QUrl::StrictMode);
    // A path that QUrl's strict parsing rejects yields none, and the caller drops that photo.
    if (!reference.isValid())
        return std::nullopt;
    // Standard relative resolution: when base's path ends in a slash, the segment is appended to
    // it; otherwise it replaces base's last path segment.
    return base.resolved(reference);
}

} // namespace

ProfileRepositoryImpl::ProfileRepositoryImpl(std::shared_ptr<MemeAPI> api, std::shared_ptr<APICredentialsStore> credentials,
                                             QUrl baseURL)
    : m_api(std::move(api)), m_credentials(std::move(credentials)), m_baseURL(std::move(baseURL))
{
}

// Each operation reads the credentials once, at its start. Requests are built before co_await (GCC 12
// mishandles braced temporaries inside a co_await expression).

Support::Task<Domain::Profile> ProfileRepositoryImpl::profile(QString accountId)
{
    // The local shared_ptr copy keeps the client alive in the coroutine frame while it is
    // suspended, even if the repository goes away. Every operation below does the same.
    const auto api = m_api;
    // Signed out: account_id is sent empty and user_id as 0.
    const auto viewer = m_credentials->credentials();
    APIRequest accountRequest = APIRequest::get(QStringLiteral("account/get.php"), {{QStringLiteral("account_id"), accountId}});
    APIRequest profileRequest =
        APIRequest::get(QStringLiteral("profile/get.php"),
                        {{QStringLiteral("follower_account_id"), accountId},
                         {QStringLiteral("account_id"), viewer ? viewer->accountId : QString()},
                         {QStringLiteral("user_id"), QString::number(viewer ? viewer->userId : 0)}});
    auto answers = std::make_shared<ProfileAnswers>();
    std::vector<Support::ChildJob<void>> jobs;
    // The lambda is not mutable, so its captured request is copied into each call rather than
    // moved.
    jobs.emplace_back([api, answers, request = std::move(profileRequest)](Support::CancelToken token) {
        return fetchProfileRecord(api, request, answers, std::move(token));
    });
    jobs.emplace_back([api, answers, request = std::move(accountRequest)](Support::CancelToken token) {
        return fetchProfileAccount(api, request, answers, std::move(token));
    });
    // The whenAll error is kept rather than rethrown at once, so the answers can first be
    // inspected to choose which error to report.
    std::exception_ptr failure;
    try {
        co_await Support::whenAll<void>(std::move(jobs));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The profile's own failure wins over the account's, unless it was only cancelled because of it.
        if (answers->profileFailure && !Support::isCancellation(answers->profileFailure))
            std::rethrow_exception(answers->profileFailure);
        // Otherwise whenAll's own error is reported, for example the account request's error, or a
        // cancellation.
        std::rethrow_exception(failure);
    }
    // When whenAll succeeds, both children returned normally, and each assigns its field before
    // returning, so both optionals hold values.
    co_return makeProfile(mapAccount(*answers->account), *answers->profile);
}

// Needs no signed-in viewer, and sends no cancel token.
Support::Task<std::optional<Domain::Account>> ProfileRepositoryImpl::account(QString username)
{
    const auto api = m_api;
    APIRequest request = APIRequest::get(QStringLiteral("account/get.php"), {{QStringLiteral("username"), username}});
    const QByteArray answer = co_await api->send(std::move(request));
    // A reply whose status reads as unsuccessful means no such account, so none is returned rather
    // than an error.
    try {
        if (!decodeJSON<StatusOnlyDTO>(answer).status.isSuccess())
            co_return std::nullopt;
    } catch (const APIError&) {
        // Not a status: the envelope reader below decides.
    }
    co_return mapAccount(decodeEnvelope<AccountDTO>(answer));
}

// The counts are decoded from the reply with decodeJSON, not decodeEnvelope. Missing likes or
// dislikes give 0.
Support::Task<Domain::Profile::Votes> ProfileRepositoryImpl::votesReceived(QString accountId)
{
    const auto api = m_api;
    APIRequest request =
        APIRequest::get(QStringLiteral("users/profile_counts.php"), {{QStringLiteral("account_id"), accountId}});
    const QByteArray answer = co_await api->send(std::move(request));
    const auto counts = decodeJSON<ProfileCountsDTO>(answer);
    co_return Domain::Profile::Votes{profileCount(counts.likes), profileCount(counts.dislikes)};
}

Support::Task<Domain::FeedPage> ProfileRepositoryImpl::memes(Domain::ProfileList list, QString accountId, int page,
                                                             Domain::ProfileMemeSort sort)
{
    const auto api = m_api;
    const auto viewer = m_credentials->credentials();
    const ProfileListRoute route = profileListRoute(list);
    // Example: featured with page 1 returns a default FeedPage without contacting the server.
    if (!route.pagesBeyondFirst && page >= 1)
        co_return Domain::FeedPage{};
    // The same id goes out as both user_id and viewer_user_id; viewer_account_id is added only
    // when someone is signed in.
    const QString userId = QString::number(viewer ? viewer->userId : 0);
    APIRequest::Query query{{QStringLiteral("account_id"), accountId},
                            {QStringLiteral("user_id"), userId},
                            {QStringLiteral("page"), QString::number(page)},
                            {QStringLiteral("viewer_user_id"), userId}};
    if (viewer)
        query.insert(QStringLiteral("viewer_account_id"), viewer->accountId);
    // Only the public list sorts, and the newest first is the server's own order.
    if (list == Domain::ProfileList::memes && sort != Domain::ProfileMemeSort::new_)
        query.insert(QStringLiteral("sort"), Domain::rawValue(sort));
    APIRequest request = APIRequest::get(route.path, std::move(query));
    const QByteArray answer = co_await api->send(std::move(request));
    Domain::FeedPage result;
    // Rows that mapFeedMeme turns down are skipped.
    for (const FeedMemeDTO& row : kept(decodeJSON<QList<Lossy<FeedMemeDTO>>>(answer))) {
        if (auto meme = mapFeedMeme(row))
            result.memes.append(std::move(*meme));
    }
    // Counts mapped memes, not rows. Example: 25 rows on the public list with one rejected give 24
    // memes, so hasMore is false.
    result.hasMore = route.hasMoreThreshold && result.memes.size() >= *route.hasMoreThreshold;
    co_return result;
}

Support::Task<Domain::Account> ProfileRepositoryImpl::update(Domain::ProfileEdit edit)
{
    const auto api = m_api;
    // Only the fields set in the edit are sent; an edit with none sends an empty changes object.
    JSONValue::Object changes;
    if (edit.bio)
        changes.insert(QStringLiteral("bio"), *edit.bio);
    if (edit.website)
        changes.insert(QStringLiteral("website"), *edit.website);
    // The emoji is sent in the server's escaped 7-bit form.
    if (edit.emoji)
        changes.insert(QStringLiteral("preferredEmoji"), encodeServerEmoji(*edit.emoji));
    if (edit.coverPhotoPath)
        changes.insert(QStringLiteral("coverPhotoPath"), *edit.coverPhotoPath);
    if (edit.email)
        changes.insert(QStringLiteral("email"), *edit.email);
    // The viewer is required only after changes are built, but still before anything is sent.
    const APICredentials viewer = requireViewer(*m_credentials);
    APIRequest request = APIRequest::post(QStringLiteral("profile/update.php"),
                                          {{QStringLiteral("account_id"), viewer.accountId},
                                           {QStringLiteral("changes"), JSONValue::object(std::move(changes))}});
    const QByteArray answer = co_await api->send(std::move(request));
    co_return mapAccount(decodeEnvelope<AccountDTO>(answer));
}

Support::Task<QUrl> ProfileRepositoryImpl::uploadAvatar(QByteArray jpeg)
{
    const auto api = m_api;
    // Checked before encoding, so no Base64 work is done when signed out.
    const APICredentials viewer = requireViewer(*m_credentials);
    QString media = co_await base64TextInPool(std::move(jpeg));
    APIRequest request = APIRequest::post(QStringLiteral("account/upload_profile_picture.php"),
                                          {{QStringLiteral("account_id"), viewer.accountId},
                                           {QStringLiteral("media_data"), std::move(media)}});
    const QByteArray answer = co_await api->send(std::move(request));
    const QString text = decodeEnvelope<AvatarDTO>(answer).avatarURL;
    const QUrl url(text, QUrl::StrictMode);
    // An empty text and one that strict QUrl parsing rejects both end in a decoding error that
    // carries notALink and the text.
    if (text.isEmpty() || !url.isValid())
        throw APIError::decoding(notALink + text);
    co_return url;
}

Support::Task<void> ProfileRepositoryImpl::removeAvatar()
{
    const auto api = m_api;
    const APICredentials viewer = requireViewer(*m_credentials);
    APIRequest request = APIRequest::post(QStringLiteral("account/remove_profile_picture.php"),
                                          {{QStringLiteral("account_id"), viewer.accountId}});
    // The reply only needs to pass checkStatus; nothing else is read from it.
    checkStatus(co_await api->send(std::move(request)));
}

// Needs no signed-in viewer. The server's media URL string is returned as is, not resolved against
// the base URL.
Support::Task<QString> ProfileRepositoryImpl::uploadCover(QByteArray jpeg)
{
    const auto api = m_api;
    QString media = co_await base64TextInPool(std::move(jpeg));
    APIRequest request = APIRequest::post(QStringLiteral("upload/get_media_url.php"),
                                          {{QStringLiteral("media_data"), std::move(media)},
                                           {QStringLiteral("directory"), QStringLiteral("cover-photos")}});
    const QByteArray answer = co_await api->send(std::move(request));
    co_return decodeEnvelope<MediaURLDTO>(answer).mediaURL;
}

Support::Task<QList<Domain::CoverPhoto>> ProfileRepositoryImpl::coverPhotos()
{
    const auto api = m_api;
    // Copied before the await, so the frame does not touch the repository after resuming.
    const QUrl base = m_baseURL;
    APIRequest request =
        APIRequest::get(QStringLiteral("cover_photos/get_options.php"), {}, APIRequest::CachePolicy::fallBackToCache);
    const QByteArray answer = co_await api->send(std::move(request));
    QList<Domain::CoverPhoto> photos;
    for (const CoverPhotoDTO& row : kept(decodeEnvelope<QList<Lossy<CoverPhotoDTO>>>(answer))) {
        // Rows whose location does not resolve are left out; each kept photo holds both its raw
        // path and the resolved URL.
        if (auto url = resolvedCoverURL(base, row.location))
            photos.append(Domain::CoverPhoto{row.location, *url});
    }
    co_return photos;
}

Support::Task<void> ProfileRepositoryImpl::setPostNotifications(bool on, QString accountId)
{
    const auto api = m_api;
    const APICredentials viewer = requireViewer(*m_credentials);
    APIRequest request = APIRequest::post(QStringLiteral("profile/toggle_post_notifications.php"),
                                          {{QStringLiteral("account_id"), viewer.accountId},
                                           {QStringLiteral("subscribe_to_account_id"), accountId},
                                           {QStringLiteral("subscribed"), on}});
    checkStatus(co_await api->send(std::move(request)));
}

std::optional<QUrl> ProfileRepositoryImpl::coverURL(const QString& path) const
{
    // Uses the same resolution as the listing in coverPhotos.
    return resolvedCoverURL(m_baseURL, path);
}

} // namespace DataLayer
