/*
 * Parses a whole string as a signed 64-bit decimal, rejecting a sign with no digits, any character
 * other than ASCII digits, and any value outside the qint64 range.
 */
#include "Domain/App/DecimalInteger.h"

#include <limits>

namespace Domain {

std::optional<qint64> decimalInteger(QStringView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-')) {
        negative = text[0] == u'-';
        ++i;
    }
    if (i == text.size())
        return std::nullopt;
    // Accumulated as a negative number so that the minimum fits.
    qint64 value = 0;
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        // Rejects before value * 10 - digit would pass the minimum: with value
        // -922337203685477580, digit 8 reaches the minimum exactly and digit 9 fails.
        if (value < (min + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        if (value == min)
            return std::nullopt;
        value = -value;
    }
    return value;
}

} // namespace Domain
