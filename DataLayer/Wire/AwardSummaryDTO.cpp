/*
 * Reads award counts leniently. A string is first parsed as JSON text and read as a map of lenient
 * integers; when that fails, the value itself is read, and anything unreadable ends as empty
 * counts.
 */
#include "DataLayer/Wire/AwardSummaryDTO.h"

#include "DataLayer/Api/Flexible.h"
#include "DataLayer/Api/WireReading.h"

namespace DataLayer {

namespace {
// A failed read becomes none, so the caller chooses the fallback.
std::optional<QMap<QString, qint64>> countsIn(const QJsonValue& json)
{
    try {
        QMap<QString, qint64> counts;
        const auto map = Wire::read<QMap<QString, FlexibleInt>>(json);
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            counts.insert(it.key(), it.value().value);
        return counts;
    } catch (const Support::Error&) {
        return std::nullopt;
    }
}
} // namespace

AwardSummaryDTO AwardSummaryDTO::fromJson(const QJsonValue& json)
{
    if (json.isString()) {
        try {
            if (auto counts = countsIn(Wire::parseAnswer(json.toString().toUtf8())))
                return AwardSummaryDTO{*counts};
        } catch (const Support::Error&) {
        }
    }
    return AwardSummaryDTO{countsIn(json).value_or(QMap<QString, qint64>())};
}

} // namespace DataLayer
