/*
 * Three settings-backed stores. The push token store and the first-run flags look up their
 * settings through suiteOrStandard on every read and write. The review counter store resolves its
 * settings once in its constructor and keeps that object. Values live under fixed keys, except the
 * per-moment review tallies, whose keys are built from the moment's raw value. Optional values are
 * written when present and removed when absent. The push store takes the account id from the
 * credentials store, not from settings.
 */
#include "DataLayer/Accounts/DeviceSettingsStores.h"

#include "Support/Json/JsonReading.h"
#include "Support/Json/JsonWriting.h"

namespace DataLayer {

namespace {

const QString deviceStoreTokenKey = QStringLiteral("push.deviceToken");
const QString deviceStoreOnboardingKey = QStringLiteral("didShowOnboarding");
const QString deviceStoreNotificationsAskedKey = QStringLiteral("notifications.asked");
const QString deviceStoreLaughsKey = QStringLiteral("kReviewRequesterNumOfUpvotes");
const QString deviceStoreMemesMadeKey = QStringLiteral("kReviewRequesterNumOfMemesCreated");
const QString deviceStoreLaughThresholdKey = QStringLiteral("kThresholdToShowReviewRequestForUpvote");
const QString deviceStoreCreationThresholdKey = QStringLiteral("kThresholdToShowReviewRequestForCreation");
const QString deviceStoreLastAskedKey = QStringLiteral("reviewPrompt.lastAskedAt");

// Builds "reviewPrompt.<raw moment>.<part>", so a moment whose raw value is R keeps its tally
// under "reviewPrompt.R.count" and "reviewPrompt.R.threshold", apart from every other moment's.
QString reviewTallyKey(Domain::ReviewMoment moment, const char* part)
{
    return QStringLiteral("reviewPrompt.") + Domain::rawValue(moment) + u'.' + QLatin1String(part);
}

} // namespace

UserDefaultsPushTokenStore::UserDefaultsPushTokenStore(QString appVersion,
                                                       std::shared_ptr<APICredentialsStore> credentials,
                                                       Platform::SettingsSuites suites,
                                                       std::optional<QString> suiteName)
    : m_appVersion(std::move(appVersion)), m_credentials(std::move(credentials)), m_suites(std::move(suites)),
      m_suiteName(std::move(suiteName))
{
}

std::shared_ptr<Platform::Settings> UserDefaultsPushTokenStore::settings() const
{
    return m_suites.suiteOrStandard(m_suiteName);
}

std::optional<Domain::PushRegistration> UserDefaultsPushTokenStore::lastRegistration() const
{
    // The registration is stored as JSON bytes under `key`. No stored bytes means no registration,
    // and parsing is skipped.
    const std::optional<QByteArray> bytes = settings()->bytes(key);
    if (!bytes)
        return std::nullopt;
    // Only Support::Error from parsing or from PushRegistration::fromJson is turned into none; any
    // other exception still reaches the caller.
    try {
        return Domain::PushRegistration::fromJson(Support::Json::parseObject(*bytes));
    } catch (const Support::Error&) {
        return std::nullopt;
    }
}

// Passing none deletes the entry instead of writing an empty value, so the next lastRegistration
// finds no bytes.
void UserDefaultsPushTokenStore::setLastRegistration(std::optional<Domain::PushRegistration> registration)
{
    if (registration)
        settings()->setBytes(key, Support::Json::encode(registration->toJson()));
    else
        settings()->remove(key);
}

std::optional<QString> UserDefaultsPushTokenStore::deviceToken() const
{
    return settings()->text(deviceStoreTokenKey);
}

void UserDefaultsPushTokenStore::setDeviceToken(std::optional<QString> token)
{
    if (token)
        settings()->setText(deviceStoreTokenKey, *token);
    else
        settings()->remove(deviceStoreTokenKey);
}

// Nothing is awaited, so the task finishes with the current account id from the credentials store,
// or none when no credentials are stored.
Support::Task<std::optional<QString>> UserDefaultsPushTokenStore::accountId()
{
    const std::optional<APICredentials> current = m_credentials->credentials();
    co_return current ? std::optional<QString>(current->accountId) : std::nullopt;
}

UserDefaultsFirstRunFlags::UserDefaultsFirstRunFlags(Platform::SettingsSuites suites, std::optional<QString> suiteName)
    : m_suites(std::move(suites)), m_suiteName(std::move(suiteName))
{
}

std::shared_ptr<Platform::Settings> UserDefaultsFirstRunFlags::settings() const
{
    return m_suites.suiteOrStandard(m_suiteName);
}

bool UserDefaultsFirstRunFlags::hasSeenOnboarding() const
{
    return settings()->boolean(deviceStoreOnboardingKey);
}

// The flags are only ever set to true here; nothing in this class clears them.
void UserDefaultsFirstRunFlags::markOnboardingSeen()
{
    settings()->setBoolean(deviceStoreOnboardingKey, true);
}

bool UserDefaultsFirstRunFlags::hasAskedForNotifications() const
{
    return settings()->boolean(deviceStoreNotificationsAskedKey);
}

void UserDefaultsFirstRunFlags::markAskedForNotifications()
{
    settings()->setBoolean(deviceStoreNotificationsAskedKey, true);
}

// Unlike the two stores above, the suite is resolved once here and the same settings object serves
// every later call.
UserDefaultsReviewCounterStore::UserDefaultsReviewCounterStore(const Platform::SettingsSuites& suites,
                                                               std::optional<QString> suiteName)
    : m_defaults(suites.suiteOrStandard(suiteName))
{
}

// Counters and thresholds are stored exactly as given; nothing here clamps negative values or
// checks a counter against its threshold.
qint64 UserDefaultsReviewCounterStore::laughs() const { return m_defaults->integer(deviceStoreLaughsKey); }
void UserDefaultsReviewCounterStore::setLaughs(qint64 value) { m_defaults->setInteger(deviceStoreLaughsKey, value); }
qint64 UserDefaultsReviewCounterStore::memesMade() const { return m_defaults->integer(deviceStoreMemesMadeKey); }
void UserDefaultsReviewCounterStore::setMemesMade(qint64 value) { m_defaults->setInteger(deviceStoreMemesMadeKey, value); }
qint64 UserDefaultsReviewCounterStore::laughThreshold() const { return m_defaults->integer(deviceStoreLaughThresholdKey); }
void UserDefaultsReviewCounterStore::setLaughThreshold(qint64 value) { m_defaults->setInteger(deviceStoreLaughThresholdKey, value); }
qint64 UserDefaultsReviewCounterStore::creationThreshold() const { return m_defaults->integer(deviceStoreCreationThresholdKey); }
void UserDefaultsReviewCounterStore::setCreationThreshold(qint64 value)
{
    m_defaults->setInteger(deviceStoreCreationThresholdKey, value);
}

std::optional<Support::Date> UserDefaultsReviewCounterStore::lastAskedAt() const
{
    return m_defaults->date(deviceStoreLastAskedKey);
}

// Passing none removes the date, so lastAskedAt reads as none afterwards.
void UserDefaultsReviewCounterStore::setLastAskedAt(std::optional<Support::Date> value)
{
    if (value)
        m_defaults->setDate(deviceStoreLastAskedKey, *value);
    else
        m_defaults->remove(deviceStoreLastAskedKey);
}

// The tally is filled as {count, threshold}, each read from its own key for this moment.
Domain::ReviewMomentTally UserDefaultsReviewCounterStore::tally(Domain::ReviewMoment moment) const
{
    return {m_defaults->integer(reviewTallyKey(moment, "count")), m_defaults->integer(reviewTallyKey(moment, "threshold"))};
}

// Count and threshold are written as two separate entries, one after the other, under the moment's
// keys.
void UserDefaultsReviewCounterStore::setTally(Domain::ReviewMomentTally tally, Domain::ReviewMoment moment)
{
    m_defaults->setInteger(reviewTallyKey(moment, "count"), tally.count);
    m_defaults->setInteger(reviewTallyKey(moment, "threshold"), tally.threshold);
}

} // namespace DataLayer
