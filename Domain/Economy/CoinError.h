#pragma once

#include "Support/Errors.h"

#include <QString>
#include <optional>

namespace Domain {

// The error of the whole coin economy: shop, boosts, awards and pranks. It has no user-facing texts; the view
// models turn each kind into their message.
class CoinError : public Support::Error {
public:
    enum class Kind {
        // Refused; with the server's reason when it gave one, without when decided locally.
        refused,
        notEnoughCoins,
        alreadyOwned,
        alreadyPranked,
        notPranked,
        // The server allows the action only once a day.
        onceADay,
        cantUndo,
    };

    static CoinError refused(std::optional<QString> reason = std::nullopt);
    static CoinError notEnoughCoins() { return CoinError(Kind::notEnoughCoins); }
    static CoinError alreadyOwned() { return CoinError(Kind::alreadyOwned); }
    static CoinError alreadyPranked() { return CoinError(Kind::alreadyPranked); }
    static CoinError notPranked() { return CoinError(Kind::notPranked); }
    static CoinError onceADay() { return CoinError(Kind::onceADay); }
    static CoinError cantUndo() { return CoinError(Kind::cantUndo); }

    Kind kind() const { return m_kind; }
    // The reason of a refusal; an absent reason differs from an empty one.
    std::optional<QString> reason() const { return m_reason; }
    std::optional<QString> serverReason() const override { return m_reason; }

    bool operator==(const CoinError& other) const { return m_kind == other.m_kind && m_reason == other.m_reason; }

private:
    explicit CoinError(Kind kind, std::optional<QString> reason = std::nullopt);

    Kind m_kind;
    std::optional<QString> m_reason;
};

} // namespace Domain
