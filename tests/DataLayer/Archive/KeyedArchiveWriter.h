/*
 * Test helper that assembles keyed archives with libplist. Each builder appends one node to the
 * owned object table and returns its index as a Ref. Class descriptors are added once per name and
 * then reused. finish wraps a copy of the table with $archiver, $version and a $top dictionary,
 * then serialises it as binary or XML. A Ref must exist before a container names it, except that
 * reserve and fillArray let a slot be filled after the objects pointing at it.
 */
#pragma once

#include <plist/plist.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <cstdlib>
#include <variant>

namespace TestKit {

// Builds keyed archives for tests the way the old app's archiver laid them out: an object table whose
// entry 0 is "$null", class instances as dictionaries naming their class, and objects pointing at each
// other by index. Records' Booleans and integers stand inline in their fields, objects by reference.
class KeyedArchiveWriter {
public:
    // Index into the object table; 0 is the $null entry.
    struct Ref {
        quint64 index = 0;
    };
    using Field = std::variant<Ref, bool, qint64, double, QString>;
    using Fields = QList<QPair<QString, Field>>;

    // Entry 0 is written first, which null() relies on.
    KeyedArchiveWriter() : m_objects(plist_new_array()) { plist_array_append_item(m_objects, plist_new_string("$null")); }
    ~KeyedArchiveWriter() { plist_free(m_objects); }
    // Copies are deleted because the destructor frees m_objects, which a copy would also point at.
    KeyedArchiveWriter(const KeyedArchiveWriter&) = delete;
    KeyedArchiveWriter& operator=(const KeyedArchiveWriter&) = delete;

    static Ref null() { return Ref{0}; }

    Ref string(const QString& text) { return add(plist_new_string(text.toUtf8().constData())); }
    // Negative values are cast to their unsigned bit pattern before storing.
    Ref integer(qint64 value) { return add(plist_new_uint(quint64(value))); }
    Ref real(double value) { return add(plist_new_real(value)); }
    Ref boolean(bool value) { return add(plist_new_bool(value)); }
    Ref data(const QByteArray& bytes) { return add(plist_new_data(bytes.constData(), quint64(bytes.size()))); }

    // Dates are NSDate instances whose NS.time field is an inline real.
    Ref date(double secondsSince2001) { return object(QStringLiteral("NSDate"), {{QStringLiteral("NS.time"), secondsSince2001}}); }
    Ref array(const QList<Ref>& elements, const QString& className = QStringLiteral("NSArray"))
    {
        return container(className, {{"NS.objects", elements}});
    }
    Ref set(const QList<Ref>& elements) { return array(elements, QStringLiteral("NSSet")); }
    Ref dictionary(const QList<Ref>& keys, const QList<Ref>& objects)
    {
        return container(QStringLiteral("NSDictionary"), {{"NS.keys", keys}, {"NS.objects", objects}});
    }

    // An instance of `className` with the given fields.
    Ref object(const QString& className, const Fields& fields)
    {
        plist_t dict = instance(className);
        for (const auto& [key, field] : fields)
            plist_dict_set_item(dict, key.toUtf8().constData(), fieldNode(field));
        return add(dict);
    }

    // A slot to fill later, so that tests can make cycles.
    Ref reserve() { return add(plist_new_string("placeholder")); }
    void fillArray(Ref slot, const QList<Ref>& elements)
    {
        plist_t dict = instance(QStringLiteral("NSArray"));
        plist_dict_set_item(dict, "NS.objects", references(elements));
        // Overwrites the placeholder at slot.index, so references already made to the slot now
        // point at this array.
        plist_array_set_item(m_objects, dict, uint32_t(slot.index));
    }

    // The archive with `root` under the top key `rootKey`.
    QByteArray finish(Ref root, bool binary = true, const QString& rootKey = QStringLiteral("root")) const
    {
        plist_t archive = plist_new_dict();
        plist_dict_set_item(archive, "$archiver", plist_new_string("NSKeyedArchiver"));
        plist_dict_set_item(archive, "$version", plist_new_uint(100000));
        plist_t top = plist_new_dict();
        plist_dict_set_item(top, rootKey.toUtf8().constData(), plist_new_uid(root.index));
        plist_dict_set_item(archive, "$top", top);
        // The table is copied, so finish is const and leaves the writer usable for further
        // archives.
        plist_dict_set_item(archive, "$objects", plist_copy(m_objects));
        char* bytes = nullptr;
        uint32_t length = 0;
        if (binary)
            plist_to_bin(archive, &bytes, &length);
        else
            plist_to_xml(archive, &bytes, &length);
        QByteArray result(bytes, qsizetype(length));
        std::free(bytes);
        plist_free(archive);
        return result;
    }

private:
    Ref add(plist_t node)
    {
        plist_array_append_item(m_objects, node);
        // Nodes are only appended or overwritten in place by fillArray, so every Ref stays valid.
        return Ref{quint64(plist_array_get_size(m_objects) - 1)};
    }

    Ref classRef(const QString& className)
    {
        // Each class name gets one descriptor, however many instances use it.
        if (const auto it = m_classes.constFind(className); it != m_classes.constEnd())
            return it.value();
        plist_t dict = plist_new_dict();
        plist_dict_set_item(dict, "$classname", plist_new_string(className.toUtf8().constData()));
        plist_t classes = plist_new_array();
        plist_array_append_item(classes, plist_new_string(className.toUtf8().constData()));
        // The class chain lists the class itself, then NSObject.
        plist_array_append_item(classes, plist_new_string("NSObject"));
        plist_dict_set_item(dict, "$classes", classes);
        const Ref ref = add(dict);
        m_classes.insert(className, ref);
        return ref;
    }

    plist_t instance(const QString& className)
    {
        plist_t dict = plist_new_dict();
        // The first use of a class appends its descriptor before the instance is added, so the
        // instance's index comes after its class's.
        plist_dict_set_item(dict, "$class", plist_new_uid(classRef(className).index));
        return dict;
    }

    static plist_t references(const QList<Ref>& refs)
    {
        plist_t list = plist_new_array();
        for (const Ref& ref : refs)
            plist_array_append_item(list, plist_new_uid(ref.index));
        return list;
    }

    Ref container(const QString& className, const QList<QPair<const char*, QList<Ref>>>& lists)
    {
        plist_t dict = instance(className);
        for (const auto& [key, refs] : lists)
            plist_dict_set_item(dict, key, references(refs));
        return add(dict);
    }

    static plist_t fieldNode(const Field& field)
    {
        if (const auto* ref = std::get_if<Ref>(&field))
            return plist_new_uid(ref->index);
        if (const auto* flag = std::get_if<bool>(&field))
            return plist_new_bool(*flag);
        if (const auto* number = std::get_if<qint64>(&field))
            return plist_new_uint(quint64(*number));
        if (const auto* real = std::get_if<double>(&field))
            return plist_new_real(*real);
        return plist_new_string(std::get<QString>(field).toUtf8().constData());
    }

    plist_t m_objects;
    // Maps a class name to the index of its descriptor entry.
    QHash<QString, Ref> m_classes;
};

} // namespace TestKit
