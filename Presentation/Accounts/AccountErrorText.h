#pragma once

#include "Domain/Accounts/AccountError.h"

#include <QString>
#include <exception>

namespace Presentation {

// The user-facing words for each account refusal, shared by the sign-in and profile forms.
QString accountErrorMessage(Domain::AccountError::Kind kind);

// The one text a form shows for a failed action: an account refusal in its own words, else the server's
// reason unchanged, else `fallback` (transport failures, cancellations, anything unknown).
QString accountFailureText(const std::exception_ptr& failure, const QString& fallback);

} // namespace Presentation
