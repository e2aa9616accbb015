#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace Domain {

// Why a meme or an account is reported. Stored and sent as its raw text, the case name.
enum class ReportReason { nudity, harassment, violence, spam, stolen, inappropriate, impersonation, other };

QString rawValue(ReportReason reason);
// Exact and case-sensitive: "Spam" is no reason.
std::optional<ReportReason> reportReason(QStringView rawValue);
QString emoji(ReportReason reason);
// The localized title, looked up each time it is read.
QString title(ReportReason reason);

namespace ReportReasons {
const QList<ReportReason>& all();
// The reasons offered when reporting a meme, respectively an account.
const QList<ReportReason>& forMemes();
const QList<ReportReason>& forAccounts();
} // namespace ReportReasons

} // namespace Domain
