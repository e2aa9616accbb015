/*
 * Reads XML property lists through libplist and converts its tree into PropertyListNode values.
 * read() first checks the size, then scans with QXmlStreamReader to refuse ill-formed or too-deep
 * XML before libplist parses it. It then converts the tree recursively, charging every value and
 * every string or data length to the shared budget. A unique_ptr owns the libplist tree, so the
 * tree is freed whether conversion returns or throws.
 */
#include "DataLayer/Archive/XmlPropertyList.h"

#include <plist/plist.h>

#include <QXmlStreamReader>
#include <cstdlib>
#include <limits>
#include <memory>

namespace DataLayer::XmlPropertyList {

namespace {

using Node = PropertyListNode;

// libplist builds and frees XML lists recursively: deep nesting must be refused before it sees the bytes.
// Also refuses what is no well-formed XML.
void checkXmlNesting(const QByteArray& bytes, int maximumDepth)
{
    QXmlStreamReader reader(bytes);
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            // The <plist> element holds the top value.
            if (++depth > maximumDepth + 2)
                PropertyList::fail(QStringLiteral("nested too deeply"));
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    // atEnd turns true on the first error as well, so the error is checked once, after the loop.
    if (reader.hasError())
        PropertyList::fail(QStringLiteral("not a property list"));
}

Node convertXmlNode(plist_t item, int depth, PropertyListBudget& budget)
{
    // The value is charged before its type is looked at, so nodes of types mapped to other count
    // too. The depth check also runs before any child is visited.
    budget.value(depth);
    Node node;
    switch (plist_get_node_type(item)) {
    case PLIST_STRING: {
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(item, &length);
        // The length is charged before the copy, so an oversized string throws without being
        // converted.
        budget.bytes(qint64(length));
        node.type = Node::Type::string;
        node.text = QString::fromUtf8(text, qsizetype(length));
        break;
    }
    case PLIST_UINT: {
        uint64_t value = 0;
        plist_get_uint_val(item, &value);
        node.type = Node::Type::integer;
        node.integer = qint64(value); // the format keeps integers as signed 64-bit
        break;
    }
    case PLIST_REAL:
        node.type = Node::Type::real;
        plist_get_real_val(item, &node.real);
        break;
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(item, &value);
        node.type = Node::Type::boolean;
        node.integer = value ? 1 : 0;
        break;
    }
    case PLIST_DATE: {
        int32_t seconds = 0;
        int32_t microseconds = 0;
        plist_get_date_val(item, &seconds, &microseconds);
        node.type = Node::Type::date;
        // For example, 10 seconds and 500000 microseconds give 10.5.
        node.real = double(seconds) + double(microseconds) / 1e6; // since 2001, as libplist keeps it
        break;
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char* bytes = plist_get_data_ptr(item, &length);
        budget.bytes(qint64(length));
        node.type = Node::Type::data;
        node.data = QByteArray(bytes, qsizetype(length));
        break;
    }
    case PLIST_UID: {
        uint64_t uid = 0;
        plist_get_uid_val(item, &uid);
        node.type = Node::Type::uid;
        node.uid = uid;
        break;
    }
    case PLIST_ARRAY: {
        node.type = Node::Type::array;
        const uint32_t count = plist_array_get_size(item);
        for (uint32_t i = 0; i < count; ++i)
            node.items.append(convertXmlNode(plist_array_get_item(item, i), depth + 1, budget));
        break;
    }
    case PLIST_DICT: {
        node.type = Node::Type::dict;
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(item, &iterator);
        for (;;) {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(item, iterator, &key, &value);
            // The iterator ends by yielding a null value; the key from that last call is freed as
            // well.
            if (!value) {
                std::free(key);
                break;
            }
            const QString name = QString::fromUtf8(key);
            std::free(key);
            node.fields.insert(name, convertXmlNode(value, depth + 1, budget));
        }
        // Each key and the iterator are released with std::free once they have been used.
        std::free(iterator);
        // XML lists write a reference as a dictionary holding only "CF$UID".
        if (node.fields.size() == 1) {
            const Node* uid = node.field(QStringLiteral("CF$UID"));
            if (uid && uid->type == Node::Type::integer && uid->integer >= 0) {
                const quint64 index = quint64(uid->integer);
                node = Node{};
                node.type = Node::Type::uid;
                node.uid = index;
            }
        }
        break;
    }
    default:
        break;
    }
    return node;
}

} // namespace

PropertyListNode read(const QByteArray& bytes, PropertyListBudget& budget)
{
    // plist_from_xml takes a 32-bit length, so longer input is refused here, as is empty input.
    if (bytes.isEmpty() || quint64(bytes.size()) > std::numeric_limits<uint32_t>::max())
        PropertyList::fail(QStringLiteral("not a property list"));
    checkXmlNesting(bytes, budget.limits().maximumDepth);
    plist_t root = nullptr;
    plist_from_xml(bytes.constData(), uint32_t(bytes.size()), &root);
    // libplist leaves root null when it cannot parse the bytes.
    if (!root)
        PropertyList::fail(QStringLiteral("not a property list"));
    // The owner is created before conversion, so a budget throw still frees the tree.
    const std::unique_ptr<void, void (*)(plist_t)> owner(root, plist_free);
    return convertXmlNode(root, 0, budget);
}

} // namespace DataLayer::XmlPropertyList
