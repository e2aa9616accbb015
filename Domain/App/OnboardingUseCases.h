/*
 * Decides whether first-run onboarding and the notification ask are due, from a remote config
 * switch, whether an account existed before, and flags the device keeps. FirstRunFlags holds those
 * flags; OnboardingUseCasesImpl reads them for its answers and sets them when the caller reports
 * that onboarding finished or that the notification ask was made. Once a step is reported, its
 * question answers false from then on.
 */
#pragma once

#include "Domain/App/AppConfig.h"

#include <memory>

namespace Domain {

// The device's first-run flags.
class FirstRunFlags {
public:
    virtual ~FirstRunFlags() = default;
    virtual bool hasSeenOnboarding() const = 0;
    virtual void markOnboardingSeen() = 0;
    virtual bool hasAskedForNotifications() const = 0;
    virtual void markAskedForNotifications() = 0;
};

class OnboardingUseCases {
public:
    virtual ~OnboardingUseCases() = default;
    virtual bool shouldShowOnboarding(const AppConfig& config, bool hadAccount) const = 0;
    virtual void finishOnboarding() = 0;
    virtual bool shouldAskForNotifications() const = 0;
    virtual void markAskedForNotifications() = 0;
};

class OnboardingUseCasesImpl final : public OnboardingUseCases {
public:
    explicit OnboardingUseCasesImpl(std::shared_ptr<FirstRunFlags> flags) : m_flags(std::move(flags)) {}

    // Onboarding switched on remotely, no earlier account, and not seen yet.
    bool shouldShowOnboarding(const AppConfig& config, bool hadAccount) const override
    {
        return config.onboardingEnabled && !hadAccount && !m_flags->hasSeenOnboarding();
    }
    void finishOnboarding() override { m_flags->markOnboardingSeen(); }
    // Turns false once markAskedForNotifications has gone through to the flags.
    bool shouldAskForNotifications() const override { return !m_flags->hasAskedForNotifications(); }
    void markAskedForNotifications() override { m_flags->markAskedForNotifications(); }

private:
    std::shared_ptr<FirstRunFlags> m_flags;
};

} // namespace Domain
