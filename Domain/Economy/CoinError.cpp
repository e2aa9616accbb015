/*
 * Builds a `CoinError` whose message is "coin error: " followed by a short fixed text for its
 * kind, and keeps the kind and the optional reason.
 */
#include "Domain/Economy/CoinError.h"

namespace Domain {

namespace {

QString coinErrorDescription(CoinError::Kind kind)
{
    switch (kind) {
    case CoinError::Kind::refused:
        return QStringLiteral("refused");
    case CoinError::Kind::notEnoughCoins:
        return QStringLiteral("not enough coins");
    case CoinError::Kind::alreadyOwned:
        return QStringLiteral("already owned");
    case CoinError::Kind::alreadyPranked:
        return QStringLiteral("already pranked");
    case CoinError::Kind::notPranked:
        return QStringLiteral("not pranked");
    case CoinError::Kind::onceADay:
        return QStringLiteral("once a day");
    case CoinError::Kind::cantUndo:
        return QStringLiteral("cannot undo");
    }
    // Reached only for a value outside the named kinds, which leaves the message as "coin error: "
    // alone.
    return QString();
}

} // namespace

// The reason is kept apart from the message; the message shows only the kind.
CoinError::CoinError(Kind kind, std::optional<QString> reason)
    : Support::Error(QStringLiteral("coin error: ") + coinErrorDescription(kind)), m_kind(kind),
      m_reason(std::move(reason))
{
}

CoinError CoinError::refused(std::optional<QString> reason)
{
    return CoinError(Kind::refused, std::move(reason));
}

} // namespace Domain
