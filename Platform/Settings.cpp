/*
 * Stores each setting as a one-member JSON object that names its kind, all inside one JSON object
 * per file. Reads parse the whole file on every call and decode the one key. The typed getters
 * accept only their exact QVariant type, with integers and reals readable as each other. Writes go
 * through change(): it makes the folder, holds a lock file beside the settings file, re-reads the
 * file, applies one edit and writes it atomically. SettingsSuites only builds file paths: the
 * group suite goes in the group container, and the standard and other named suites go under
 * Application Support.
 */
#include "Platform/Settings.h"

#include "Platform/Files.h"
#include "Support/Logging.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <cmath>

namespace Platform {

namespace {

// On disk every value carries its kind: {"text": "..."}, {"integer": 3}, {"date": 7.5e8}, ... so that texts and
// bytes, integers and doubles, doubles and dates stay apart.
namespace Kind {
const QString text = QStringLiteral("text");
const QString boolean = QStringLiteral("bool");
const QString integer = QStringLiteral("integer");
const QString real = QStringLiteral("real");
const QString bytes = QStringLiteral("bytes");
const QString date = QStringLiteral("date");
const QString dictionary = QStringLiteral("dictionary");
const QString array = QStringLiteral("array");
} // namespace Kind

// JSON has no NaN or infinity, so those become the strings "nan", "inf" and "-inf"; every finite
// double stays a JSON number.
QJsonValue encodeReal(double value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    return value;
}

// Accepts any JSON number or exactly one of the three strings. Any other payload, such as
// "Infinity" or true, reads as empty text through toString and is refused.
std::optional<double> decodeReal(const QJsonValue& value)
{
    if (value.isDouble())
        return value.toDouble();
    const QString text = value.toString();
    if (text == u"nan")
        return std::nan("");
    if (text == u"inf")
        return INFINITY;
    if (text == u"-inf")
        return -INFINITY;
    return std::nullopt;
}

// Returns none for any type not listed here. It also returns none for a whole dictionary or array
// when one nested element cannot be encoded, so setValue never writes part of a value.
std::optional<QJsonObject> encode(const QVariant& value)
{
    const QMetaType type = value.metaType();
    const auto tagged = [](const QString& kind, const QJsonValue& payload) { return QJsonObject{{kind, payload}}; };
    if (type == QMetaType::fromType<QString>())
        return tagged(Kind::text, value.toString());
    if (type == QMetaType::fromType<bool>())
        return tagged(Kind::boolean, value.toBool());
    // int, qint32, uint and qint64 are all stored as one kind and read back as qint64, so the
    // original width is not kept.
    if (type == QMetaType::fromType<qint64>() || type == QMetaType::fromType<int>()
        || type == QMetaType::fromType<qint32>() || type == QMetaType::fromType<uint>())
        return tagged(Kind::integer, value.toLongLong());
    if (type == QMetaType::fromType<double>())
        return tagged(Kind::real, encodeReal(value.toDouble()));
    if (type == QMetaType::fromType<QByteArray>())
        return tagged(Kind::bytes, QString::fromLatin1(value.toByteArray().toBase64()));
    if (type == QMetaType::fromType<Support::Date>())
        return tagged(Kind::date, encodeReal(value.value<Support::Date>().secondsSinceReferenceDate));
    if (type == QMetaType::fromType<QVariantMap>()) {
        QJsonObject members;
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            auto member = encode(it.value());
            if (!member)
                return std::nullopt;
            members.insert(it.key(), *member);
        }
        return tagged(Kind::dictionary, members);
    }
    if (type == QMetaType::fromType<QVariantList>()) {
        QJsonArray items;
        for (const QVariant& item : value.toList()) {
            auto element = encode(item);
            if (!element)
                return std::nullopt;
            items.append(*element);
        }
        return tagged(Kind::array, items);
    }
    return std::nullopt;
}

// The stored value must be an object with exactly one member. Its key picks the kind, and the
// payload must have the matching JSON type, otherwise the result is none. A non-object converts to
// an empty object and fails the size check.
std::optional<QVariant> decode(const QJsonValue& stored)
{
    const QJsonObject object = stored.toObject();
    if (object.size() != 1)
        return std::nullopt;
    const QString kind = object.constBegin().key();
    const QJsonValue payload = object.constBegin().value();
    if (kind == Kind::text && payload.isString())
        return QVariant(payload.toString());
    if (kind == Kind::boolean && payload.isBool())
        return QVariant(payload.toBool());
    if (kind == Kind::integer && payload.isDouble()) {
        // toVariant keeps a whole number as an integer type and gives a double for a fractional
        // one. So a payload such as 3.5 under "integer" is refused rather than truncated.
        const QVariant number = payload.toVariant();
        if (number.metaType() == QMetaType::fromType<qint64>() || number.metaType() == QMetaType::fromType<int>())
            return QVariant(number.toLongLong());
        return std::nullopt;
    }
    if (kind == Kind::real) {
        if (auto real = decodeReal(payload))
            return QVariant(*real);
        return std::nullopt;
    }
    if (kind == Kind::bytes && payload.isString()) {
        // Aborting on decoding errors makes a malformed string fail as a whole instead of decoding
        // part of it.
        auto result = QByteArray::fromBase64Encoding(payload.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!result)
            return std::nullopt;
        return QVariant(*result);
    }
    if (kind == Kind::date) {
        if (auto seconds = decodeReal(payload))
            return QVariant::fromValue(Support::Date{*seconds});
        return std::nullopt;
    }
    // Members are decoded recursively; one bad member makes the whole dictionary absent. Arrays
    // below follow the same rule.
    if (kind == Kind::dictionary && payload.isObject()) {
        QVariantMap map;
        const QJsonObject members = payload.toObject();
        for (auto it = members.constBegin(); it != members.constEnd(); ++it) {
            auto member = decode(it.value());
            if (!member)
                return std::nullopt;
            map.insert(it.key(), *member);
        }
        return QVariant(map);
    }
    if (kind == Kind::array && payload.isArray()) {
        QVariantList list;
        for (const QJsonValue& item : payload.toArray()) {
            auto element = decode(item);
            if (!element)
                return std::nullopt;
            list.append(*element);
        }
        return QVariant(list);
    }
    return std::nullopt;
}

// A missing or unreadable file, or content that is not a JSON object, gives an empty object, so
// every key then reads as absent.
QJsonObject readAll(const QString& file)
{
    const auto bytes = Files::read(file);
    if (!bytes)
        return {};
    return QJsonDocument::fromJson(*bytes).object();
}

// Matches the exact type only; for example, an int QVariant does not pass as qint64. decode only
// produces the listed types, so integers always arrive here as qint64.
template<typename T>
std::optional<T> valueOf(const std::optional<QVariant>& value)
{
    if (value && value->metaType() == QMetaType::fromType<T>())
        return value->value<T>();
    return std::nullopt;
}

} // namespace

Settings::Settings(QString file) : m_file(QDir::cleanPath(QDir(file).absolutePath())) {}

bool Settings::contains(const QString& key) const
{
    return readAll(m_file).contains(key);
}

// Parses the whole file on each call. A key that is present but whose value cannot be decoded
// returns none, the same as a missing key.
std::optional<QVariant> Settings::value(const QString& key) const
{
    const QJsonObject values = readAll(m_file);
    const auto it = values.constFind(key);
    if (it == values.constEnd())
        return std::nullopt;
    return decode(it.value());
}

std::optional<QString> Settings::text(const QString& key) const
{
    return valueOf<QString>(value(key));
}

std::optional<bool> Settings::booleanValue(const QString& key) const
{
    return valueOf<bool>(value(key));
}

// Example: 4.0 stored as a real reads as 4, while 4.5, NaN and 1e19 read as absent.
std::optional<qint64> Settings::integerValue(const QString& key) const
{
    const auto stored = value(key);
    if (auto integer = valueOf<qint64>(stored))
        return integer;
    if (auto real = valueOf<double>(stored)) {
        // Whole doubles inside the range that converts exactly.
        if (std::isfinite(*real) && std::trunc(*real) == *real && std::fabs(*real) < 9.2e18)
            return static_cast<qint64>(*real);
    }
    return std::nullopt;
}

// An integer widens to double. Above 2^53 the conversion rounds to a nearby representable double.
std::optional<double> Settings::realValue(const QString& key) const
{
    const auto stored = value(key);
    if (auto real = valueOf<double>(stored))
        return real;
    if (auto integer = valueOf<qint64>(stored))
        return static_cast<double>(*integer);
    return std::nullopt;
}

std::optional<QByteArray> Settings::bytes(const QString& key) const
{
    return valueOf<QByteArray>(value(key));
}

std::optional<Support::Date> Settings::date(const QString& key) const
{
    return valueOf<Support::Date>(value(key));
}

std::optional<QVariantMap> Settings::dictionary(const QString& key) const
{
    return valueOf<QVariantMap>(value(key));
}

std::optional<QVariantList> Settings::array(const QString& key) const
{
    return valueOf<QVariantList>(value(key));
}

// One element that is not text makes the whole result none, never a shortened list.
std::optional<QStringList> Settings::textArray(const QString& key) const
{
    const std::optional<QVariantList> items = array(key);
    if (!items)
        return std::nullopt;
    QStringList texts;
    texts.reserve(items->size());
    for (const QVariant& item : *items) {
        if (item.typeId() != QMetaType::QString)
            return std::nullopt;
        texts.append(item.toString());
    }
    return texts;
}

bool Settings::setText(const QString& key, const QString& value)
{
    return setValue(key, QVariant(value));
}

bool Settings::setBoolean(const QString& key, bool value)
{
    return setValue(key, QVariant(value));
}

bool Settings::setInteger(const QString& key, qint64 value)
{
    return setValue(key, QVariant(value));
}

bool Settings::setReal(const QString& key, double value)
{
    return setValue(key, QVariant(value));
}

bool Settings::setBytes(const QString& key, const QByteArray& value)
{
    return setValue(key, QVariant(value));
}

bool Settings::setDate(const QString& key, Support::Date value)
{
    return setValue(key, QVariant::fromValue(value));
}

bool Settings::setDictionary(const QString& key, const QVariantMap& value)
{
    return setValue(key, QVariant(value));
}

bool Settings::setArray(const QString& key, const QVariantList& value)
{
    return setValue(key, QVariant(value));
}

namespace {
// Read, change and replace the file under the suite's lock.
bool change(const QString& file, const std::function<void(QJsonObject&)>& apply)
{
    // Any FileError, whether from making the folder or from writing, ends in false. The QLockFile
    // is released when it goes out of scope on every return path.
    try {
        Files::makePrivateFolder(QFileInfo(file).absolutePath());
        // The lock file sits beside the settings file, so every Settings object and every program
        // writing this path waits on the same lock, for up to 10000 ms.
        QLockFile lock(file + QStringLiteral(".lock"));
        if (!lock.tryLock(10000)) {
            qCWarning(lcDaduzed) << "settings: cannot lock" << file;
            return false;
        }
        // Re-reading under the lock, rather than using an earlier read, is what keeps another
        // writer's keys from being overwritten.
        QJsonObject values = readAll(file);
        apply(values);
        Files::writeAtomically(file, QJsonDocument(values).toJson(QJsonDocument::Compact));
        return true;
    } catch (const FileError& error) {
        qCWarning(lcDaduzed) << "settings: write dropped:" << error.message();
        return false;
    }
}
} // namespace

// Encoding happens before any locking, so an unsupported value returns false without touching the
// file.
bool Settings::setValue(const QString& key, const QVariant& value)
{
    const auto encoded = encode(value);
    if (!encoded)
        return false;
    return change(m_file, [&](QJsonObject& values) { values.insert(key, *encoded); });
}

// Checks without the lock first: a key that is already missing returns true and causes no write.
bool Settings::remove(const QString& key)
{
    if (!contains(key))
        return true;
    return change(m_file, [&](QJsonObject& values) { values.remove(key); });
}

SettingsSuites::SettingsSuites(Paths paths) : m_paths(std::move(paths)) {}

// Builds a new Settings on each call; these objects share state only through the file.
std::shared_ptr<Settings> SettingsSuites::standard() const
{
    return std::make_shared<Settings>(m_paths.applicationSupport() + QStringLiteral("/Preferences.json"));
}

std::shared_ptr<Settings> SettingsSuites::suite(const QString& name) const
{
    // Rejects any name that Files::isPlainFileName refuses before it is joined into a path.
    if (!Files::isPlainFileName(name))
        return nullptr;
    // Example: a name equal to Paths::groupIdentifier goes to
    // groupRoot/Library/Preferences/name.json, while "x" goes to
    // applicationSupport/Preferences/x.json.
    const QString folder = name == Paths::groupIdentifier
        ? m_paths.groupRoot() + QStringLiteral("/Library/Preferences")
        : m_paths.applicationSupport() + QStringLiteral("/Preferences");
    try {
        Files::makePrivateFolder(folder);
    } catch (const FileError&) {
        return nullptr;
    }
    return std::make_shared<Settings>(folder + u'/' + name + QStringLiteral(".json"));
}

// A name that suite() cannot open falls back to the standard suite without any report.
std::shared_ptr<Settings> SettingsSuites::suiteOrStandard(const std::optional<QString>& name) const
{
    if (name) {
        if (auto named = suite(*name))
            return named;
    }
    return standard();
}

} // namespace Platform
