/*
 * Reads enumeration cases from JSON in two forms: an object whose one listed case name holds a
 * payload object, or a bare text that must be one of the names.
 */
#include "Support/Json/CaseReading.h"

namespace Support::Json {

EnumCase caseAmong(const QJsonValue& value, const QStringList& caseNames, const QString& key)
{
    const QJsonObject object = decode<QJsonObject>(value, key);
    QString found;
    int count = 0;
    for (const QString& name : caseNames) {
        if (object.contains(name)) {
            found = name;
            ++count;
        }
    }
    // Only listed names are counted, so unknown extra keys are tolerated. If both "a" and "b" are
    // listed, {"a":{},"b":{}} counts 2 and fails.
    if (count != 1)
        throw JsonError(JsonError::Kind::typeMismatch, {}, QStringLiteral("Invalid number of keys found, expected one."));
    return EnumCase{found, decode<QJsonObject>(object.value(found), found)};
}

qsizetype caseNamed(const QJsonValue& value, const QStringList& names, const QString& key)
{
    const QString text = decode<QString>(value, key);
    const qsizetype index = names.indexOf(text);
    // indexOf gives -1 for an unknown name, which fails as dataCorrupted naming the key.
    if (index < 0)
        throw JsonError(JsonError::Kind::dataCorrupted, key, QStringLiteral("cannot initialize from invalid value %1").arg(text));
    return index;
}

} // namespace Support::Json
