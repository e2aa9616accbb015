/*
 * Reads the moderation service's JSON into wire records and turns them into domain values. Each
 * fromJson pulls its fields from one JSON object, with nested records decoded through
 * Wire::optional or Wire::required; the map functions then build the domain types. A queue entry
 * is mapped as a meme or as an account, and both kinds share mapReportSummary. Log entries go
 * through mapModerationLogEntry, which role histories use as well. parseReportReason and
 * moderationNote clean up the reason and note texts for report entries and log entries alike.
 */
#include "DataLayer/Moderation/ModerationWireRecords.h"

#include "DataLayer/Api/APIError.h"
#include "DataLayer/Api/WireReading.h"
#include "DataLayer/Wire/UnixTime.h"
#include "Support/Text/Trimming.h"

namespace DataLayer {

ReporterDTO ReporterDTO::fromJson(const QJsonValue& json)
{
    const QJsonObject o = Wire::object(json, QStringLiteral("ReportEntryDTO.Reporter"));
    // Both fields are optional, so a reporter object with neither field still decodes, as an empty
    // reporter.
    return ReporterDTO{Wire::optional<FlexibleString>(o, QStringLiteral("id")),
                       Wire::optional<QString>(o, QStringLiteral("username"))};
}

ReasonCountDTO ReasonCountDTO::fromJson(const QJsonValue& json)
{
    const QJsonObject o = Wire::object(json, QStringLiteral("ReasonCountDTO"));
    // Only the count is required; a reason that is missing or unknown still carries its count and
    // maps to no reason later.
    return ReasonCountDTO{Wire::optional<QString>(o, QStringLiteral("reason")),
                          Wire::required<FlexibleInt>(o, QStringLiteral("count"))};
}

ReportEntryDTO ReportEntryDTO::fromJson(const QJsonValue& json)
{
    const QJsonObject o = Wire::object(json, QStringLiteral("ReportEntryDTO"));
    return ReportEntryDTO{Wire::optional<ReporterDTO>(o, QStringLiteral("reporter")),
                          Wire::optional<QString>(o, QStringLiteral("reason")),
                          Wire::optional<QString>(o, QStringLiteral("note")),
                          Wire::optional<FlexibleInt>(o, QStringLiteral("created_at"))};
}

ReportedItemDTO ReportedItemDTO::fromJson(const QJsonValue& json)
{
    const QJsonObject o = Wire::object(json, QStringLiteral("ReportedItemDTO"));
    ReportedItemDTO dto;
    dto.meme = Wire::optional<FeedMemeDTO>(o, QStringLiteral("meme"));
    dto.account = Wire::optional<AccountDTO>(o, QStringLiteral("account"));
    // The open report count is the one required field; meme and account are both optional because
    // the queue that was asked for decides which one is read.
    dto.openReports = Wire::required<FlexibleInt>(o, QStringLiteral("open_reports"));
    dto.reasons = Wire::optional<QList<Lossy<ReasonCountDTO>>>(o, QStringLiteral("reasons"));
    dto.latest = Wire::optional<QList<Lossy<ReportEntryDTO>>>(o, QStringLiteral("latest"));
    dto.firstReportedAt = Wire::optional<FlexibleInt>(o, QStringLiteral("first_reported_at"));
    dto.strike = Wire::optional<FlexibleInt>(o, QStringLiteral("strike"));
    dto.bannedUntil = Wire::optional<FlexibleInt>(o, QStringLiteral("banned_until"));
    return dto;
}

ModerationActionDTO ModerationActionDTO::fromJson(const QJsonValue& json)
{
    const QJsonObject o = Wire::object(json, QStringLiteral("ModerationActionDTO"));
    ModerationActionDTO dto;
    dto.id = Wire::required<FlexibleString>(o, QStringLiteral("id"));
    dto.moderator = Wire::optional<ReporterDTO>(o, QStringLiteral("moderator"));
    dto.action = Wire::required<QString>(o, QStringLiteral("action"));
    dto.targetType = Wire::optional<QString>(o, QStringLiteral("target_type"));
    dto.targetId = Wire::required<FlexibleString>(o, QStringLiteral("target_id"));
    dto.targetName = Wire::optional<QString>(o, QStringLiteral("target_name"));
    dto.reason = Wire::optional<QString>(o, QStringLiteral("reason"));
    dto.note = Wire::optional<QString>(o, QStringLiteral("note"));
    dto.strike = Wire::optional<FlexibleInt>(o, QStringLiteral("strike"));
    dto.banExpiresAt = Wire::optional<FlexibleInt>(o, QStringLiteral("ban_expires_at"));
    dto.createdAt = Wire::optional<FlexibleInt>(o, QStringLiteral("created_at"));
    return dto;
}

ModerationOutcomeDTO ModerationOutcomeDTO::fromJson(const QJsonValue& json)
{
    const QJsonObject o = Wire::object(json, QStringLiteral("ModerationOutcomeDTO"));
    return ModerationOutcomeDTO{Wire::optional<FlexibleInt>(o, QStringLiteral("strike")),
                                Wire::optional<FlexibleInt>(o, QStringLiteral("ban_expires_at"))};
}

std::optional<Domain::ReportReason> parseReportReason(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    // The text is lowercased before the lookup, so an upper-case or mixed-case reason matches the
    // same reason as its lower-case form.
    return Domain::reportReason(text->toLower());
}

std::optional<QString> moderationNote(const std::optional<QString>& text)
{
    // For example, " \n" gives none, while " ok " is returned with its spaces intact.
    if (!text || Support::Text::trimmedWhitespaceAndNewlines(*text).isEmpty())
        return std::nullopt;
    return text;
}

Domain::ReportSummary mapReportSummary(const ReportedItemDTO& dto)
{
    Domain::ReportSummary summary;
    // The count is copied as sent, with no clamping.
    summary.openReports = dto.openReports.value;
    if (dto.reasons) {
        // Reasons keep the server's order. An entry whose text maps to no reason is still
        // appended, so its count is not lost.
        for (const ReasonCountDTO& reason : kept(*dto.reasons))
            summary.reasons.append({parseReportReason(reason.reason), reason.count.value});
    }
    if (dto.latest) {
        for (const ReportEntryDTO& entry : kept(*dto.latest)) {
            Domain::ReportEntry mapped;
            if (entry.reporter) {
                // The reporter id is set only when the server sent one; the username is copied
                // even when the id is absent.
                if (entry.reporter->id)
                    mapped.reporterId = entry.reporter->id->value;
                mapped.reporterName = entry.reporter->username;
            }
            mapped.reason = parseReportReason(entry.reason);
            mapped.note = moderationNote(entry.note);
            // Each report entry's time and the summary's first-report time go through
            // positiveUnixTime.
            mapped.date = positiveUnixTime(entry.createdAt);
            summary.latest.append(mapped);
        }
    }
    summary.firstReportedAt = positiveUnixTime(dto.firstReportedAt);
    return summary;
}

std::optional<Domain::ReportedMeme> mapReportedMeme(const ReportedItemDTO& dto)
{
    if (!dto.meme)
        return std::nullopt;
    std::optional<Domain::FeedMeme> meme = mapFeedMeme(*dto.meme);
    // A missing meme and a meme that mapFeedMeme rejects both give none, so the caller drops the
    // whole queue entry.
    if (!meme)
        return std::nullopt;
    return Domain::ReportedMeme{std::move(*meme), mapReportSummary(dto)};
}

std::optional<Domain::ReportedAccount> mapReportedAccount(const ReportedItemDTO& dto)
{
    if (!dto.account)
        return std::nullopt;
    Domain::ReportedAccount reported;
    try {
        // mapAccount reports an unusable account by throwing APIError. Catching it here drops only
        // this entry instead of failing the whole page.
        reported.account = mapAccount(*dto.account);
    } catch (const APIError&) {
        return std::nullopt;
    }
    reported.reports = mapReportSummary(dto);
    // A missing strike becomes 0.
    reported.strike = dto.strike ? dto.strike->value : 0;
    reported.bannedUntil = positiveUnixTime(dto.bannedUntil);
    return reported;
}

Domain::ModerationOutcome mapModerationOutcome(const std::optional<ModerationOutcomeDTO>& dto)
{
    Domain::ModerationOutcome outcome;
    // Without an outcome object the default outcome is returned unchanged.
    if (!dto)
        return outcome;
    // A strike below 1 is left unset. For example, a strike of 0 gives an outcome with no strike.
    if (dto->strike && dto->strike->value >= 1)
        outcome.strike = dto->strike->value;
    outcome.banEndsAt = positiveUnixTime(dto->banExpiresAt);
    return outcome;
}

std::optional<Domain::ModerationLogEntry> mapModerationLogEntry(const ModerationActionDTO& dto)
{
    const std::optional<Domain::ModerationLogEntry::Action> action = Domain::moderationAction(dto.action);
    // The action text is matched by Domain::moderationAction. An unknown action, or an empty
    // target id, drops the log entry.
    if (!action || dto.targetId.value.isEmpty())
        return std::nullopt;
    Domain::ModerationLogEntry entry;
    entry.id = dto.id.value;
    if (dto.moderator) {
        if (dto.moderator->id)
            entry.moderatorId = dto.moderator->id->value;
        entry.moderatorName = dto.moderator->username;
    }
    entry.action = *action;
    // Any target type other than exactly "account", a missing one included, marks the entry as
    // being about a meme.
    entry.isAboutMeme = dto.targetType != QStringLiteral("account");
    entry.targetId = dto.targetId.value;
    entry.targetName = dto.targetName;
    entry.reason = parseReportReason(dto.reason);
    entry.note = moderationNote(dto.note);
    // The same strike rule as in mapModerationOutcome: a value of 1 or more is set, anything lower
    // is left unset.
    if (dto.strike && dto.strike->value >= 1)
        entry.strike = dto.strike->value;
    entry.banEndsAt = positiveUnixTime(dto.banExpiresAt);
    entry.date = positiveUnixTime(dto.createdAt);
    return entry;
}

} // namespace DataLayer
