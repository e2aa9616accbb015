#pragma once

#include "Domain/Accounts/Account.h"
#include "Domain/Feed/FeedMeme.h"
#include "Domain/Feed/Moderation/ReportReason.h"
#include "Support/Date.h"

#include <QList>
#include <QString>
#include <optional>

namespace Domain {

// One user's report as the moderation queue shows it.
struct ReportEntry {
    std::optional<QString> reporterId;
    std::optional<QString> reporterName;
    // Absent when the server gives none, or one that is not among the known reasons.
    std::optional<ReportReason> reason;
    std::optional<QString> note;
    std::optional<Support::Date> date;

    bool operator==(const ReportEntry&) const = default;
};

// The open reports of one meme or account.
struct ReportSummary {
    struct ReasonCount {
        std::optional<ReportReason> reason;
        qint64 count = 0;
        bool operator==(const ReasonCount&) const = default;
    };

    qint64 openReports = 0;
    QList<ReasonCount> reasons;
    // The most recent reports, as the server sends them.
    QList<ReportEntry> latest;
    std::optional<Support::Date> firstReportedAt;

    bool operator==(const ReportSummary&) const = default;
};

struct ReportedMeme {
    FeedMeme meme;
    ReportSummary reports;

    const QString& id() const { return meme.id; }
    bool operator==(const ReportedMeme&) const = default;
};

struct ReportedAccount {
    Account account;
    ReportSummary reports;
    // Bans the account has had so far; 0 when never banned.
    qint64 strike = 0;
    // When the current ban ends; absent when not banned.
    std::optional<Support::Date> bannedUntil;

    const QString& id() const { return account.id; }
    bool operator==(const ReportedAccount&) const = default;
};

} // namespace Domain
