#pragma once

#include "Domain/Feed/Moderation/ReportReason.h"
#include "Support/Date.h"

#include <QString>
#include <optional>
#include <variant>

namespace Domain {

// What a moderator decides about a reported meme or account.
struct ModerationDecision {
    // Close the reports and leave the target alone.
    struct Keep {
        bool operator==(const Keep&) const = default;
    };
    // Take the meme down.
    struct Remove {
        ReportReason reason = ReportReason::other;
        std::optional<QString> note;
        bool operator==(const Remove&) const = default;
    };
    // Ban the account, and with `removingMeme` take the reported meme down in the same step.
    struct Ban {
        ReportReason reason = ReportReason::other;
        std::optional<QString> note;
        bool removingMeme = false;
        bool operator==(const Ban&) const = default;
    };

    std::variant<Keep, Remove, Ban> value;

    bool operator==(const ModerationDecision&) const = default;
};

// The server's answer to a decision.
struct ModerationOutcome {
    // The strike the decision added; absent when it added none (a ban given while one runs adds none).
    std::optional<qint64> strike;
    std::optional<Support::Date> banEndsAt;

    bool operator==(const ModerationOutcome&) const = default;
};

} // namespace Domain
