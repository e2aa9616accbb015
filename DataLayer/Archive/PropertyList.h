#pragma once

#include "Support/Errors.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

// Reading of property lists (binary "bplist00" or XML) into plain values, bounded so that hostile files
// cost little: nesting, the number of values produced and the bytes of text and data produced are limited,
// and a binary list is read by our own reader, which counts an object shared by many references once per
// reference, so a small file that expands enormously is refused early.
namespace DataLayer {

class PropertyListError : public Support::Error {
public:
    using Support::Error::Error;
};

// One value of a property list.
struct PropertyListNode {
    enum class Type { string, integer, real, boolean, date, data, uid, array, dict, other };
    Type type = Type::other;
    QString text;
    qint64 integer = 0;   // integers (the format's signed 64 bits) and Booleans (0 or 1)
    double real = 0;      // reals, and dates as seconds since 2001-01-01
    quint64 uid = 0;
    QByteArray data;
    QList<PropertyListNode> items;
    QHash<QString, PropertyListNode> fields;

    const PropertyListNode* field(const QString& key) const
    {
        const auto it = fields.constFind(key);
        return it == fields.constEnd() ? nullptr : &it.value();
    }
};

// Far above what the old app's archives hold (a few dozen values per draft).
struct PropertyListLimits {
    int maximumDepth = 256;
    qint64 maximumValues = 250'000;
    qint64 maximumBytes = 64 * 1024 * 1024;
};

// Counts what one reading produces; each count throws PropertyListError past its limit.
class PropertyListBudget {
public:
    explicit PropertyListBudget(const PropertyListLimits& limits) : m_limits(limits) {}
    // One more value, at nesting depth `depth` (the top value is at 0).
    void value(int depth);
    void bytes(qint64 count);
    const PropertyListLimits& limits() const { return m_limits; }

private:
    PropertyListLimits m_limits;
    qint64 m_values = 0;
    qint64 m_bytes = 0;
};

namespace PropertyList {

[[noreturn]] void fail(const QString& why);

// Throws PropertyListError when the bytes are no property list or pass a limit. A dictionary key holding
// U+0000 is refused.
PropertyListNode read(const QByteArray& bytes, const PropertyListLimits& limits = {});

} // namespace PropertyList

} // namespace DataLayer
