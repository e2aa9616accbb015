/*
 * Drives the moderation queue screen: three paged lists share one moderation service, and the
 * current section decides which list appeared and refresh load. Keeping calls the service
 * directly, drops the row through a callback and reloads the log. Removals and bans only set a
 * pending request, which the confirmation sheet answers through resolved. The coroutines copy the
 * shared alive flag and the service before their first suspension, and stop if the destructor has
 * cleared the flag.
 */
#include "Presentation/Moderation/ModerationScreenViewModel.h"

#include "Presentation/Common/OptionalText.h"
#include "Support/Async/Spawn.h"
#include "Support/Errors.h"
#include "Support/Localization.h"
#include "Support/Observation.h"

#include <QPointer>

namespace Presentation {

using Domain::ModerationTarget;
using Domain::ReportedAccount;
using Domain::ReportedMeme;
using Support::Observation::assign;
using Support::Localization::text;

const QList<ModerationScreenViewModel::Section>& ModerationScreenViewModel::allSections()
{
    static const QList<Section> sections{Section::memes, Section::accounts, Section::log};
    return sections;
}

ModerationScreenViewModel::ModerationScreenViewModel(std::shared_ptr<Domain::ModerationUseCases> moderation,
                                                     QObject* parent)
    : QObject(parent), m_moderation(std::move(moderation))
{
    // The loaders hold the service, not the view model: a page may still arrive after the screen is gone.
    const auto service = m_moderation;
    // Queues fetch 20 rows a page and the log 30; the lists are children of this object and are
    // deleted with it.
    m_memes = new PagedList<ReportedMeme>(
        queuePageSize, [service](int page) { return service->reportedMemes(page); }, this);
    m_accounts = new PagedList<ReportedAccount>(
        queuePageSize, [service](int page) { return service->reportedAccounts(page); }, this);
    m_log = new PagedList<Domain::ModerationLogEntry>(
        logPageSize, [service](int page) { return service->log(page); }, this);
}

// Running coroutines hold copies of this flag and read it after each await, so clearing it stops
// them from touching freed members.
ModerationScreenViewModel::~ModerationScreenViewModel()
{
    *m_alive = false;
}

void ModerationScreenViewModel::setSection(Section section)
{
    assign(this, m_section, section, &ModerationScreenViewModel::sectionChanged);
}

void ModerationScreenViewModel::setPending(const std::optional<ModerationRequest>& pending)
{
    assign(this, m_pending, pending, &ModerationScreenViewModel::pendingChanged);
}

void ModerationScreenViewModel::setToast(const std::optional<QString>& toast)
{
    assign(this, m_toast, toast, &ModerationScreenViewModel::toastChanged);
}

void ModerationScreenViewModel::setFailure(const std::optional<QString>& failure)
{
    assign(this, m_failure, failure, &ModerationScreenViewModel::failureChanged);
}

// Memes is returned both for its own case and for any value outside the enum; refreshShown picks
// its list the same way, so the list reloaded is the list shown.
PagedListBase* ModerationScreenViewModel::shownList() const
{
    switch (m_section) {
    case Section::accounts:
        return m_accounts;
    case Section::log:
        return m_log;
    case Section::memes:
        break;
    }
    return m_memes;
}

Support::Task<void> ModerationScreenViewModel::refreshShown()
{
    switch (m_section) {
    case Section::accounts:
        return m_accounts->refresh();
    case Section::log:
        return m_log->refresh();
    case Section::memes:
        break;
    }
    return m_memes->refresh();
}

Support::Task<void> ModerationScreenViewModel::appeared()
{
    // The list is already loaded, so an already finished task keeps the return type without
    // calling the service.
    if (shownList()->isLoaded())
        return []() -> Support::Task<void> { co_return; }();
    return refreshShown();
}

Support::Task<void> ModerationScreenViewModel::refresh()
{
    return refreshShown();
}

Support::Task<void> ModerationScreenViewModel::keepTarget(ModerationTarget target, std::function<void()> dropRow)
{
    // Copies are taken before the first await, because the coroutine may resume after this object
    // is destroyed and these copies outlive it.
    const auto alive = m_alive;
    const auto moderation = m_moderation;
    const Domain::ModerationDecision decision{Domain::ModerationDecision::Keep{}};
    bool kept = false;
    try {
        co_await moderation->resolve(target, decision);
        kept = true;
    } catch (const Support::CancellationError&) {
        // A cancelled call counts as neither success nor failure, so no text is shown and no row
        // changes.
        co_return;
    } catch (...) {
        // One text for every failure; the server's reason is not shown here.
    }
    // The alive check comes before any member is used; on failure the row stays in the queue so
    // the moderator can try again.
    if (!*alive)
        co_return;
    if (!kept) {
        setFailure(text("That didn't work. Try again."));
        co_return;
    }
    // The row leaves only after the service accepted; the log then reloads so the keep appears
    // there.
    dropRow();
    setToast(text("👍 Kept. Its reports are cleared"));
    co_await m_log->refresh();
}

Support::Task<void> ModerationScreenViewModel::keep(ReportedMeme row)
{
    // Only the id and a guarding pointer are captured, because the row is moved into the target
    // and the list may be gone by the time the callback runs.
    const QString id = row.id();
    QPointer<PagedList<ReportedMeme>> memes(m_memes);
    return keepTarget(ModerationTarget::meme(std::move(row.meme)), [memes, id]() {
        if (memes)
            memes->remove([&id](const ReportedMeme& shown) { return shown.id() == id; });
    });
}

Support::Task<void> ModerationScreenViewModel::keep(ReportedAccount row)
{
    const QString id = row.id();
    QPointer<PagedList<ReportedAccount>> accounts(m_accounts);
    return keepTarget(ModerationTarget::account(std::move(row.account)), [accounts, id]() {
        if (accounts)
            accounts->remove([&id](const ReportedAccount& shown) { return shown.id() == id; });
    });
}

void ModerationScreenViewModel::remove(const ReportedMeme& row)
{
    // Nothing is sent yet: the request waits in pending for the confirmation sheet, with the
    // strike record unknown.
    setPending(ModerationRequest{ModerationTarget::meme(row.meme), ModerationRequest::Kind::remove, std::nullopt,
                                 std::nullopt});
}

void ModerationScreenViewModel::ban(const ReportedMeme& row)
{
    setPending(ModerationRequest{ModerationTarget::meme(row.meme), ModerationRequest::Kind::ban, std::nullopt,
                                 std::nullopt});
}

void ModerationScreenViewModel::ban(const ReportedAccount& row)
{
    // The account row carries its strike count and ban end, so the sheet can show them.
    setPending(ModerationRequest{ModerationTarget::account(row.account), ModerationRequest::Kind::ban, row.strike,
                                 row.bannedUntil});
}

void ModerationScreenViewModel::resolved(const ModerationRequest& request, bool takingMemeDown, const QString& message)
{
    setPending(std::nullopt);
    setToast(message);
    // An account decision drops that account's row from the accounts queue, whatever the kind.
    if (const Domain::Account* account = request.target.asAccount()) {
        const QString id = account->id;
        m_accounts->remove([&id](const ReportedAccount& row) { return row.id() == id; });
    } else if (const Domain::FeedMeme* meme = request.target.asMeme()) {
        // A meme leaves its queue when it was taken down or its poster banned; a ban also drops
        // the poster's row from the accounts queue when the target knows the poster.
        const bool ban = request.kind == ModerationRequest::Kind::ban;
        if (takingMemeDown || ban) {
            const QString id = meme->id;
            m_memes->remove([&id](const ReportedMeme& row) { return row.id() == id; });
        }
        if (ban) {
            if (const std::optional<Domain::Account> poster = request.target.account()) {
                const QString id = poster->id;
                m_accounts->remove([&id](const ReportedAccount& row) { return row.id() == id; });
            }
        }
    }
    // The log refresh goes to spawn and is not awaited, since resolved itself is not a coroutine.
    Support::spawn(m_log->refresh());
}

QString ModerationScreenViewModel::sectionName() const
{
    switch (m_section) {
    case Section::accounts:
        return QStringLiteral("accounts");
    case Section::log:
        return QStringLiteral("log");
    case Section::memes:
        break;
    }
    return QStringLiteral("memes");
}

// Unknown names are ignored and the section stays as it was.
void ModerationScreenViewModel::setSectionName(const QString& name)
{
    if (name == u"memes")
        setSection(Section::memes);
    else if (name == u"accounts")
        setSection(Section::accounts);
    else if (name == u"log")
        setSection(Section::log);
}

// Toast and failure reach the view as a QVariant through the shared optional-text helpers; a value
// the view writes back goes through the same setter and signal as C++ callers.
QVariant ModerationScreenViewModel::toastForView() const
{
    return optionalTextForView(m_toast);
}

void ModerationScreenViewModel::setToastForView(const QVariant& toast)
{
    setToast(optionalTextFromView(toast));
}

QVariant ModerationScreenViewModel::failureForView() const
{
    return optionalTextForView(m_failure);
}

void ModerationScreenViewModel::setFailureForView(const QVariant& failure)
{
    setFailure(optionalTextFromView(failure));
}

} // namespace Presentation
