/*
 * Puts the staff operations behind permission checks before handing them to the repository. Each
 * operation first checks and tidies its inputs, throwing AdminError. It then restores the session
 * through permittedAdmin to confirm the signed-in account holds the needed permission. Only then
 * does it call the repository with plain ids, and repository failures pass through unchanged. Role
 * listings are reordered locally by sorted.
 */
#include "Domain/Accounts/AdminUseCases.h"

#include "Domain/Accounts/AdminError.h"
#include "Support/Text/Collation.h"
#include "Support/Text/TextMeasures.h"
#include "Support/Text/Trimming.h"

#include <algorithm>

namespace Domain {

namespace {

using AdminKind = AdminError::Kind;

enum class AdminPermission { staff, admin, god };

// Staff is either moderator or administrator; the admin and god levels each test one check on the
// account.
bool holdsAdminPermission(const Account& account, AdminPermission permission)
{
    switch (permission) {
    case AdminPermission::staff:
        return account.isModerator || account.isAdmin();
    case AdminPermission::admin:
        return account.isAdmin();
    case AdminPermission::god:
        return account.isGod();
    }
    return false;
}

// The signed-in account, when it holds the permission.
Support::Task<Account> permittedAdmin(std::shared_ptr<SessionUseCases> session, AdminPermission permission)
{
    // Read fresh on every call; a missing account and a missing permission give the same
    // notAllowed.
    const Session current = co_await session->restore();
    if (!current.account || !holdsAdminPermission(*current.account, permission))
        throw AdminError(AdminKind::notAllowed);
    co_return Account(*current.account);
}

qint64 adminLibraryId(const Template& meme)
{
    // Templates without a library id are refused with notInLibrary, and callers check this before
    // any permission.
    const std::optional<qint64> id = meme.libraryId();
    if (!id)
        throw AdminError(AdminKind::notInLibrary);
    return *id;
}

QString nonEmptyAdminText(QStringView text, AdminKind whenEmpty)
{
    // Whitespace-only text counts as empty; the trimmed text is what reaches the repository.
    QString trimmed = Support::Text::trimmedWhitespaceAndNewlines(text);
    if (trimmed.isEmpty())
        throw AdminError(whenEmpty);
    return trimmed;
}

int staffRank(const RoleMember& member)
{
    const std::optional<Role> top = member.topRole();
    // The role's numeric value is the rank, and smaller sorts first; a member with no top role
    // gets allRoles().size().
    return top ? int(*top) : int(allRoles().size());
}

} // namespace

AdminUseCasesImpl::AdminUseCasesImpl(std::shared_ptr<AdminRepository> repository,
                                     std::shared_ptr<SessionUseCases> session)
    : m_repository(std::move(repository)), m_session(std::move(session))
{
}

QList<RoleMember> AdminUseCasesImpl::sorted(QList<RoleMember> members, const QLocale& locale)
{
    const Support::Text::CaseInsensitiveCollator collator(locale);
    // Stable, so members with equal rank and equal names keep the order they came in.
    std::stable_sort(members.begin(), members.end(), [&collator](const RoleMember& a, const RoleMember& b) {
        const int rankA = staffRank(a);
        const int rankB = staffRank(b);
        if (rankA != rankB)
            return rankA < rankB;
        // A missing user name compares as the empty text.
        return collator.compare(a.account.username.value_or(QString()), b.account.username.value_or(QString())) < 0;
    });
    return members;
}

// Each operation holds its own references: the use case may go away while it waits. Input checks throw
// before the session is read.

Support::Task<QList<RoleMember>> AdminUseCasesImpl::roleMembers()
{
    const auto repository = m_repository;
    co_await permittedAdmin(m_session, AdminPermission::god);
    // The server's order is replaced by sorted under the default locale.
    co_return sorted(co_await repository->roleMembers());
}

Support::Task<RoleHistory> AdminUseCasesImpl::roleHistory(Account account)
{
    const auto repository = m_repository;
    co_await permittedAdmin(m_session, AdminPermission::god);
    co_return co_await repository->roleHistory(account.id);
}

Support::Task<Account> AdminUseCasesImpl::setRole(Role role, bool on, Account target)
{
    const auto repository = m_repository;
    const Account me = co_await permittedAdmin(m_session, AdminPermission::god);
    // Granting any role to a temporary or banned account is refused; taking one away is not.
    if (on && (target.isTemporary || target.isBanned))
        throw AdminError(AdminKind::notAllowed);
    // Checked after the permission, since it compares the target with the signed-in god's own id.
    if (!on && role == Role::god && target.id == me.id)
        throw AdminError(AdminKind::ownGodRole);
    co_return co_await repository->setRole(role, on, target.id);
}

Support::Task<void> AdminUseCasesImpl::ban(Account account)
{
    const auto repository = m_repository;
    co_await permittedAdmin(m_session, AdminPermission::staff);
    co_await repository->ban(account.id);
}

Support::Task<void> AdminUseCasesImpl::boost(Template meme)
{
    const auto repository = m_repository;
    // The library id is checked before the session, so a non-library template is refused even for
    // a user without permission.
    const qint64 id = adminLibraryId(meme);
    co_await permittedAdmin(m_session, AdminPermission::staff);
    co_await repository->boost(id);
}

Support::Task<void> AdminUseCasesImpl::pinToTrending(Template meme, QString topic, qint64 hours)
{
    const auto repository = m_repository;
    // Topic first, then library id: a blank topic on a non-library template reports emptyTopic.
    const QString trimmed = nonEmptyAdminText(topic, AdminKind::emptyTopic);
    const qint64 id = adminLibraryId(meme);
    co_await permittedAdmin(m_session, AdminPermission::staff);
    // Clipped after trimming, so a 50-character topic reaches the server as its first 40
    // characters; hours pass unchanged.
    co_await repository->pinToTrending(id, Support::Text::clippedToGraphemes(trimmed, topicLimit), hours);
}

Support::Task<void> AdminUseCasesImpl::unpinFromTrending(Template meme)
{
    const auto repository = m_repository;
    const qint64 id = adminLibraryId(meme);
    co_await permittedAdmin(m_session, AdminPermission::staff);
    co_await repository->unpinFromTrending(id);
}

Support::Task<void> AdminUseCasesImpl::hideTopic(TopicPack topic)
{
    const auto repository = m_repository;
    co_await permittedAdmin(m_session, AdminPermission::staff);
    co_await repository->hideTopic(topic.id);
}

Support::Task<void> AdminUseCasesImpl::deleteTemplate(Template meme)
{
    const auto repository = m_repository;
    const qint64 id = adminLibraryId(meme);
    co_await permittedAdmin(m_session, AdminPermission::staff);
    co_await repository->deleteTemplate(id);
}

Support::Task<void> AdminUseCasesImpl::removeProfilePicture(Account account)
{
    const auto repository = m_repository;
    // Only administrators, not moderators, may remove a picture.
    co_await permittedAdmin(m_session, AdminPermission::admin);
    co_await repository->removeProfilePicture(account.id);
}

Support::Task<void> AdminUseCasesImpl::updateSearchTerms(QString terms, Template meme)
{
    const auto repository = m_repository;
    // Search terms are trimmed but not clipped.
    const QString trimmed = nonEmptyAdminText(terms, AdminKind::emptySearchTerms);
    const qint64 id = adminLibraryId(meme);
    co_await permittedAdmin(m_session, AdminPermission::admin);
    co_await repository->updateSearchTerms(trimmed, id);
}

Support::Task<void> AdminUseCasesImpl::removeFromPopular(FeedMeme meme)
{
    const auto repository = m_repository;
    co_await permittedAdmin(m_session, AdminPermission::admin);
    co_await repository->removeFromPopular(meme.id);
}

} // namespace Domain
