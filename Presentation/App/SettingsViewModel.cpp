/*
 * Backs the settings screen. `load` shows the stored account and the watermark choice. `signOut`
 * and `deleteAccount` run their call through `replaceAccount`, which shows the returned account or
 * one failure text, and then hand the account to `m_accountChanged`. Accounts that are shown never
 * carry the access token. The `...ForView` methods convert optional texts to and from QVariant for
 * QML.
 */
#include "Presentation/App/SettingsViewModel.h"

#include "Presentation/Common/OptionalText.h"
#include "Support/Async/Spawn.h"
#include "Support/Errors.h"
#include "Support/Localization.h"
#include "Support/Observation.h"

namespace Presentation {

using Domain::Account;
using Support::Observation::assign;
using Support::Localization::text;

SettingsViewModel::SettingsViewModel(std::shared_ptr<Domain::AuthUseCases> auth,
                                     std::shared_ptr<Domain::SessionUseCases> session,
                                     std::shared_ptr<Domain::PublishUseCases> publish, AccountChanged accountChanged,
                                     QObject* parent)
    : QObject(parent), m_auth(std::move(auth)), m_session(std::move(session)), m_publish(std::move(publish)),
      m_accountChanged(std::move(accountChanged))
{
}

SettingsViewModel::~SettingsViewModel()
{
    *m_alive = false;
}

void SettingsViewModel::setAccount(const std::optional<Account>& account)
{
    // Stripped before it is stored; no account stays none.
    const std::optional<Account> shown = account ? std::optional<Account>(account->withoutAccessToken()) : std::nullopt;
    assign(this, m_account, shown, &SettingsViewModel::accountChanged);
}

void SettingsViewModel::setDeleting(bool deleting)
{
    assign(this, m_isDeleting, deleting, &SettingsViewModel::isDeletingChanged);
}

void SettingsViewModel::setKeepsWatermark(bool keeps)
{
    // `assign` reports whether the value changed, so the publish side is written only when it
    // differs.
    if (assign(this, m_keepsWatermark, keeps, &SettingsViewModel::keepsWatermarkChanged) && m_publish)
        m_publish->setKeepsWatermark(keeps);
}

void SettingsViewModel::setNotice(const std::optional<QString>& notice)
{
    assign(this, m_notice, notice, &SettingsViewModel::noticeChanged);
}

void SettingsViewModel::setFailure(const std::optional<QString>& failure)
{
    assign(this, m_failure, failure, &SettingsViewModel::failureChanged);
}

Support::Task<void> SettingsViewModel::load()
{
    const auto alive = m_alive;
    const auto session = m_session;
    const Domain::Session stored = co_await session->restore();
    if (!*alive)
        co_return;
    setAccount(stored.account);
    // Without a publish use case the switch reads as off.
    setKeepsWatermark(m_publish ? m_publish->keepsWatermark() : false);
}

Support::Task<std::optional<Account>> SettingsViewModel::replaceAccount(std::function<Support::Task<Account>()> call,
                                                                      QString failure)
{
    const auto alive = m_alive;
    std::optional<Account> fresh;
    bool cancelled = false;
    // Every exception is caught here, so callers only ever see an empty optional.
    try {
        fresh = co_await call();
    } catch (const Support::CancellationError&) {
        cancelled = true;
    } catch (...) {
        // One text for every failure.
    }
    // A destroyed screen gets no account either, even when the call succeeded.
    if (!*alive)
        co_return std::nullopt;
    if (!fresh) {
        // A cancelled call returns nothing without a failure text.
        if (!cancelled)
            setFailure(failure);
        co_return std::nullopt;
    }
    // The fresh account is shown before callers hear of it.
    setAccount(fresh);
    co_return fresh;
}

Support::Task<void> SettingsViewModel::signOut()
{
    const auto alive = m_alive;
    const auto auth = m_auth;
    // The task is made in a statement of its own: GCC 12 destroys a lambda's captures twice when the lambda is a
    // temporary of a co_await expression.
    Support::Task<std::optional<Account>> replacing =
        replaceAccount([auth] { return auth->signOut(); }, text("Couldn't sign out. Try again."));
    // Any failure has already been shown inside `replaceAccount`; here only success continues.
    const std::optional<Account> fresh = co_await std::move(replacing);
    if (!*alive || !fresh)
        co_return;
    // A local copy: the app may replace this screen while it hears of the new account.
    if (const AccountChanged tell = m_accountChanged)
        tell(*fresh);
}

Support::Task<void> SettingsViewModel::deleteAccount()
{
    // Set before the call and cleared at the end, whether the call succeeded or failed.
    setDeleting(true);
    const auto alive = m_alive;
    const auto auth = m_auth;
    Support::Task<std::optional<Account>> replacing =
        replaceAccount([auth] { return auth->deleteAccount(); },
                       text("Couldn't delete your account. Check your connection and try again."));
    const std::optional<Account> fresh = co_await std::move(replacing);
    if (!*alive)
        co_return;
    // On failure no notice is shown, because `replaceAccount` has set the failure text.
    if (fresh) {
        setNotice(text("Your account is deleted."));
        if (const AccountChanged tell = m_accountChanged)
            tell(*fresh);
    }
    // Checked again after the callback, which may have destroyed this object.
    if (*alive)
        setDeleting(false);
}

void SettingsViewModel::startLoad()
{
    Support::spawn(load());
}

void SettingsViewModel::startSignOut()
{
    Support::spawn(signOut());
}

void SettingsViewModel::startDeleteAccount()
{
    Support::spawn(deleteAccount());
}

QVariant SettingsViewModel::usernameForView() const
{
    // With no account the username is a null QVariant.
    return m_account ? optionalTextForView(m_account->username) : QVariant();
}

QVariant SettingsViewModel::noticeForView() const
{
    return optionalTextForView(m_notice);
}

void SettingsViewModel::setNoticeForView(const QVariant& notice)
{
    // Lets QML clear or set the notice through a QVariant.
    setNotice(optionalTextFromView(notice));
}

QVariant SettingsViewModel::failureForView() const
{
    return optionalTextForView(m_failure);
}

void SettingsViewModel::setFailureForView(const QVariant& failure)
{
    setFailure(optionalTextFromView(failure));
}

} // namespace Presentation
