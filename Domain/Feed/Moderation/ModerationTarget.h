#pragma once

#include "Domain/Accounts/Account.h"
#include "Domain/Feed/FeedMeme.h"
#include "Domain/Feed/Moderation/ReportReason.h"

#include <QList>
#include <QString>
#include <optional>
#include <variant>

namespace Domain {

// What a moderator's decision is about: a meme or an account.
struct ModerationTarget {
    std::variant<FeedMeme, Account> value;

    static ModerationTarget meme(FeedMeme meme) { return {std::move(meme)}; }
    static ModerationTarget account(Account account) { return {std::move(account)}; }

    const FeedMeme* asMeme() const { return std::get_if<FeedMeme>(&value); }
    const Account* asAccount() const { return std::get_if<Account>(&value); }

    // The meme's id or the account's id.
    QString id() const;
    // The account itself, or the meme's creator.
    std::optional<Account> account() const;
    // The reasons offered for this kind of target; the content plays no part.
    const QList<ReportReason>& reasons() const;

    bool operator==(const ModerationTarget&) const = default;
};

} // namespace Domain
