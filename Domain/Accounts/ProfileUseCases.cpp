/*
 * Reads profiles and applies the signed-in user's edits. Changes to the user's own account go to
 * the repository first, then storeSignedInProfile writes the server's answer into the stored
 * session. Edits, avatar changes and cover uploads start with requireFullProfileAccount, and input
 * checks run before any request, so refused input never reaches the server.
 */
#include "Domain/Accounts/ProfileUseCases.h"

#include "Domain/Accounts/AccountEmoji.h"
#include "Domain/Accounts/AccountError.h"
#include "Domain/Accounts/AccountRules.h"
#include "Support/Errors.h"
#include "Support/Text/TextMeasures.h"
#include "Support/Text/Trimming.h"

namespace Domain {

namespace {

using ProfileRefusal = AccountError::Kind;

// Temporary accounts are refused like a missing one. On success it returns a copy of the stored
// account.
Support::Task<Account> requireFullProfileAccount(std::shared_ptr<SessionRepository> sessions)
{
    const Session session = co_await sessions->restore();
    if (!session.account || session.account->isTemporary)
        throw AccountError(ProfileRefusal::needsSignIn);
    co_return Account(*session.account);
}

// Makes `account` the signed-in one, keeping the session's token when the server's copy has none.
Support::Task<Account> storeSignedInProfile(std::shared_ptr<SessionRepository> sessions, Account account)
{
    Session session = co_await sessions->restore();
    if (!account.accessToken)
        account.accessToken = session.account ? session.account->accessToken : std::nullopt;
    // The rest of the session is saved as restored; only the account is replaced.
    session.account = account;
    co_await sessions->save(std::move(session));
    co_return account;
}

// Unlike the people query, this strips only "@" and the plain space, one UTF-16 unit at a time.
// For example, "@ann " gives "ann".
QString trimmedProfileName(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto strip = [](QChar c) { return c == u'@' || c == u' '; };
    while (start < end && strip(text[start]))
        ++start;
    while (end > start && strip(text[end - 1]))
        --end;
    return text.sliced(start, end - start).toString();
}

} // namespace

ProfileUseCasesImpl::ProfileUseCasesImpl(std::shared_ptr<ProfileRepository> repository,
                                         std::shared_ptr<SessionRepository> sessions)
    : m_repository(std::move(repository)), m_sessions(std::move(sessions))
{
}

// Each operation holds its own references: the use case may go away while it waits.

Support::Task<std::optional<Account>> ProfileUseCasesImpl::me()
{
    const auto sessions = m_sessions;
    const Session session = co_await sessions->restore();
    co_return session.account;
}

Support::Task<Profile> ProfileUseCasesImpl::profile(QString accountId)
{
    const auto repository = m_repository;
    const auto sessions = m_sessions;
    // The profile is fetched before the session is read, so the role comparison uses the session
    // as it is after the wait.
    const Profile fetched = co_await repository->profile(accountId);
    Session session = co_await sessions->restore();
    if (session.account && session.account->id == fetched.account.id
        && session.account->roles() != fetched.account.roles()) {
        // Only the role flags follow the server here; the rest of the stored account stays as it is.
        Account refreshed = *session.account;
        // Every role is set from the fetched account, so roles both granted and taken away are
        // copied.
        for (Role role : allRoles())
            refreshed = refreshed.setting(role, fetched.account.has(role));
        session.account = refreshed;
        co_await sessions->save(std::move(session));
    }
    co_return fetched;
}

Support::Task<std::optional<Profile>> ProfileUseCasesImpl::profileNamed(QString username)
{
    const auto repository = m_repository;
    const QString name = trimmedProfileName(username);
    // A blank name or an unknown account gives nullopt. A found one costs a second request for the
    // profile.
    if (name.isEmpty())
        co_return std::nullopt;
    const std::optional<Account> found = co_await repository->account(name);
    if (!found)
        co_return std::nullopt;
    co_return co_await repository->profile(found->id);
}

Support::Task<std::optional<Profile::Votes>> ProfileUseCasesImpl::votesReceived(Account account)
{
    const auto repository = m_repository;
    // Any failure other than cancellation gives nullopt instead of throwing.
    try {
        co_return co_await repository->votesReceived(account.id);
    } catch (const Support::CancellationError&) {
        throw;
    } catch (...) {
        co_return std::nullopt;
    }
}

Support::Task<FeedPage> ProfileUseCasesImpl::memes(ProfileList list, Account of, int page, ProfileMemeSort sort)
{
    const auto repository = m_repository;
    const auto sessions = m_sessions;
    // The sort applies only to the memes list. For example, favourites asked with laughs is sent
    // as new_.
    const ProfileMemeSort sent = list == ProfileList::memes ? sort : ProfileMemeSort::new_;
    // Another account's own-only list, or any own-only list while signed out, gives an empty page
    // without a request.
    if (isOwnOnly(list)) {
        const Session session = co_await sessions->restore();
        if (!session.account || session.account->id != of.id)
            co_return FeedPage{};
    }
    co_return co_await repository->memes(list, of.id, page, sent);
}

Support::Task<Account> ProfileUseCasesImpl::edit(ProfileEdit edit)
{
    const auto repository = m_repository;
    const auto sessions = m_sessions;
    const Account signedIn = co_await requireFullProfileAccount(sessions);

    ProfileEdit sent;
    if (edit.website) {
        // The website is sent as AccountRules normalises it. If that gives none, the edit is
        // refused.
        sent.website = AccountRules::website(*edit.website);
        if (!sent.website)
            throw AccountError(ProfileRefusal::invalidWebsite);
    }
    // The bio is trimmed, then clipped to maximumBioLength graphemes, so a long bio is shortened,
    // not refused.
    if (edit.bio)
        sent.bio = Support::Text::clippedToGraphemes(Support::Text::trimmedWhitespaceAndNewlines(*edit.bio),
                                                     AccountRules::maximumBioLength);
    // A single emoji must pass the level check and then the reserved check. An empty string skips
    // both and goes through as is, clearing the emoji.
    if (edit.emoji && !edit.emoji->isEmpty()) {
        if (AccountRules::isSingleEmoji(*edit.emoji)) {
            if (!AccountEmoji::canChoose(signedIn))
                throw AccountError(ProfileRefusal::needsLevelForEmoji);
            if (!AccountEmoji::isAllowed(*edit.emoji, signedIn))
                throw AccountError(ProfileRefusal::reservedEmoji);
            sent.emoji = edit.emoji;
        }
        // Anything but one emoji is dropped without a word.
    } else {
        sent.emoji = edit.emoji;
    }
    // The email is checked but sent exactly as given.
    if (edit.email && !AccountRules::isValidEmail(*edit.email))
        throw AccountError(ProfileRefusal::invalidEmail);
    sent.email = edit.email;
    sent.coverPhotoPath = edit.coverPhotoPath;

    // When nothing is left to send, for example only a dropped emoji, the stored account comes
    // back without a request.
    if (sent.isEmpty())
        co_return signedIn;
    Account updated = co_await repository->update(sent);
    co_return co_await storeSignedInProfile(sessions, std::move(updated));
}

Support::Task<Account> ProfileUseCasesImpl::setAvatar(QByteArray jpeg)
{
    const auto repository = m_repository;
    const auto sessions = m_sessions;
    Account account = co_await requireFullProfileAccount(sessions);
    // The level check runs before the upload, so a refused picture is never sent.
    if (!AccountRules::canChangePicture(account))
        throw AccountError(ProfileRefusal::needsLevelForPicture);
    account.avatarURL = co_await repository->uploadAvatar(std::move(jpeg));
    co_return co_await storeSignedInProfile(sessions, std::move(account));
}

Support::Task<Account> ProfileUseCasesImpl::removeAvatar()
{
    const auto repository = m_repository;
    const auto sessions = m_sessions;
    Account account = co_await requireFullProfileAccount(sessions);
    // The stored account loses its avatar only after the server removal succeeds.
    co_await repository->removeAvatar();
    account.avatarURL.reset();
    co_return co_await storeSignedInProfile(sessions, std::move(account));
}

Support::Task<QList<CoverPhoto>> ProfileUseCasesImpl::coverPhotos()
{
    const auto repository = m_repository;
    co_return co_await repository->coverPhotos();
}

Support::Task<QString> ProfileUseCasesImpl::uploadCover(QByteArray jpeg)
{
    const auto repository = m_repository;
    co_await requireFullProfileAccount(m_sessions);
    co_return co_await repository->uploadCover(std::move(jpeg));
}

Support::Task<Profile> ProfileUseCasesImpl::setPostNotifications(bool on, Profile profile)
{
    const auto repository = m_repository;
    const auto sessions = m_sessions;
    const Session session = co_await sessions->restore();
    // Only the user's own profile is refused; being signed out is not checked here. The given
    // profile comes back with the flag changed, not refetched.
    if (session.account && session.account->id == profile.account.id)
        throw AccountError(ProfileRefusal::notYourself);
    co_await repository->setPostNotifications(on, profile.account.id);
    profile.relationship.notifiesOnPost = on;
    co_return profile;
}

std::optional<QUrl> ProfileUseCasesImpl::coverURL(const Account& account) const
{
    const QString path = account.coverPhotoPath.value_or(QString());
    // An empty path and "default.jpg" both mean no cover.
    if (path.isEmpty() || path == u"default.jpg")
        return std::nullopt;
    const QUrl url(path);
    // An absolute http or https URL with a host is used as it is, and any other absolute form
    // gives none. A relative path such as "covers/a.jpg" is resolved by the repository.
    if (!url.scheme().isEmpty() || !url.host().isEmpty()) {
        const QString scheme = url.scheme().toLower();
        if ((scheme == u"http" || scheme == u"https") && !url.host().isEmpty())
            return url;
        return std::nullopt;
    }
    return m_repository->coverURL(path);
}

} // namespace Domain
