#pragma once

#include "Support/Date.h"

#include <QtGlobal>
#include <optional>

namespace Domain {

// How long the next ban lasts. Strikes count from 1: an account's first ban is strike 1.
namespace BanLadder {

// 1 hour for strike 1 or less, 12 hours for 2, 24 hours for 3, 365 days from 4 on; in seconds.
double duration(qint64 strike);
// The strike the next ban will carry: none while a ban is running (its end strictly after `now`), else the
// strikes so far plus one.
std::optional<qint64> nextStrike(qint64 strikesSoFar, std::optional<Support::Date> bannedUntil, Support::Date now);

} // namespace BanLadder

} // namespace Domain
