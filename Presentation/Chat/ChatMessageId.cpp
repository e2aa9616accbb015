/*
 * Parses a signed decimal id into a 64-bit value without overflow, by accumulating it as a
 * negative total and negating at the end.
 */
#include "Presentation/Chat/ChatMessageId.h"

#include <limits>

namespace Presentation::ChatMessageId {

std::optional<qint64> numericValue(QStringView id)
{
    qsizetype at = 0;
    bool negative = false;
    if (!id.isEmpty() && (id[0] == u'+' || id[0] == u'-')) {
        negative = id[0] == u'-';
        at = 1;
    }
    // An empty id or a lone sign has no value.
    if (at == id.size())
        return std::nullopt;
    // Accumulated as a negative number, whose range reaches one further than the positive one.
    qint64 value = 0;
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    for (; at < id.size(); ++at) {
        const char16_t c = id[at].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        // Rejects the digit that would push the total below the lowest 64-bit value.
        if (value < (lowest + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (negative)
        return value;
    // "9223372036854775808" fits only with a minus sign, so without one it has no value.
    if (value == lowest)
        return std::nullopt;
    return -value;
}

} // namespace Presentation::ChatMessageId
