#pragma once

#include "Domain/Accounts/Account.h"

#include <QString>

namespace Domain {

// The emoji shown beside a user name, and who may choose their own.
struct AccountEmoji {
    static constexpr int levelToChoose = 10;

    // The chosen emoji, else the special one of the account, else its level's.
    static QString emoji(const Account& account);
    static bool canChoose(const Account& account);
    // Reserved emoji (with or without U+FE0F) are kept for the accounts they mark; the account "1" may use any.
    static bool isAllowed(QStringView emoji, const Account& account);
};

} // namespace Domain
