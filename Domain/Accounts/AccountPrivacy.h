#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace Domain {

// The signed-in user's privacy settings, kept on the server.
struct AccountPrivacy {
    // Who may start chats with the user.
    enum class MessagesFrom { everyone, following };

    MessagesFrom messagesFrom = MessagesFrom::everyone;
    // Others can discover the account.
    bool discoverable = false;

    bool operator==(const AccountPrivacy&) const = default;
};

QString rawValue(AccountPrivacy::MessagesFrom messagesFrom);
// Exact, letter case included.
std::optional<AccountPrivacy::MessagesFrom> messagesFrom(QStringView rawValue);
const QList<AccountPrivacy::MessagesFrom>& allMessagesFrom();

} // namespace Domain
