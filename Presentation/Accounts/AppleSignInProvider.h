#pragma once

namespace Presentation {

// The system's Sign in with Apple, as far as the sign-in flow needs it: whether the choice may be offered.
// The screen runs the system's sheet itself and hands the credential to the view model.
class AppleSignInProvider {
public:
    virtual ~AppleSignInProvider() = default;
    virtual bool isAvailable() const = 0;
};

// Where the system has no Sign in with Apple (Linux desktops): the choice is never offered.
class NoAppleSignIn final : public AppleSignInProvider {
public:
    bool isAvailable() const override { return false; }
};

} // namespace Presentation
