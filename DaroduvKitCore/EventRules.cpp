/*
 * Checks and trims event names, property keys and screen names against fixed character sets and
 * grapheme limits, and turns app values into PropValue. It also builds event IDs, local day keys,
 * the per-key "first today" table, the upload JSON, per-user batches, retry delays and device
 * fields. The functions share no state. markSeen takes the day table by value and returns the
 * updated copy, so the caller must store the returned table. properties runs every entry through
 * propertyKey and propValue, and eventName and propertyKey share checkedName.
 */
#include "DaroduvKitCore/EventRules.h"

#include "DaroduvKitCore/DaroduvStorage.h"
#include "DaroduvKitCore/SystemFacts.h"
#include "Support/Text/TextMeasures.h"
#include "Support/Text/Trimming.h"

#include <QDateTime>
#include <QLocale>
#include <QRandomGenerator>
#include <algorithm>
#include <cmath>

namespace DaroduvKitCore::EventRules {

namespace {

// Uppercase is rejected here, not folded, so "Signup" fails as a name.
bool isNameCharacter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_';
}

// Screen names also allow uppercase, space, dot, slash and hyphen, and have no rule for the first
// character.
bool isScreenCharacter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u' '
        || c == u'.' || c == u'_' || c == u'/' || c == u'-';
}

// Every character is ASCII here, so a UTF-16 unit outside the sets (a surrogate included) rejects the text.
template<typename Member>
bool consistsOf(const QString& text, Member isMember)
{
    return std::all_of(text.cbegin(), text.cend(), isMember);
}

// Trimming comes first, so the limits apply to the trimmed text. " signup_done " becomes
// "signup_done". The grapheme limit is checked before the character test; accepted text is ASCII,
// so its grapheme count equals its length.
std::optional<QString> checkedName(const std::optional<QString>& raw, qsizetype limit, bool allowDot)
{
    if (!raw)
        return std::nullopt;
    const QString trimmed = Support::Text::trimmedWhitespaceAndNewlines(*raw);
    if (trimmed.isEmpty() || Support::Text::graphemeCount(trimmed) > limit)
        return std::nullopt;
    // trimmed is non-empty here, so front() is valid. A leading digit or underscore, as in "1st"
    // or "_x", is rejected.
    if (trimmed.front() < u'a' || trimmed.front() > u'z')
        return std::nullopt;
    if (!consistsOf(trimmed, [allowDot](QChar c) { return isNameCharacter(c) || (allowDot && c == u'.'); }))
        return std::nullopt;
    return trimmed;
}

QString base36(quint64 value)
{
    return QString::number(value, 36);
}

} // namespace

// Dots are not allowed, so "user.plan" is rejected as an event name but accepted as a property
// key.
std::optional<QString> eventName(const std::optional<QString>& name)
{
    return checkedName(name, maximumNameLength, false);
}

std::optional<QString> propertyKey(const QString& key)
{
    return checkedName(key, maximumPropertyKeyLength, true);
}

std::optional<QString> screenName(const std::optional<QString>& name)
{
    if (!name)
        return std::nullopt;
    const QString trimmed = Support::Text::trimmedWhitespaceAndNewlines(*name);
    if (trimmed.isEmpty() || Support::Text::graphemeCount(trimmed) > maximumScreenNameLength)
        return std::nullopt;
    if (!consistsOf(trimmed, isScreenCharacter))
        return std::nullopt;
    return trimmed;
}

std::optional<PropValue> propValue(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::QString: {
        // Whitespace-only text is dropped. Longer text is clipped to 200 graphemes, not rejected.
        const QString trimmed = Support::Text::trimmedWhitespaceAndNewlines(value.toString());
        if (trimmed.isEmpty())
            return std::nullopt;
        return PropValue(Support::Text::clippedToGraphemes(trimmed, maximumStringValueLength));
    }
    case QMetaType::Bool:
        return PropValue(value.toBool());
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        return PropValue(value.toLongLong());
    // Unsigned types of 32 bits or fewer always fit in qint64, so they need no range check.
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return PropValue(static_cast<qint64>(value.toULongLong()));
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const quint64 unsignedValue = value.toULongLong();
        // Values above 2^63-1 are rejected, never wrapped. 9223372036854775807 is kept;
        // 9223372036854775808 gives none.
        if (unsignedValue > static_cast<quint64>(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return PropValue(static_cast<qint64>(unsignedValue));
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        // NaN and the infinities are dropped, since they have no JSON form.
        if (!std::isfinite(number))
            return std::nullopt;
        return PropValue(number);
    }
    // Any other type, for example a list, map or date, is dropped.
    default:
        return std::nullopt;
    }
}

QMap<QString, PropValue> properties(const std::optional<QVariantMap>& values)
{
    QMap<QString, PropValue> result;
    if (!values)
        return result;
    // QVariantMap keeps its keys in ascending order.
    for (auto it = values->cbegin(); it != values->cend() && result.size() < maximumProperties; ++it) {
        const auto key = propertyKey(it.key());
        if (!key)
            continue;
        const auto value = propValue(it.value());
        if (!value)
            continue;
        result.insert(*key, *value);
    }
    return result;
}

QString makeID(Support::Date at)
{
    // Times before 1970 clamp to 0. The literal rounds to 2^64 as a double, so larger values
    // saturate instead of overflowing the cast. At 1000 ms the prefix is "rs" (27·36 + 28).
    const double milliseconds = std::max(0.0, millisecondsSince1970(at));
    const quint64 whole = milliseconds >= 18446744073709551615.0 ? std::numeric_limits<quint64>::max()
                                                                   : static_cast<quint64>(milliseconds);
    // 40 bits is at most 1099511627775, which is below 36^8, so the padded part is always exactly
    // 8 digits.
    const quint64 random = QRandomGenerator::system()->generate64() & ((quint64(1) << 40) - 1);
    return base36(whole) + QLatin1Char('_') + base36(random).rightJustified(8, QLatin1Char('0'));
}

QString dayKey(Support::Date date, const QTimeZone& zone)
{
    const QDate day = date.toQDateTime().toTimeZone(zone).date();
    return QString::asprintf("%04d-%02d-%02d", day.year(), day.month(), day.day());
}

SeenMark markSeen(const QString& key, Support::Date at, const QTimeZone& zone, QMap<QString, QString> days)
{
    const QString today = dayKey(at, zone);
    const QDateTime local = at.toQDateTime().toTimeZone(zone);
    const QDateTime twoDaysBack = local.addDays(-2);
    // Zero-padded yyyy-MM-dd strings order like the dates they name, so string comparison selects
    // days. If two days back is invalid, floor falls back to today and only today's entries
    // survive.
    const QString floor = twoDaysBack.isValid()
        ? QString::asprintf("%04d-%02d-%02d", twoDaysBack.date().year(), twoDaysBack.date().month(),
                            twoDaysBack.date().day())
        : today;
    // With today D, entries for D-2, D-1 and D stay. Older entries go, and so do entries later
    // than D, for example after the clock moved back.
    days.removeIf([&](const auto& entry) { return entry.value() < floor || entry.value() > today; });
    // True when the key is absent or was last marked on an earlier day.
    const bool firstToday = days.value(key) != today;
    days.insert(key, today);
    if (days.size() > maximumDayEntries) {
        QList<std::pair<QString, QString>> entries;
        for (auto it = days.cbegin(); it != days.cend(); ++it)
            entries.append({it.key(), it.value()});
        // The sort is stable over ascending key order. Among entries of the same day, keys earlier
        // in the alphabet are kept, so if more than 200 share the newest day, later keys are
        // dropped.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const auto& a, const auto& b) { return a.second > b.second; });
        entries.resize(maximumDayEntries);
        days.clear();
        for (const auto& [name, day] : entries)
            days.insert(name, day);
    }
    return SeenMark{firstToday, days};
}

QJsonObject wireEvent(const DaroduvEvent& event, const QString& environment)
{
    QJsonObject wire{
        {QStringLiteral("id"), event.id},
        {QStringLiteral("name"), event.name},
        {QStringLiteral("at"), static_cast<qint64>(std::llround(millisecondsSince1970(event.at)))},
        {QStringLiteral("environment"), environment},
        {QStringLiteral("firstToday"), event.firstToday},
    };
    event.insertOptionalFields(wire);
    // "props" is omitted entirely rather than sent as an empty object.
    if (!event.props.isEmpty())
        wire.insert(QStringLiteral("props"), event.encodedProps());
    return wire;
}

QList<QList<DaroduvEvent>> batches(const QList<DaroduvEvent>& events)
{
    QList<QList<DaroduvEvent>> result;
    for (const DaroduvEvent& event : events) {
        // Each batch starts with one event, so last().first() is valid. Only consecutive events
        // group: users A, B, A give three batches, and 51 events of one user give 50 and 1.
        if (!result.isEmpty() && result.last().first().appUserID == event.appUserID
            && result.last().size() < batchSize)
            result.last().append(event);
        else
            result.append(QList<DaroduvEvent>{event});
    }
    return result;
}

std::chrono::milliseconds backoff(qint64 attempt, double jitter)
{
    static constexpr int table[] = {1, 5, 30, 120, 900};
    // Attempts of 1 or fewer use the first entry and 5 or more use the last. For attempt 3 with
    // jitter 0.5: 30 × 1.125 = 33.75 s, or 33750 ms.
    const qint64 index = std::min<qint64>(std::max<qint64>(attempt, 1), 5) - 1;
    // Jitter outside 0 to 1 is clamped, so a negative value adds nothing.
    const double seconds = table[index] * (1.0 + 0.25 * std::clamp(jitter, 0.0, 1.0));
    return std::chrono::milliseconds(std::llround(seconds * 1000));
}

std::chrono::milliseconds backoff(qint64 attempt)
{
    return backoff(attempt, QRandomGenerator::global()->generateDouble());
}

DeviceFields DeviceFields::current()
{
    const SystemFacts::Version version = SystemFacts::operatingSystemVersion();
    DeviceFields fields;
    // A zero patch is left out: 14.2.0 gives "14.2" and 14.2.1 gives "14.2.1".
    fields.osVersion = version.patch >= 1 ? QStringLiteral("%1.%2.%3").arg(version.major).arg(version.minor).arg(version.patch)
                                          : QStringLiteral("%1.%2").arg(version.major).arg(version.minor);
    fields.deviceModel = SystemFacts::machineIdentifier();
    const QString locale = QLocale::system().name();
    // An empty locale name stays unset, so dictionary() omits "locale".
    if (!locale.isEmpty())
        fields.locale = locale;
    return fields;
}

QJsonObject DeviceFields::dictionary() const
{
    QJsonObject object;
    if (osVersion)
        object.insert(QStringLiteral("osVersion"), *osVersion);
    if (deviceModel)
        object.insert(QStringLiteral("deviceModel"), *deviceModel);
    if (locale)
        object.insert(QStringLiteral("locale"), *locale);
    return object;
}

} // namespace DaroduvKitCore::EventRules
