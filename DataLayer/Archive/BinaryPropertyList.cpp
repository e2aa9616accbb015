/*
 * Decodes a binary property list into a PropertyListNode tree. read checks the version prefix and
 * hands the bytes to BinaryReader. BinaryReader::read validates the trailer and offset table, then
 * decodes the top object. object decodes each container's members recursively by object number, so
 * a shared object is decoded again at every place it is referenced. Failures are reported through
 * PropertyList::fail, each object visited and each text or data length is charged to the caller's
 * budget, and m_open marks the containers on the current path.
 */
#include "DataLayer/Archive/BinaryPropertyList.h"

#include <QtEndian>
#include <cmath>
#include <cstring>

// The format: "bplist00", the objects, a table of each object's offset, and a 32-byte trailer giving the
// offset and reference sizes, the object count, the top object and where the table starts. Containers hold
// object numbers, so one object may be referred to from many places (and, in a damaged file, from itself).
// Every read is checked against the bytes; recursion is bounded by the budget's depth.
namespace DataLayer::BinaryPropertyList {

namespace {

using Node = PropertyListNode;

constexpr qsizetype binaryHeaderSize = 8;
constexpr qsizetype binaryTrailerSize = 32;

// Holds references to the bytes and the budget, so both must outlive the reader. read must run
// before any other member, since it sets the sizes, bounds and open flags the others use.
class BinaryReader {
public:
    BinaryReader(const QByteArray& bytes, PropertyListBudget& budget) : m_bytes(bytes), m_budget(budget) {}

    Node read()
    {
        // The shortest input accepted is the header, one object byte and the trailer: 8 + 1 + 32 =
        // 41 bytes.
        if (m_bytes.size() < binaryHeaderSize + 1 + binaryTrailerSize)
            PropertyList::fail(QStringLiteral("too short"));
        const qsizetype trailer = m_bytes.size() - binaryTrailerSize;
        // Trailer layout as read here: byte 6 is the offset size and byte 7 the reference size,
        // then three 8-byte big-endian numbers at 8, 16 and 24 give the object count, the top
        // object number and the table offset.
        m_offsetSize = int(unsignedAt(trailer + 6, 1));
        m_refSize = int(unsignedAt(trailer + 7, 1));
        const quint64 objectCount = unsignedAt(trailer + 8, 8);
        const quint64 top = unsignedAt(trailer + 16, 8);
        const quint64 tableOffset = unsignedAt(trailer + 24, 8);
        // Sizes above 8 would not fit in the quint64 that unsignedAt builds, and an offset size of
        // 0 would also divide by zero in the table check below.
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8)
            PropertyList::fail(QStringLiteral("bad offset or reference size"));
        // From here on, byteAt and require stop at the trailer. Example: in a 100-byte file the
        // trailer starts at 68; with the table at 60 and 1-byte offsets, the table check allows at
        // most 8 objects and the object-area check at most 52.
        m_end = trailer;
        // Every object takes at least one byte before the table, so the count is bounded by the file.
        if (tableOffset < quint64(binaryHeaderSize) || tableOffset > quint64(trailer) || objectCount == 0
            || objectCount > (quint64(trailer) - tableOffset) / quint64(m_offsetSize)
            || objectCount > tableOffset - quint64(binaryHeaderSize))
            PropertyList::fail(QStringLiteral("bad offset table"));
        // Object numbers run from 0 to objectCount - 1.
        if (top >= objectCount)
            PropertyList::fail(QStringLiteral("the top object is outside the table"));
        m_tableOffset = qsizetype(tableOffset);
        m_objectCount = objectCount;
        // One flag per object number, all false, since no container is open yet.
        m_open.fill(false, qsizetype(objectCount));
        return object(top, 0);
    }

private:
    // Bounded by m_end, so before read sets it (m_end is 0) every call fails.
    quint8 byteAt(qsizetype at) const
    {
        if (at < 0 || at >= m_end)
            PropertyList::fail(QStringLiteral("an object runs past the end"));
        return quint8(m_bytes.at(at));
    }

    // `size` bytes (1 to 8), big-endian, checked to lie within the file.
    quint64 unsignedAt(qsizetype at, int size) const
    {
        // Checked against the whole array rather than m_end, so the trailer itself can be read
        // before m_end is set. Writing the test as `at > size - size` keeps `at + size` from
        // overflowing; a read of 8 bytes at 95 in a 100-byte file fails because 95 > 92.
        if (at < 0 || size < 0 || at > m_bytes.size() - size)
            PropertyList::fail(QStringLiteral("an object runs past the end"));
        quint64 value = 0;
        for (int i = 0; i < size; ++i)
            value = (value << 8) | quint8(m_bytes.at(at + i));
        return value;
    }

    // `count` items of `itemSize` bytes starting at `at` lie before the trailer.
    void require(qsizetype at, quint64 count, quint64 itemSize) const
    {
        // Division instead of count * itemSize avoids overflow. Example: with m_end 100 and at 90,
        // itemSize 2 allows up to 5 items.
        if (at < 0 || at > m_end || count > quint64(m_end - at) / itemSize)
            PropertyList::fail(QStringLiteral("an object runs past the end"));
    }

    qsizetype offsetOf(quint64 index) const
    {
        if (index >= m_objectCount)
            PropertyList::fail(QStringLiteral("a reference points outside the object table"));
        // Entry i of the table starts at tableOffset + i * offsetSize; read has already checked
        // that the whole table fits before the trailer.
        const quint64 offset = unsignedAt(m_tableOffset + qsizetype(index) * m_offsetSize, m_offsetSize);
        if (offset < quint64(binaryHeaderSize) || offset >= quint64(m_tableOffset))
            PropertyList::fail(QStringLiteral("an object lies outside the object area"));
        return qsizetype(offset);
    }

    // The count in a marker's low half, or the integer object after it; `at` moves past both.
    quint64 count(quint8 marker, qsizetype& at) const
    {
        // A low nibble below 0x0f is the count itself. Otherwise an integer object follows, whose
        // own low nibble 0 to 3 gives 1, 2, 4 or 8 bytes. Example: 0x5f, then 0x10, then 0x20
        // gives 32, and at moves 2 bytes on.
        const quint8 low = marker & 0x0f;
        if (low != 0x0f)
            return low;
        const quint8 intMarker = byteAt(at);
        if ((intMarker & 0xf0) != 0x10 || (intMarker & 0x0f) > 3)
            PropertyList::fail(QStringLiteral("bad count"));
        const int size = 1 << (intMarker & 0x0f);
        const quint64 value = unsignedAt(at + 1, size);
        at += 1 + size;
        return value;
    }

    QList<quint64> references(qsizetype at, quint64 count) const
    {
        // The whole run is checked once, so a huge count fails here rather than in reserve.
        require(at, count, quint64(m_refSize));
        QList<quint64> refs;
        refs.reserve(qsizetype(count));
        for (quint64 i = 0; i < count; ++i)
            refs.append(unsignedAt(at + qsizetype(i) * m_refSize, m_refSize));
        return refs;
    }

    QString asciiText(qsizetype at, quint64 length) const
    {
        require(at, length, 1);
        // The length is charged to the budget before the copy is made; Latin-1 maps each byte to
        // one character.
        m_budget.bytes(qint64(length));
        return QString::fromLatin1(m_bytes.constData() + at, qsizetype(length));
    }

    QString utf16Text(qsizetype at, quint64 length) const
    {
        require(at, length, 2);
        m_budget.bytes(qint64(length) * 2);
        // The length counts UTF-16 units of two big-endian bytes each. Each unit becomes one
        // QChar, so surrogate pairs pass through as they stand.
        QString text(qsizetype(length), Qt::Uninitialized);
        const char* units = m_bytes.constData() + at;
        for (qsizetype i = 0; i < qsizetype(length); ++i)
            text[i] = QChar(qFromBigEndian<quint16>(units + 2 * i));
        return text;
    }

    Node object(quint64 index, int depth)
    {
        // Charged once per visit with its depth, so an object referenced n times is charged n
        // times.
        m_budget.value(depth);
        qsizetype at = offsetOf(index);
        const quint8 marker = byteAt(at++);
        Node node;
        // The marker's high nibble is the object kind; the low nibble is its size or count.
        switch (marker >> 4) {
        case 0x0:
            // Only 0x08 (false) and 0x09 (true) get a type; a Boolean is stored in integer as 0 or
            // 1.
            if (marker == 0x08 || marker == 0x09) {
                node.type = Node::Type::boolean;
                node.integer = marker == 0x09 ? 1 : 0;
            }
            break; // null and fill read as values of no kind
        case 0x1: {
            // 1, 2 and 4 bytes are unsigned, 8 bytes signed; a 16-byte integer keeps its low 64 bits.
            const int size = 1 << (marker & 0x0f);
            // Example: 0x13 gives 8 bytes, and 0x14 gives 16, of which only the half at at + 8 is
            // kept. From 0x15 on the sizes exceed 16 and fail.
            if (size > 16)
                PropertyList::fail(QStringLiteral("bad integer"));
            node.type = Node::Type::integer;
            // The cast to qint64 carries the sign of an 8-byte value, so eight 0xff bytes read as
            // -1, while a 4-byte 0xffffffff stays 4294967295.
            node.integer = qint64(size == 16 ? unsignedAt(at + 8, 8) : unsignedAt(at, size));
            break;
        }
        case 0x2: {
            // A low nibble of 2 gives a 4-byte float, which is widened to double when assigned; 3
            // gives an 8-byte double. Any other size fails.
            const int size = 1 << (marker & 0x0f);
            node.type = Node::Type::real;
            if (size == 4) {
                const quint32 bits = quint32(unsignedAt(at, 4));
                float value = 0;
                std::memcpy(&value, &bits, sizeof value);
                node.real = value;
            } else if (size == 8) {
                const quint64 bits = unsignedAt(at, 8);
                std::memcpy(&node.real, &bits, sizeof node.real);
            } else {
                PropertyList::fail(QStringLiteral("bad real"));
            }
            break;
        }
        case 0x3: {
            if (marker != 0x33)
                PropertyList::fail(QStringLiteral("bad date"));
            // The 8-byte big-endian bit pattern is copied into a double with memcpy, like an
            // 8-byte real.
            const quint64 bits = unsignedAt(at, 8);
            double seconds = 0;
            std::memcpy(&seconds, &bits, sizeof seconds);
            // A date that is no point in time is an unreadable value, not a date.
            if (std::isfinite(seconds)) {
                node.type = Node::Type::date;
                node.real = seconds;
            }
            break;
        }
        case 0x4: {
            const quint64 length = count(marker, at);
            // The length comes from the marker or a following integer; the bytes are
            // bounds-checked and charged before they are copied.
            require(at, length, 1);
            m_budget.bytes(qint64(length));
            node.type = Node::Type::data;
            node.data = QByteArray(m_bytes.constData() + at, qsizetype(length));
            break;
        }
        case 0x5:
            node.type = Node::Type::string;
            node.text = asciiText(at, count(marker, at));
            break;
        case 0x6:
            node.type = Node::Type::string;
            node.text = utf16Text(at, count(marker, at));
            break;
        case 0x8: {
            // Size is the low nibble + 1, from 1 to 16; above 8 is refused because the value must
            // fit in 64 bits.
            const int size = (marker & 0x0f) + 1;
            if (size > 8)
                PropertyList::fail(QStringLiteral("bad reference"));
            node.type = Node::Type::uid;
            node.uid = unsignedAt(at, size);
            break;
        }
        case 0xA:
        case 0xB: // ordered set
        case 0xC: // set
            // Ordered sets and sets come back as arrays, in file order.
            node.type = Node::Type::array;
            // Only containers on the current path stay marked, because enter runs before the
            // members are read and leave after. The same array under two siblings is therefore
            // read twice without failing.
            enter(index);
            for (const quint64 ref : references(at, count(marker, at)))
                node.items.append(object(ref, depth + 1));
            leave(index);
            break;
        case 0xD: {
            node.type = Node::Type::dict;
            const quint64 entries = count(marker, at);
            const QList<quint64> keys = references(at, entries);
            // Key references come first and value references follow, each run entries * m_refSize
            // bytes long. Example: with 2 entries and 1-byte references, the keys are at at and at
            // + 1 and the values at at + 2 and at + 3.
            const QList<quint64> values = references(at + qsizetype(entries) * m_refSize, entries);
            enter(index);
            for (qsizetype i = 0; i < keys.size(); ++i) {
                const Node key = object(keys.at(i), depth + 1);
                // A key is decoded as a full object and only then checked, so a container used as
                // a key is read before it fails here.
                if (key.type != Node::Type::string)
                    PropertyList::fail(QStringLiteral("a dictionary key is not a text"));
                if (key.text.contains(QChar(0)))
                    PropertyList::fail(QStringLiteral("a dictionary key holds U+0000"));
                node.fields.insert(key.text, object(values.at(i), depth + 1));
            }
            leave(index);
            break;
        }
        default:
            PropertyList::fail(QStringLiteral("unknown object type"));
        }
        return node;
    }

    // Containers open on the current path; meeting one again is a cycle.
    void enter(quint64 index)
    {
        if (m_open.at(qsizetype(index)))
            PropertyList::fail(QStringLiteral("a container holds itself"));
        m_open[qsizetype(index)] = true;
    }
    void leave(quint64 index) { m_open[qsizetype(index)] = false; }

    const QByteArray& m_bytes;
    PropertyListBudget& m_budget;
    int m_offsetSize = 0;
    int m_refSize = 0;
    quint64 m_objectCount = 0;
    qsizetype m_tableOffset = 0;
    qsizetype m_end = 0;
    QList<bool> m_open;
};

} // namespace

bool isBinary(const QByteArray& bytes)
{
    // Only the family prefix is tested, so an unknown version still counts as binary, and read
    // then rejects it.
    return bytes.startsWith("bplist");
}

PropertyListNode read(const QByteArray& bytes, PropertyListBudget& budget)
{
    if (!bytes.startsWith("bplist00"))
        PropertyList::fail(QStringLiteral("not a binary property list of a known version"));
    return BinaryReader(bytes, budget).read();
}

} // namespace DataLayer::BinaryPropertyList
