#pragma once

#include "Domain/Feed/Moderation/ReportReason.h"
#include "Support/Date.h"

#include <QString>
#include <optional>

namespace Domain {

// One past moderator action.
struct ModerationLogEntry {
    // Raw texts "keep", "remove", "ban".
    enum class Action { keep, remove, ban };

    QString id;
    std::optional<QString> moderatorId;
    std::optional<QString> moderatorName;
    Action action = Action::keep;
    // The target was a meme; else an account.
    bool isAboutMeme = false;
    QString targetId;
    std::optional<QString> targetName;
    std::optional<ReportReason> reason;
    std::optional<QString> note;
    // The strike a ban gave.
    std::optional<qint64> strike;
    std::optional<Support::Date> banEndsAt;
    std::optional<Support::Date> date;

    bool operator==(const ModerationLogEntry&) const = default;
};

QString rawValue(ModerationLogEntry::Action action);
// Exact and case-sensitive.
std::optional<ModerationLogEntry::Action> moderationAction(QStringView rawValue);

} // namespace Domain
