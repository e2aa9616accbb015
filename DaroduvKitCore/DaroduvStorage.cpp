/*
 * Reads and writes the kit's persistent values through a settings suite, each key carrying a
 * prefix derived from the API key. JSON values are written as compact JSON text without the
 * surrounding array brackets. On reading, the text is wrapped back into an array and parsed, so
 * bare scalars round-trip. The install ID is made and stored on first use. The stored event-days
 * dictionary is checked value by value.
 */
#include "DaroduvKitCore/DaroduvStorage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

namespace DaroduvKitCore {

QString DaroduvStorage::keySuffix(const QString& apiKey)
{
    // Example: a 12-character key gives its last 8 characters, and "abc" stays "abc".
    return apiKey.size() <= 8 ? apiKey : apiKey.right(8);
}

QString DaroduvStorage::prefixFor(const QString& apiKey)
{
    return QStringLiteral("vossa.") + keySuffix(apiKey) + QLatin1Char('.');
}

std::optional<QJsonValue> DaroduvStorage::jsonValue(const QString& name) const
{
    const auto bytes = defaults->bytes(key(name));
    if (!bytes)
        return std::nullopt;
    // Wrapped in an array so that bare scalars are coded as well.
    QJsonParseError error;
    // Example: the stored bytes 42 parse as [42], whose single element is 42. Bytes that are not
    // exactly one JSON value read as absent.
    const QJsonDocument document = QJsonDocument::fromJson("[" + *bytes + "]", &error);
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1)
        return std::nullopt;
    return document.array().first();
}

void DaroduvStorage::set(const QString& name, const QJsonValue& value) const
{
    // An undefined value writes nothing and leaves any stored value in place.
    if (value.isUndefined())
        return;
    QByteArray bytes = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // Strips the array's brackets, e.g. ["a"] becomes "a".
    bytes = bytes.mid(1, bytes.size() - 2);
    defaults->setBytes(key(name), bytes);
}

QString DaroduvStorage::installID() const
{
    const QString name = QStringLiteral("installID");
    if (const auto stored = text(name))
        return *stored;
    const QString made = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    setText(name, made);
    return made;
}

QMap<QString, QString> DaroduvStorage::eventDays() const
{
    const auto stored = defaults->dictionary(key(QStringLiteral("eventDays")));
    QMap<QString, QString> days;
    if (!stored)
        return days;
    for (auto it = stored->cbegin(); it != stored->cend(); ++it) {
        // A single non-text value discards the whole map, not just that entry.
        if (it.value().typeId() != QMetaType::QString)
            return {};
        days.insert(it.key(), it.value().toString());
    }
    return days;
}

void DaroduvStorage::setEventDays(const QMap<QString, QString>& days) const
{
    QVariantMap stored;
    for (auto it = days.cbegin(); it != days.cend(); ++it)
        stored.insert(it.key(), it.value());
    defaults->setDictionary(key(QStringLiteral("eventDays")), stored);
}

double millisecondsSince1970(Support::Date date)
{
    // Example: 1.5 seconds becomes 1500.0 milliseconds. The function below divides by 1000 to go
    // back.
    return date.unixSeconds() * 1000.0;
}

Support::Date dateFromMillisecondsSince1970(double milliseconds)
{
    return Support::Date::fromUnixSeconds(milliseconds / 1000.0);
}

} // namespace DaroduvKitCore
