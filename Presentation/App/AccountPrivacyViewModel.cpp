/*
 * Loads the account's privacy settings and sends each change, showing it before the server
 * answers. `load` fills the settings and makes the screen available. `setMessagesFrom` and
 * `setDiscoverable` build the changed settings and hand `save` a call that sends just that change.
 * `save` keeps the server's answer, or puts the earlier settings back and sets the failure text.
 * Each coroutine copies the shared `m_alive` flag and checks it after awaiting, so an answer
 * arriving after destruction touches no member.
 */
#include "Presentation/App/AccountPrivacyViewModel.h"

#include "Presentation/Common/OptionalText.h"
#include "Support/Async/Spawn.h"
#include "Support/Errors.h"
#include "Support/Localization.h"
#include "Support/Observation.h"

namespace Presentation {

using Domain::AccountPrivacy;
using Support::Observation::assign;

AccountPrivacyViewModel::AccountPrivacyViewModel(std::shared_ptr<Domain::PrivacyUseCases> privacy, QObject* parent)
    : QObject(parent), m_privacyUseCases(std::move(privacy))
{
}

// Running coroutines hold this same flag, so each stops at its next check instead of using the
// destroyed object.
AccountPrivacyViewModel::~AccountPrivacyViewModel()
{
    *m_alive = false;
}

void AccountPrivacyViewModel::setPrivacy(const std::optional<AccountPrivacy>& privacy)
{
    assign(this, m_privacy, privacy, &AccountPrivacyViewModel::privacyChanged);
}

void AccountPrivacyViewModel::setFailure(const std::optional<QString>& failure)
{
    assign(this, m_failure, failure, &AccountPrivacyViewModel::failureChanged);
}

Support::Task<void> AccountPrivacyViewModel::load()
{
    // Copied before the await: these copies outlive the view model, while its members may not.
    const auto alive = m_alive;
    const auto useCases = m_privacyUseCases;
    std::optional<AccountPrivacy> answer;
    try {
        answer = co_await useCases->privacy();
    } catch (const Support::CancellationError&) {
        co_return;
    } catch (...) {
        // Shown settings stay; nothing to tell.
    }
    // No answer, after any failure other than cancellation, keeps what is shown, and `isAvailable`
    // stays false until a load succeeds.
    if (!*alive || !answer)
        co_return;
    setPrivacy(answer);
    assign(this, m_isAvailable, true, &AccountPrivacyViewModel::isAvailableChanged);
}

Support::Task<void> AccountPrivacyViewModel::save(AccountPrivacy changed,
                                                  std::function<Support::Task<AccountPrivacy>()> send)
{
    const auto alive = m_alive;
    // Reached only through the setters, which return early while nothing is loaded, so `m_privacy`
    // holds a value here; it is what a refusal puts back.
    const AccountPrivacy previous = *m_privacy;
    setPrivacy(changed);
    std::optional<AccountPrivacy> answer;
    std::optional<QString> failure;
    try {
        answer = co_await send();
    } catch (const Support::CancellationError&) {
    } catch (const Support::Error& error) {
        // The server's own reason is shown when it gives one; otherwise, as for any other failure,
        // the general text.
        failure = error.serverReason().value_or(Support::Localization::text("Couldn't change that. Try again."));
    } catch (...) {
        failure = Support::Localization::text("Couldn't change that. Try again.");
    }
    if (!*alive)
        co_return;
    // The server's answer is shown rather than `changed`.
    if (answer) {
        setPrivacy(answer);
        co_return;
    }
    // Cancelled or refused: the earlier settings come back, but only a refusal sets a failure
    // text.
    setPrivacy(previous);
    if (failure)
        setFailure(failure);
}

Support::Task<void> AccountPrivacyViewModel::setMessagesFrom(AccountPrivacy::MessagesFrom messagesFrom)
{
    // Nothing loaded yet, or no change: an already finished task, and no request is sent.
    if (!m_privacy || m_privacy->messagesFrom == messagesFrom)
        return []() -> Support::Task<void> { co_return; }();
    AccountPrivacy changed = *m_privacy;
    changed.messagesFrom = messagesFrom;
    const auto useCases = m_privacyUseCases;
    // The lambda captures its own copies of the use cases and the value, not `this`.
    return save(changed, [useCases, messagesFrom]() { return useCases->setMessagesFrom(messagesFrom); });
}

Support::Task<void> AccountPrivacyViewModel::setDiscoverable(bool discoverable)
{
    if (!m_privacy || m_privacy->discoverable == discoverable)
        return []() -> Support::Task<void> { co_return; }();
    AccountPrivacy changed = *m_privacy;
    changed.discoverable = discoverable;
    const auto useCases = m_privacyUseCases;
    return save(changed, [useCases, discoverable]() { return useCases->setDiscoverable(discoverable); });
}

void AccountPrivacyViewModel::startLoad()
{
    Support::spawn(load());
}

void AccountPrivacyViewModel::startSettingMessagesFrom(const QString& messagesFrom)
{
    // A name that doesn't parse is ignored, and the shown setting stays.
    if (const auto parsed = Domain::messagesFrom(messagesFrom))
        Support::spawn(setMessagesFrom(*parsed));
}

void AccountPrivacyViewModel::startSettingDiscoverable(bool discoverable)
{
    Support::spawn(setDiscoverable(discoverable));
}

QString AccountPrivacyViewModel::messagesFromName() const
{
    // Empty text until the settings are loaded.
    return m_privacy ? Domain::rawValue(m_privacy->messagesFrom) : QString();
}

QVariant AccountPrivacyViewModel::failureForView() const
{
    return optionalTextForView(m_failure);
}

void AccountPrivacyViewModel::setFailureForView(const QVariant& failure)
{
    setFailure(optionalTextFromView(failure));
}

} // namespace Presentation
