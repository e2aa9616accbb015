#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace TestKit {

// Lays out a binary property list byte by byte, so that tests can make lists no well-behaved writer makes:
// keys holding U+0000, objects shared many times over, nesting far beyond any real file.
class RawBinaryPlist {
public:
    // `refSize`: bytes per object reference (1, 2 or 4); offsets are written with 4 bytes.
    explicit RawBinaryPlist(int refSize = 1) : m_refSize(refSize) {}

    quint64 ascii(const QByteArray& text) { return add(marker(0x50, text.size()) + text); }
    quint64 utf16(const QString& text)
    {
        QByteArray units;
        for (const QChar c : text)
            units += bigEndian(c.unicode(), 2);
        return add(marker(0x60, text.size()) + units);
    }
    quint64 uid(quint8 value) { return add(QByteArray(1, char(0x80)) + char(value)); }
    quint64 array(const QList<quint64>& refs) { return add(marker(0xA0, refs.size()) + references(refs)); }
    quint64 dictionary(const QList<quint64>& keys, const QList<quint64>& values)
    {
        return add(marker(0xD0, keys.size()) + references(keys) + references(values));
    }
    // A slot whose bytes are given later, so that objects can point forward.
    quint64 reserve() { return add(QByteArray()); }
    void fill(quint64 slot, const QList<quint64>& arrayRefs) { m_objects[qsizetype(slot)] = marker(0xA0, arrayRefs.size()) + references(arrayRefs); }

    QByteArray finish(quint64 top) const
    {
        QByteArray bytes("bplist00");
        QList<quint32> offsets;
        for (const QByteArray& object : m_objects) {
            offsets.append(quint32(bytes.size()));
            bytes += object;
        }
        const quint64 tableOffset = quint64(bytes.size());
        for (const quint32 offset : offsets)
            bytes += bigEndian(offset, 4);
        bytes += QByteArray(6, '\0');
        bytes += char(4); // offset size
        bytes += char(m_refSize);
        bytes += bigEndian(quint64(m_objects.size()), 8);
        bytes += bigEndian(top, 8);
        bytes += bigEndian(tableOffset, 8);
        return bytes;
    }

    qsizetype count() const { return m_objects.size(); }

private:
    quint64 add(QByteArray encoded)
    {
        m_objects.append(std::move(encoded));
        return quint64(m_objects.size() - 1);
    }

    static QByteArray bigEndian(quint64 value, int size)
    {
        QByteArray bytes(size, '\0');
        for (int i = size - 1; i >= 0; --i, value >>= 8)
            bytes[i] = char(value & 0xff);
        return bytes;
    }

    static QByteArray marker(quint8 type, qsizetype count)
    {
        if (count < 15)
            return QByteArray(1, char(type | quint8(count)));
        return QByteArray(1, char(type | 0x0f)) + char(0x12) + bigEndian(quint64(count), 4);
    }

    QByteArray references(const QList<quint64>& refs) const
    {
        QByteArray bytes;
        for (const quint64 ref : refs)
            bytes += bigEndian(ref, m_refSize);
        return bytes;
    }

    int m_refSize;
    QList<QByteArray> m_objects;
};

} // namespace TestKit
