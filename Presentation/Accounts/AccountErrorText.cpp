/*
 * Maps account failures to the words a form shows. accountErrorMessage gives one localized line
 * for each AccountError kind, filling in required levels from the domain constants.
 * accountFailureText rethrows a stored exception to learn its type. It prefers an AccountError's
 * message, then a Support::Error's server reason, then the caller's fallback.
 */
#include "Presentation/Accounts/AccountErrorText.h"

#include "Domain/Accounts/AccountEmoji.h"
#include "Domain/Accounts/AccountRules.h"
#include "Support/Localization.h"

namespace Presentation {

using Domain::AccountError;
using Support::Localization::text;

QString accountErrorMessage(AccountError::Kind kind)
{
    switch (kind) {
    case AccountError::Kind::invalidUsername:
        return text("Usernames are 2–15 letters or numbers, with _ . or - only between them");
    case AccountError::Kind::usernameTaken:
        return text("That username's taken 😬");
    case AccountError::Kind::invalidEmail:
        return text("That email doesn't look right.");
    case AccountError::Kind::emailTaken:
        return text("There's already an account with that email. Sign in instead?");
    case AccountError::Kind::weakPassword:
        return text("Passwords need at least 6 characters.");
    case AccountError::Kind::wrongPassword:
        return text("That username and password don't match.");
    case AccountError::Kind::notYourself:
        return text("That's you!");
    case AccountError::Kind::needsSignIn:
        return text("Sign in first.");
    case AccountError::Kind::invalidWebsite:
        return text("That website doesn't look right.");
    case AccountError::Kind::needsLevelForEmoji:
        // The level comes from the domain constant through %1, so the message always matches the
        // rule that is enforced.
        return text("Reach level %1 to pick your own emoji.", QString::number(Domain::AccountEmoji::levelToChoose));
    case AccountError::Kind::needsLevelForPicture:
        return text("Reach level %1 to change your picture.",
                    QString::number(Domain::AccountRules::levelToChangePicture));
    case AccountError::Kind::reservedEmoji:
        return text("That emoji's reserved. Pick another one!");
    }
    // Reached only for a value outside the listed kinds, which gets empty text.
    return {};
}

QString accountFailureText(const std::exception_ptr& failure, const QString& fallback)
{
    try {
        // Rethrowing is how the stored exception's type is tested. A Support::Error without a
        // server reason, and any other exception, fall through to the fallback.
        std::rethrow_exception(failure);
    } catch (const AccountError& error) {
        return accountErrorMessage(error.kind());
    } catch (const Support::Error& error) {
        if (auto reason = error.serverReason())
            return *reason;
    } catch (...) {
    }
    return fallback;
}

} // namespace Presentation
