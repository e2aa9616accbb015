/*
 * Backs the notification settings screen. load reads the platform permission and then the server's
 * switches. set shows a change to the switches at once and puts the previous ones back when the
 * save fails. allow asks for the permission and reads it again. Each coroutine copies the shared
 * alive flag and its collaborators before it first suspends, so an answer that arrives after the
 * object is destroyed is ignored and reaches no member. The start methods and the switch setters
 * launch these coroutines detached through spawn.
 */
#include "Presentation/App/NotificationSettingsViewModel.h"
#include "Presentation/Common/OptionalText.h"

#include "Support/Async/Spawn.h"
#include "Support/Errors.h"
#include "Support/Localization.h"
#include "Support/Observation.h"

namespace Presentation {

using Domain::NotificationSettings;
using Support::Observation::assign;

NotificationSettingsViewModel::NotificationSettingsViewModel(std::shared_ptr<Domain::NotificationUseCases> notifications,
                                                             ReadPermission readPermission,
                                                             AskPermission askPermission, QObject* parent)
    : QObject(parent), m_notifications(std::move(notifications)), m_readPermission(std::move(readPermission)),
      m_askPermission(std::move(askPermission))
{
}

// Coroutines that are still suspended hold their own copy of this flag; clearing it makes each of
// them return before it touches the object.
NotificationSettingsViewModel::~NotificationSettingsViewModel()
{
    *m_alive = false;
}

void NotificationSettingsViewModel::setFailure(const std::optional<QString>& failure)
{
    assign(this, m_failure, failure, &NotificationSettingsViewModel::failureChanged);
}

void NotificationSettingsViewModel::setSettings(const std::optional<NotificationSettings>& settings)
{
    assign(this, m_settings, settings, &NotificationSettingsViewModel::settingsChanged);
}

void NotificationSettingsViewModel::setPermission(Permission permission)
{
    assign(this, m_permission, permission, &NotificationSettingsViewModel::permissionChanged);
}

Support::Task<void> NotificationSettingsViewModel::load()
{
    const auto alive = m_alive;
    const auto notifications = m_notifications;
    const auto readPermission = m_readPermission;
    const Permission permission = co_await readPermission();
    if (!*alive)
        co_return;
    // The permission is shown before the switches load, so the screen has it even when the
    // settings request fails.
    setPermission(permission);
    std::optional<NotificationSettings> loaded;
    // An error other than cancellation leaves loaded empty and ends as the failure message below;
    // a cancellation returns quietly and changes nothing.
    try {
        loaded = co_await notifications->settings();
    } catch (const Support::CancellationError&) {
        co_return;
    } catch (...) {
    }
    if (!*alive)
        co_return;
    if (loaded)
        setSettings(loaded);
    else
        setFailure(Support::Localization::text("Couldn't load your notification settings."));
}

Support::Task<void> NotificationSettingsViewModel::set(std::function<void(NotificationSettings&)> change)
{
    // With no loaded switches there is nothing to change, so a toggle made before a load succeeds
    // is dropped.
    if (!m_settings)
        co_return;
    const auto alive = m_alive;
    const auto notifications = m_notifications;
    // The old switches are kept so a failed save can restore them. For example, turning votes on
    // from off shows on at once, and a refused update sets it back to off.
    const NotificationSettings old = *m_settings;
    NotificationSettings changed = old;
    change(changed);
    setSettings(changed);
    bool saved = false;
    bool cancelled = false;
    try {
        co_await notifications->update(changed);
        saved = true;
    } catch (const Support::CancellationError&) {
        cancelled = true;
    } catch (...) {
    }
    if (!*alive || saved)
        co_return;
    // An unconfirmed change does not stay shown; only a refusal is worth a message.
    setSettings(old);
    if (!cancelled)
        setFailure(Support::Localization::text("Couldn't save that."));
}

Support::Task<void> NotificationSettingsViewModel::allow()
{
    const auto alive = m_alive;
    const auto askPermission = m_askPermission;
    const auto readPermission = m_readPermission;
    // The ask's own outcome is not used; the permission is read again instead. Neither call is
    // wrapped in a try here.
    co_await askPermission();
    if (!*alive)
        co_return;
    const Permission permission = co_await readPermission();
    if (*alive)
        setPermission(permission);
}

void NotificationSettingsViewModel::startLoad()
{
    Support::spawn(load());
}

void NotificationSettingsViewModel::startAllow()
{
    Support::spawn(allow());
}

void NotificationSettingsViewModel::setVotes(bool on)
{
    // Each setter changes only its own field of a copy of the shown switches, so the other two
    // keep their values.
    Support::spawn(set([on](NotificationSettings& settings) { settings.votes = on; }));
}

void NotificationSettingsViewModel::setComments(bool on)
{
    Support::spawn(set([on](NotificationSettings& settings) { settings.comments = on; }));
}

void NotificationSettingsViewModel::setCommentsOnYours(bool on)
{
    Support::spawn(set([on](NotificationSettings& settings) { settings.commentsOnYours = on; }));
}

// Maps the permission to the name QML reads; unknown, like any value outside the enum, ends at
// "unknown".
QString NotificationSettingsViewModel::permissionName() const
{
    switch (m_permission) {
    case Permission::allowed:
        return QStringLiteral("allowed");
    case Permission::denied:
        return QStringLiteral("denied");
    case Permission::notAsked:
        return QStringLiteral("notAsked");
    case Permission::unknown:
        break;
    }
    return QStringLiteral("unknown");
}

QVariant NotificationSettingsViewModel::failureForView() const
{
    return optionalTextForView(m_failure);
}

// Lets the view clear or replace the failure through the property; optionalTextFromView converts
// the QVariant.
void NotificationSettingsViewModel::setFailureForView(const QVariant& failure)
{
    setFailure(optionalTextFromView(failure));
}

} // namespace Presentation
