#pragma once

#include "Support/Date.h"
#include "Support/Errors.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// Reader of the old app's keyed archives: property lists (binary or XML) holding an object table, where
// objects point at each other by index and class instances name their class. Only plain values (strings,
// numbers, Booleans, dates, data), arrays, sets, dictionaries and the record classes a caller registers
// are decoded; any other class, a reference out of bounds or a cycle makes the decoding fail.
namespace DataLayer {

// The bytes are not a keyed archive, or the object graph cannot be decoded.
class KeyedArchiveError : public Support::Error {
public:
    using Support::Error::Error;
};

// An object decoded by a registered record class. Readers downcast to their own type.
class ArchivedRecord {
public:
    virtual ~ArchivedRecord() = default;
};

struct ArchivedEntry;

// One decoded object of the archive.
class ArchivedValue {
public:
    enum class Kind { null, string, integer, real, boolean, date, data, array, set, dictionary, record };

    using Entry = ArchivedEntry;

    ArchivedValue() = default;
    static ArchivedValue null() { return {}; }
    static ArchivedValue string(QString text);
    static ArchivedValue integer(qint64 number);
    static ArchivedValue real(double number);
    static ArchivedValue boolean(bool flag);
    static ArchivedValue date(Support::Date moment);
    static ArchivedValue data(QByteArray bytes);
    static ArchivedValue array(QList<ArchivedValue> elements);
    static ArchivedValue set(QList<ArchivedValue> elements);
    static ArchivedValue dictionary(QList<Entry> entries);
    static ArchivedValue record(QString className, std::shared_ptr<const ArchivedRecord> object);

    Kind kind() const { return m_kind; }
    bool isNull() const { return m_kind == Kind::null; }
    bool isNumber() const { return m_kind == Kind::integer || m_kind == Kind::real || m_kind == Kind::boolean; }

    // Each gives none when the value is of another kind.
    std::optional<QString> toString() const;
    std::optional<Support::Date> toDate() const;
    std::optional<QByteArray> toData() const;
    // Integers, reals (truncated toward zero; none when out of range) and Booleans (0 or 1).
    std::optional<qint64> toInteger() const;
    // Elements of an array or a set, in archive order.
    std::optional<QList<ArchivedValue>> toElements() const;
    std::optional<QList<Entry>> toEntries() const;
    // The record's class name as archived, and the object its registered class made.
    QString className() const { return m_text; }
    template<typename T>
    std::shared_ptr<const T> record() const
    {
        if (m_kind != Kind::record)
            return nullptr;
        return std::dynamic_pointer_cast<const T>(m_record);
    }

private:
    Kind m_kind = Kind::null;
    QString m_text;
    qint64 m_integer = 0;
    double m_real = 0;
    QByteArray m_data;
    std::shared_ptr<const QList<ArchivedValue>> m_elements;
    std::shared_ptr<const QList<Entry>> m_entries;
    std::shared_ptr<const ArchivedRecord> m_record;
};

// One key and value of a dictionary.
struct ArchivedEntry {
    ArchivedValue key;
    ArchivedValue value;
};

class KeyedArchive;

// The keyed reads a record class makes while its object is decoded.
class KeyedDecoder {
public:
    bool containsValue(const QString& key) const;
    // The object stored under `key`; none when absent or the archive's null. A referenced object that
    // cannot be decoded makes the whole decoding fail.
    std::optional<ArchivedValue> decodeObject(const QString& key) const;
    // A Boolean stored under `key`; numbers count as true when not 0; absent or another kind gives false.
    bool decodeBool(const QString& key) const;
    // An integer stored under `key` (reals truncated, Booleans 0 or 1); absent or another kind gives 0.
    qint64 decodeInteger(const QString& key) const;

private:
    friend class KeyedArchive;
    KeyedDecoder(const KeyedArchive& archive, const void* fields, int depth)
        : m_archive(archive), m_fields(fields), m_depth(depth) {}

    const KeyedArchive& m_archive;
    const void* m_fields;
    int m_depth;
};

// Makes a record object from its keyed fields. It may throw KeyedArchiveError to fail the decoding.
using RecordClass = std::function<std::shared_ptr<const ArchivedRecord>(const KeyedDecoder&)>;

class KeyedArchive {
public:
    // Throws KeyedArchiveError when the bytes are no property list or lack the archive's object table
    // and top dictionary.
    static KeyedArchive open(const QByteArray& bytes);

    KeyedArchive(KeyedArchive&&) noexcept;
    KeyedArchive& operator=(KeyedArchive&&) noexcept;
    ~KeyedArchive();

    // Decodes a class archived under `className` with `make` (the record classes of the caller).
    void setClass(const QString& className, RecordClass make);

    // The object under the top key `key` ("root" for archives made with the standard root key); none when
    // absent or when any part of what it reaches cannot be decoded.
    std::optional<ArchivedValue> decodeRoot(const QString& key = QStringLiteral("root")) const;

    struct Graph;

private:
    friend class KeyedDecoder;
    explicit KeyedArchive(std::unique_ptr<Graph> graph);

    ArchivedValue decodeReference(const void* node, int depth) const;
    ArchivedValue decodeIndex(quint64 index, int depth) const;

    std::unique_ptr<Graph> m_graph;
    QHash<QString, RecordClass> m_classes;
};

} // namespace DataLayer
