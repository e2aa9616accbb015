#pragma once

#include "DataLayer/Accounts/AccountDTO.h"
#include "DataLayer/Api/Flexible.h"
#include "DataLayer/Wire/FeedMemeDTO.h"
#include "Domain/Feed/Moderation/ModerationDecision.h"
#include "Domain/Feed/Moderation/ModerationLogEntry.h"
#include "Domain/Feed/Moderation/ModerationQueue.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

// The moderation service's answers. Times are whole seconds since 1970; a value below 1 is no time.
namespace DataLayer {

// An account in short form: a reporter, a moderator, the staff member who granted a role.
struct ReporterDTO {
    std::optional<FlexibleString> id;
    std::optional<QString> username;

    static ReporterDTO fromJson(const QJsonValue& json);
};

struct ReasonCountDTO {
    std::optional<QString> reason;
    FlexibleInt count;

    static ReasonCountDTO fromJson(const QJsonValue& json);
};

struct ReportEntryDTO {
    std::optional<ReporterDTO> reporter;
    std::optional<QString> reason;
    std::optional<QString> note;
    std::optional<FlexibleInt> createdAt; // "created_at"

    static ReportEntryDTO fromJson(const QJsonValue& json);
};

// One entry of a report queue; the queue asked for decides whether its meme or its account is read.
struct ReportedItemDTO {
    std::optional<FeedMemeDTO> meme;
    std::optional<AccountDTO> account;
    FlexibleInt openReports;                          // "open_reports"
    std::optional<QList<Lossy<ReasonCountDTO>>> reasons;
    std::optional<QList<Lossy<ReportEntryDTO>>> latest;
    std::optional<FlexibleInt> firstReportedAt;       // "first_reported_at"
    std::optional<FlexibleInt> strike;
    std::optional<FlexibleInt> bannedUntil;           // "banned_until"

    static ReportedItemDTO fromJson(const QJsonValue& json);
};

// One entry of the moderation log.
struct ModerationActionDTO {
    FlexibleString id;
    std::optional<ReporterDTO> moderator;
    QString action;
    std::optional<QString> targetType;        // "target_type"
    FlexibleString targetId;                  // "target_id"
    std::optional<QString> targetName;        // "target_name"
    std::optional<QString> reason;
    std::optional<QString> note;
    std::optional<FlexibleInt> strike;
    std::optional<FlexibleInt> banExpiresAt;  // "ban_expires_at"
    std::optional<FlexibleInt> createdAt;     // "created_at"

    static ModerationActionDTO fromJson(const QJsonValue& json);
};

struct ModerationOutcomeDTO {
    std::optional<FlexibleInt> strike;
    std::optional<FlexibleInt> banExpiresAt; // "ban_expires_at"

    static ModerationOutcomeDTO fromJson(const QJsonValue& json);
};

// A reason in any letter case; other texts are no reason.
std::optional<Domain::ReportReason> parseReportReason(const std::optional<QString>& text);
// None for a note that is empty after trimming; else the note untrimmed.
std::optional<QString> moderationNote(const std::optional<QString>& text);

Domain::ReportSummary mapReportSummary(const ReportedItemDTO& dto);
// None without a meme, or with one that does not map.
std::optional<Domain::ReportedMeme> mapReportedMeme(const ReportedItemDTO& dto);
// None without an account, or with one without a usable id.
std::optional<Domain::ReportedAccount> mapReportedAccount(const ReportedItemDTO& dto);
Domain::ModerationOutcome mapModerationOutcome(const std::optional<ModerationOutcomeDTO>& dto);
// None for an action other than "keep", "remove" or "ban" (exact case), or an empty target id.
std::optional<Domain::ModerationLogEntry> mapModerationLogEntry(const ModerationActionDTO& dto);

} // namespace DataLayer
