/*
 * Maps each report reason to its raw text, a symbol and a localized title, and keeps the fixed
 * lists of reasons offered to users. Parsing walks all() and compares raw texts, so a reason left
 * out of all() could never be parsed back. The three lists are built once as function-local
 * statics and returned by reference, so callers may keep the reference for the program's life.
 */
#include "Domain/Feed/Moderation/ReportReason.h"

#include "Support/Localization.h"

namespace Domain {

QString rawValue(ReportReason reason)
{
    switch (reason) {
    case ReportReason::nudity: return QStringLiteral("nudity");
    case ReportReason::harassment: return QStringLiteral("harassment");
    case ReportReason::violence: return QStringLiteral("violence");
    case ReportReason::spam: return QStringLiteral("spam");
    case ReportReason::stolen: return QStringLiteral("stolen");
    case ReportReason::inappropriate: return QStringLiteral("inappropriate");
    case ReportReason::impersonation: return QStringLiteral("impersonation");
    case ReportReason::other: return QStringLiteral("other");
    }
    // Only reached for a value outside the enumeration.
    return {};
}

std::optional<ReportReason> reportReason(QStringView rawValue)
{
    // Linear over all eight reasons: "stolen" gives stolen, but " stolen" with a leading space
    // gives none, since nothing is trimmed.
    for (ReportReason reason : ReportReasons::all()) {
        if (Domain::rawValue(reason) == rawValue)
            return reason;
    }
    return std::nullopt;
}

QString emoji(ReportReason reason)
{
    switch (reason) {
    case ReportReason::nudity: return QStringLiteral("\U0001F51E");
    case ReportReason::harassment: return QStringLiteral("\U0001F92C");
    case ReportReason::violence: return QStringLiteral("\U0001FA78");
    case ReportReason::spam: return QStringLiteral("\U0001F4E2");
    case ReportReason::stolen: return QStringLiteral("\U0001F575\uFE0F");
    case ReportReason::inappropriate: return QStringLiteral("\U0001F648");
    case ReportReason::impersonation: return QStringLiteral("\U0001F3AD");
    case ReportReason::other: return QStringLiteral("\U0001F4AC");
    }
    return {};
}

QString title(ReportReason reason)
{
    using Support::Localization::text;
    switch (reason) {
    case ReportReason::nudity: return text("Nudity or sexual content");
    case ReportReason::harassment: return text("Hate or harassment");
    case ReportReason::violence: return text("Violence");
    case ReportReason::spam: return text("Spam");
    case ReportReason::stolen: return text("Stolen content");
    case ReportReason::inappropriate: return text("Inappropriate memes");
    case ReportReason::impersonation: return text("Pretending to be someone else");
    case ReportReason::other: return text("Other");
    }
    return {};
}

namespace ReportReasons {

const QList<ReportReason>& all()
{
    using R = ReportReason;
    // Declaration order, so parsing tries nudity first and other last.
    static const QList<ReportReason> reasons{R::nudity, R::harassment,    R::violence,      R::spam,
                                             R::stolen, R::inappropriate, R::impersonation, R::other};
    return reasons;
}

const QList<ReportReason>& forMemes()
{
    using R = ReportReason;
    // Six reasons: every one but inappropriate and impersonation.
    static const QList<ReportReason> reasons{R::nudity, R::harassment, R::violence, R::spam, R::stolen, R::other};
    return reasons;
}

const QList<ReportReason>& forAccounts()
{
    using R = ReportReason;
    // Five reasons in their own order, spam first; nudity, violence and stolen are not offered for
    // accounts.
    static const QList<ReportReason> reasons{R::spam, R::inappropriate, R::harassment, R::impersonation, R::other};
    return reasons;
}

} // namespace ReportReasons

} // namespace Domain
