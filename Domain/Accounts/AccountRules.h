#pragma once

#include "Domain/Accounts/Account.h"

#include <QString>
#include <optional>

namespace Domain {

// The fixed rules about accounts, applied before anything is asked of the server. Pure; any thread.
struct AccountRules {
    static constexpr int minimumUsernameLength = 2;
    static constexpr int maximumUsernameLength = 15;
    static constexpr int minimumPasswordLength = 6;
    static constexpr int maximumBioLength = 200;
    static constexpr int levelToChangePicture = 3;
    // The webmail domain of the made-up address of an Apple sign-in without e-mail; the sign-in makes such
    // addresses and `isApplePlaceholderEmail` recognises them, so both read this one value.
    static constexpr QStringView applePlaceholderDomain = u"icloud.com";

    static bool canChangePicture(const Account& account);
    // 2 to 15 characters: ASCII letters and digits, joined by single "_", "." or "-".
    static bool isValidUsername(QStringView username);
    static bool isValidEmail(QStringView email);
    // The website to store (the empty text clears it), or none when the text is refused.
    static std::optional<QString> website(QStringView text);
    static bool isSingleEmoji(QStringView text);
    static bool isApplePlaceholderEmail(const std::optional<QString>& email);
    // The address an Apple sign-in without e-mail stands in with.
    static QString applePlaceholderEmail(const QString& appleIdentifier);
};

// Whether the user may pick one of the app's alternative icons: everyone may, signed in or not.
struct AppIconRules {
    static bool canChoose(const std::optional<Account>&) { return true; }
};

} // namespace Domain
