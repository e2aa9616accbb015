#pragma once

#include "Domain/Accounts/Account.h"

#include <QString>
#include <optional>
#include <variant>

namespace Domain {

// What the platform's Sign in with Apple gave.
struct AppleSignIn {
    // The stable Apple user identifier. An identifier, not a secret: never used as a password.
    QString identifier;
    std::optional<QString> email;
    std::optional<QString> identityToken;
    bool operator==(const AppleSignIn&) const = default;
};

// The outcome of an Apple sign-in.
struct SignInResult {
    // An account is linked to this Apple sign-in; the device now uses it.
    struct SignedIn {
        Account account;
        bool operator==(const SignedIn&) const = default;
    };
    // No account yet and the address is free: the user must choose a user name. `password` is a random one
    // for a sign-up form that asks for one; the Apple sign-up makes its own.
    struct NeedsUsername {
        QString email;
        QString password;
        bool operator==(const NeedsUsername&) const = default;
    };
    // No account is linked to this sign-in, but the address already belongs to one.
    struct EmailHasAccount {
        QString email;
        bool operator==(const EmailHasAccount&) const = default;
    };

    std::variant<SignedIn, NeedsUsername, EmailHasAccount> value;
    bool operator==(const SignInResult&) const = default;
};

} // namespace Domain
