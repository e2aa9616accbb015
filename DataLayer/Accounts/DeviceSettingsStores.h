#pragma once

#include "DataLayer/Api/APICredentials.h"
#include "Domain/App/OnboardingUseCases.h"
#include "Domain/App/PushTokenStore.h"
#include "Domain/App/ReviewPrompts.h"
#include "Platform/Settings.h"

#include <memory>
#include <optional>

namespace DataLayer {

// The push token and the last registration sent, in the settings suite `suiteName` (the standard settings
// when it is absent or cannot be opened, chosen again on every access).
class UserDefaultsPushTokenStore final : public Domain::PushTokenStore {
public:
    static inline const QString key = QStringLiteral("push.lastRegistration");

    UserDefaultsPushTokenStore(QString appVersion, std::shared_ptr<APICredentialsStore> credentials,
                               Platform::SettingsSuites suites, std::optional<QString> suiteName = std::nullopt);

    // Bytes that are no valid registration read as none.
    std::optional<Domain::PushRegistration> lastRegistration() const override;
    void setLastRegistration(std::optional<Domain::PushRegistration> registration) override;
    std::optional<QString> deviceToken() const override;
    void setDeviceToken(std::optional<QString> token) override;
    QString appVersion() const override { return m_appVersion; }
    Support::Task<std::optional<QString>> accountId() override;

private:
    std::shared_ptr<Platform::Settings> settings() const;

    QString m_appVersion;
    std::shared_ptr<APICredentialsStore> m_credentials;
    Platform::SettingsSuites m_suites;
    std::optional<QString> m_suiteName;
};

// Whether onboarding was shown and notifications asked for. Once set, a flag stays set.
class UserDefaultsFirstRunFlags final : public Domain::FirstRunFlags {
public:
    explicit UserDefaultsFirstRunFlags(Platform::SettingsSuites suites, std::optional<QString> suiteName = std::nullopt);

    bool hasSeenOnboarding() const override;
    void markOnboardingSeen() override;
    bool hasAskedForNotifications() const override;
    void markAskedForNotifications() override;

private:
    std::shared_ptr<Platform::Settings> settings() const;

    Platform::SettingsSuites m_suites;
    std::optional<QString> m_suiteName;
};

// The review prompt's counters, thresholds and last time, in the settings chosen once at construction.
// No defaults of its own: a value never written reads as 0 (or none).
class UserDefaultsReviewCounterStore final : public Domain::ReviewCounterStore {
public:
    explicit UserDefaultsReviewCounterStore(const Platform::SettingsSuites& suites,
                                            std::optional<QString> suiteName = std::nullopt);

    qint64 laughs() const override;
    void setLaughs(qint64 value) override;
    qint64 memesMade() const override;
    void setMemesMade(qint64 value) override;
    qint64 laughThreshold() const override;
    void setLaughThreshold(qint64 value) override;
    qint64 creationThreshold() const override;
    void setCreationThreshold(qint64 value) override;
    std::optional<Support::Date> lastAskedAt() const override;
    void setLastAskedAt(std::optional<Support::Date> value) override;
    Domain::ReviewMomentTally tally(Domain::ReviewMoment moment) const override;
    void setTally(Domain::ReviewMomentTally tally, Domain::ReviewMoment moment) override;

private:
    std::shared_ptr<Platform::Settings> m_defaults;
};

} // namespace DataLayer
