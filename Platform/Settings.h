#pragma once

#include "Platform/Paths.h"
#include "Support/Date.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

namespace Platform {

// One settings suite: a typed key-value store kept in one JSON file.
//
// Values are texts, Booleans, integers, doubles, bytes, dates, dictionaries and arrays. Inside a dictionary
// (QVariantMap) or an array (QVariantList) the elements are QVariants of QString, bool, qint64, double,
// QByteArray, Support::Date, QVariantMap or QVariantList.
//
// Every read goes to the file, so a suite shared between programs sees the other program's writes. Every write
// takes a lock file beside the suite, re-reads the file, changes one key and replaces the file atomically
// (0600), so concurrent writers of different keys never lose each other's values.
//
// Reading: a missing key or a value of another kind reads as absent; `boolean`, `integer` and `real` give
// false, 0 and 0.0 then. An integer reads as a double; a double reads as an integer only when it is whole.
// Writing reports no failure to the caller (the change is dropped and logged); it returns false then.
// Thread-safe.
class Settings {
public:
    explicit Settings(QString file);

    QString file() const { return m_file; }

    bool contains(const QString& key) const;
    std::optional<QVariant> value(const QString& key) const;

    std::optional<QString> text(const QString& key) const;
    std::optional<bool> booleanValue(const QString& key) const;
    std::optional<qint64> integerValue(const QString& key) const;
    std::optional<double> realValue(const QString& key) const;
    std::optional<QByteArray> bytes(const QString& key) const;
    std::optional<Support::Date> date(const QString& key) const;
    std::optional<QVariantMap> dictionary(const QString& key) const;
    std::optional<QVariantList> array(const QString& key) const;
    // An array whose elements are all texts; absent when any element is of another kind.
    std::optional<QStringList> textArray(const QString& key) const;

    bool boolean(const QString& key) const { return booleanValue(key).value_or(false); }
    qint64 integer(const QString& key) const { return integerValue(key).value_or(0); }
    double real(const QString& key) const { return realValue(key).value_or(0.0); }

    bool setText(const QString& key, const QString& value);
    bool setBoolean(const QString& key, bool value);
    bool setInteger(const QString& key, qint64 value);
    bool setReal(const QString& key, double value);
    bool setBytes(const QString& key, const QByteArray& value);
    bool setDate(const QString& key, Support::Date value);
    bool setDictionary(const QString& key, const QVariantMap& value);
    bool setArray(const QString& key, const QVariantList& value);
    // Any value of the kinds above; false (nothing written) for another kind.
    bool setValue(const QString& key, const QVariant& value);
    bool remove(const QString& key);

private:
    QString m_file;
};

// Finds the settings suites of a program: the standard one and named suites. The app group's suite
// (Paths::groupIdentifier) lives in the group's container, so every program of the app shares it; other
// suites live in the program's own Application Support folder.
class SettingsSuites {
public:
    explicit SettingsSuites(Paths paths);

    std::shared_ptr<Settings> standard() const;
    // None when the suite cannot be opened: its name is not one plain file-name component, or its folder
    // cannot be created.
    std::shared_ptr<Settings> suite(const QString& name) const;
    // The named suite when given and it can be opened, otherwise the standard one.
    std::shared_ptr<Settings> suiteOrStandard(const std::optional<QString>& name) const;

private:
    Paths m_paths;
};

} // namespace Platform
