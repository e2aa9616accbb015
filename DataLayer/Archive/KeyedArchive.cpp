/*
 * Decodes keyed archives. open reads the property list and keeps its $objects table and $top
 * dictionary in a Graph; decodeRoot turns a top key into an ArchivedValue tree. decodeReference
 * and decodeIndex follow uid references into the table, memoize the objects they decode and track
 * those in progress to catch cycles. They build values from plain nodes, from the built-in
 * collection, string, date and data classes, or from a RecordClass registered with setClass, which
 * reads its fields through a KeyedDecoder that recurses back into decodeReference.
 */
#include "DataLayer/Archive/KeyedArchive.h"

#include "DataLayer/Archive/PropertyList.h"

#include <QHash>
#include <QSet>
#include <cmath>

namespace DataLayer {

namespace {

// Nesting of archived objects deeper than this is refused rather than risk the stack; the old app's records
// are shallow.
constexpr int maximumDepth = 256;

using Node = PropertyListNode;

// Marked noreturn so that callers such as decodeReference may end on a call to it without a
// return.
[[noreturn]] void fail(const QString& why)
{
    throw KeyedArchiveError(QStringLiteral("Unreadable keyed archive: ") + why);
}

// Maps plain property-list nodes to values. Uids, arrays, dictionaries and untyped nodes give
// none, so callers treat them as references, instances or errors.
std::optional<ArchivedValue> scalar(const Node& node)
{
    switch (node.type) {
    case Node::Type::string:
        return ArchivedValue::string(node.text);
    case Node::Type::integer:
        return ArchivedValue::integer(node.integer);
    case Node::Type::real:
        return ArchivedValue::real(node.real);
    case Node::Type::boolean:
        return ArchivedValue::boolean(node.integer != 0);
    case Node::Type::date:
        return ArchivedValue::date(Support::Date{node.real});
    case Node::Type::data:
        return ArchivedValue::data(node.data);
    default:
        return std::nullopt;
    }
}

// Built-in class names live in function-local statics, built on first use.
const QSet<QString>& arrayClasses()
{
    static const QSet<QString> names{QStringLiteral("NSArray"), QStringLiteral("NSMutableArray")};
    return names;
}

const QSet<QString>& setClasses()
{
    static const QSet<QString> names{QStringLiteral("NSSet"), QStringLiteral("NSMutableSet")};
    return names;
}

const QSet<QString>& dictionaryClasses()
{
    static const QSet<QString> names{QStringLiteral("NSDictionary"), QStringLiteral("NSMutableDictionary")};
    return names;
}

const QSet<QString>& stringClasses()
{
    static const QSet<QString> names{QStringLiteral("NSString"), QStringLiteral("NSMutableString")};
    return names;
}

const QSet<QString>& dataClasses()
{
    static const QSet<QString> names{QStringLiteral("NSData"), QStringLiteral("NSMutableData")};
    return names;
}

} // namespace

// objects is a copy of the $objects items, indexed by uid. The maps are mutable because decoding
// runs through const members. They hold state for a single decodeRoot call.
struct KeyedArchive::Graph {
    QList<Node> objects;
    Node top;
    // Per decoding: objects already decoded (an object referenced twice is decoded once) and those
    // being decoded (met again means a cycle).
    mutable QHash<quint64, ArchivedValue> decoded;
    mutable QSet<quint64> decoding;
};

// ArchivedValue

ArchivedValue ArchivedValue::string(QString text)
{
    ArchivedValue value;
    value.m_kind = Kind::string;
    value.m_text = std::move(text);
    return value;
}

ArchivedValue ArchivedValue::integer(qint64 number)
{
    ArchivedValue value;
    value.m_kind = Kind::integer;
    value.m_integer = number;
    return value;
}

ArchivedValue ArchivedValue::real(double number)
{
    ArchivedValue value;
    value.m_kind = Kind::real;
    value.m_real = number;
    return value;
}

ArchivedValue ArchivedValue::boolean(bool flag)
{
    ArchivedValue value;
    value.m_kind = Kind::boolean;
    // A Boolean is stored as 0 or 1 in m_integer, which lets toInteger return it unchanged.
    value.m_integer = flag ? 1 : 0;
    return value;
}

ArchivedValue ArchivedValue::date(Support::Date moment)
{
    ArchivedValue value;
    value.m_kind = Kind::date;
    value.m_real = moment.secondsSinceReferenceDate;
    return value;
}

ArchivedValue ArchivedValue::data(QByteArray bytes)
{
    ArchivedValue value;
    value.m_kind = Kind::data;
    value.m_data = std::move(bytes);
    return value;
}

ArchivedValue ArchivedValue::array(QList<ArchivedValue> elements)
{
    ArchivedValue value;
    value.m_kind = Kind::array;
    // Elements are held through a shared pointer to a const list, so copying the value, as the
    // memo in decodeIndex does, shares the list instead of copying it.
    value.m_elements = std::make_shared<const QList<ArchivedValue>>(std::move(elements));
    return value;
}

ArchivedValue ArchivedValue::set(QList<ArchivedValue> elements)
{
    // A set is an array with its kind switched, so it uses the same storage and toElements accepts
    // both.
    ArchivedValue value = array(std::move(elements));
    value.m_kind = Kind::set;
    return value;
}

ArchivedValue ArchivedValue::dictionary(QList<Entry> entries)
{
    ArchivedValue value;
    value.m_kind = Kind::dictionary;
    value.m_entries = std::make_shared<const QList<Entry>>(std::move(entries));
    return value;
}

ArchivedValue ArchivedValue::record(QString className, std::shared_ptr<const ArchivedRecord> object)
{
    ArchivedValue value;
    value.m_kind = Kind::record;
    // A record keeps its class name in m_text, the member strings use.
    value.m_text = std::move(className);
    value.m_record = std::move(object);
    return value;
}

std::optional<QString> ArchivedValue::toString() const
{
    if (m_kind != Kind::string)
        return std::nullopt;
    return m_text;
}

std::optional<Support::Date> ArchivedValue::toDate() const
{
    if (m_kind != Kind::date)
        return std::nullopt;
    return Support::Date{m_real};
}

std::optional<QByteArray> ArchivedValue::toData() const
{
    if (m_kind != Kind::data)
        return std::nullopt;
    return m_data;
}

std::optional<qint64> ArchivedValue::toInteger() const
{
    switch (m_kind) {
    case Kind::integer:
    case Kind::boolean:
        return m_integer;
    case Kind::real: {
        // Truncates toward zero: 3.9 gives 3 and -3.9 gives -3, while 1e19, infinity and NaN give
        // none.
        const double truncated = std::trunc(m_real);
        // 2^63 itself is out of range; the lower bound -2^63 is exact.
        if (!std::isfinite(truncated) || truncated >= 9223372036854775808.0 || truncated < -9223372036854775808.0)
            return std::nullopt;
        return qint64(truncated);
    }
    default:
        return std::nullopt;
    }
}

std::optional<QList<ArchivedValue>> ArchivedValue::toElements() const
{
    if ((m_kind != Kind::array && m_kind != Kind::set) || !m_elements)
        return std::nullopt;
    return *m_elements;
}

std::optional<QList<ArchivedValue::Entry>> ArchivedValue::toEntries() const
{
    if (m_kind != Kind::dictionary || !m_entries)
        return std::nullopt;
    return *m_entries;
}

// KeyedDecoder

bool KeyedDecoder::containsValue(const QString& key) const
{
    // m_fields is the instance's dictionary node passed as an opaque pointer and cast back here;
    // field gives null for an absent key.
    return static_cast<const Node*>(m_fields)->field(key) != nullptr;
}

std::optional<ArchivedValue> KeyedDecoder::decodeObject(const QString& key) const
{
    const Node* field = static_cast<const Node*>(m_fields)->field(key);
    if (!field)
        return std::nullopt;
    // depth + 1 counts every object reached from a record toward maximumDepth. A failure below
    // throws through to decodeRoot, and the archive's null comes back as none.
    ArchivedValue value = m_archive.decodeReference(field, m_depth + 1);
    if (value.isNull())
        return std::nullopt;
    return value;
}

bool KeyedDecoder::decodeBool(const QString& key) const
{
    const Node* field = static_cast<const Node*>(m_fields)->field(key);
    if (!field)
        return false;
    // The field is read in place and no reference is followed, so a Boolean stored behind a uid
    // gives false.
    switch (field->type) {
    case Node::Type::boolean:
    case Node::Type::integer:
        return field->integer != 0;
    case Node::Type::real:
        return field->real != 0;
    default:
        return false;
    }
}

qint64 KeyedDecoder::decodeInteger(const QString& key) const
{
    const Node* field = static_cast<const Node*>(m_fields)->field(key);
    if (!field)
        return 0;
    // Reals, integers and Booleans pass isNumber; a real out of range gives 0, and a string or a
    // uid gives 0 too.
    if (const auto value = scalar(*field); value && value->isNumber())
        return value->toInteger().value_or(0);
    return 0;
}

// KeyedArchive

KeyedArchive::KeyedArchive(std::unique_ptr<Graph> graph) : m_graph(std::move(graph)) {}
// Defined here, where Graph is complete, because unique_ptr<Graph> needs the full type to
// move-assign or destroy it.
KeyedArchive::KeyedArchive(KeyedArchive&&) noexcept = default;
KeyedArchive& KeyedArchive::operator=(KeyedArchive&&) noexcept = default;
KeyedArchive::~KeyedArchive() = default;

KeyedArchive KeyedArchive::open(const QByteArray& bytes)
{
    Node top;
    try {
        // Property-list errors are rewrapped so callers catch a single error type.
        top = PropertyList::read(bytes);
    } catch (const PropertyListError& error) {
        throw KeyedArchiveError(error.message());
    }

    if (top.type != Node::Type::dict)
        fail(QStringLiteral("the top level is not a dictionary"));
    const Node* objects = top.field(QStringLiteral("$objects"));
    const Node* topKeys = top.field(QStringLiteral("$top"));
    if (!objects || objects->type != Node::Type::array)
        fail(QStringLiteral("no object table"));
    if (!topKeys || topKeys->type != Node::Type::dict)
        fail(QStringLiteral("no top dictionary"));

    auto graph = std::make_unique<Graph>();
    // Only the object table and the top dictionary are kept; the rest of the top-level node is
    // dropped.
    graph->objects = objects->items;
    graph->top = *topKeys;
    return KeyedArchive(std::move(graph));
}

void KeyedArchive::setClass(const QString& className, RecordClass make)
{
    // A second registration under the same name replaces the first. Registered classes are checked
    // before the built-in ones, so they can take over a built-in name.
    m_classes.insert(className, std::move(make));
}

std::optional<ArchivedValue> KeyedArchive::decodeRoot(const QString& key) const
{
    const Node* reference = m_graph->top.field(key);
    if (!reference)
        return std::nullopt;
    // Every call starts with an empty memo, so no value decoded by an earlier call is reused.
    m_graph->decoded.clear();
    m_graph->decoding.clear();
    try {
        ArchivedValue value = decodeReference(reference, 0);
        // After success the in-progress set is already empty, since each decodeIndex removes its
        // own index.
        m_graph->decoded.clear();
        if (value.isNull())
            return std::nullopt;
        return value;
    } catch (const KeyedArchiveError&) {
        m_graph->decoded.clear();
        m_graph->decoding.clear();
        return std::nullopt;
    }
}

ArchivedValue KeyedArchive::decodeReference(const void* field, int depth) const
{
    const Node& node = *static_cast<const Node*>(field);
    // A uid is followed into the table; arrays and dictionaries written inline in a field fail.
    if (node.type == Node::Type::uid)
        return decodeIndex(node.uid, depth);
    // Scalars may stand in a record's fields themselves instead of behind a reference.
    if (auto value = scalar(node))
        return *value;
    fail(QStringLiteral("a field holds neither a reference nor a plain value"));
}

ArchivedValue KeyedArchive::decodeIndex(quint64 index, int depth) const
{
    // Depth grows by one per reference followed, so a chain longer than 256 fails before any table
    // access.
    if (depth > maximumDepth)
        fail(QStringLiteral("nested too deeply"));
    if (index >= quint64(m_graph->objects.size()))
        fail(QStringLiteral("a reference points outside the object table"));
    // An object referenced twice gives back the value decoded first, sharing its lists and record.
    if (const auto it = m_graph->decoded.constFind(index); it != m_graph->decoded.constEnd())
        return it.value();
    // An index still in progress is being decoded further up this path, so meeting it again is a
    // cycle.
    if (m_graph->decoding.contains(index))
        fail(QStringLiteral("the object graph has a cycle"));

    const Node& node = m_graph->objects.at(qsizetype(index));
    // Only object 0 holding "$null" is the archive's null, and it is not memoized; "$null" at any
    // other index decodes as a plain string.
    if (index == 0 && node.type == Node::Type::string && node.text == QLatin1String("$null"))
        return ArchivedValue::null();
    // Plain values cannot refer onward, so they are memoized without being marked in progress.
    if (auto value = scalar(node)) {
        m_graph->decoded.insert(index, *value);
        return *value;
    }
    if (node.type != Node::Type::dict)
        fail(QStringLiteral("an object is neither a plain value nor a class instance"));

    // The class is found through $class, a uid whose object is a dictionary with a $classname
    // text. That class object is read straight from the table, not decoded.
    const Node* classReference = node.field(QStringLiteral("$class"));
    if (!classReference || classReference->type != Node::Type::uid
        || classReference->uid >= quint64(m_graph->objects.size()))
        fail(QStringLiteral("an instance has no class"));
    const Node& classNode = m_graph->objects.at(qsizetype(classReference->uid));
    const Node* classNameNode = classNode.type == Node::Type::dict ? classNode.field(QStringLiteral("$classname")) : nullptr;
    if (!classNameNode || classNameNode->type != Node::Type::string)
        fail(QStringLiteral("an instance's class has no name"));
    const QString className = classNameNode->text;

    // Marked before any member is decoded, so a reference back to this object is caught as a
    // cycle.
    m_graph->decoding.insert(index);
    // Every item of the named list must be a uid. Each one is decoded at depth + 1, and a missing
    // or non-array list fails with the class name.
    const auto references = [&](const QString& key) -> QList<ArchivedValue> {
        const Node* list = node.field(key);
        if (!list || list->type != Node::Type::array)
            fail(className + QStringLiteral(" has no ") + key);
        QList<ArchivedValue> values;
        values.reserve(list->items.size());
        for (const Node& item : list->items) {
            if (item.type != Node::Type::uid)
                fail(className + QStringLiteral(" holds a value that is not a reference"));
            values.append(decodeIndex(item.uid, depth + 1));
        }
        return values;
    };

    ArchivedValue value;
    if (const auto make = m_classes.constFind(className); make != m_classes.constEnd()) {
        // The decoder gets this object's depth, and its decodeObject adds one per field. A null
        // result fails the whole decoding.
        auto object = make.value()(KeyedDecoder(*this, &node, depth));
        if (!object)
            fail(className + QStringLiteral(" could not be decoded"));
        value = ArchivedValue::record(className, std::move(object));
    } else if (arrayClasses().contains(className)) {
        value = ArchivedValue::array(references(QStringLiteral("NS.objects")));
    } else if (setClasses().contains(className)) {
        value = ArchivedValue::set(references(QStringLiteral("NS.objects")));
    } else if (dictionaryClasses().contains(className)) {
        // Keys and objects are decoded separately and paired by position, so 3 keys with 2 objects
        // fail. Entries stay a list, which keeps duplicate and non-string keys.
        const QList<ArchivedValue> keys = references(QStringLiteral("NS.keys"));
        const QList<ArchivedValue> objects = references(QStringLiteral("NS.objects"));
        if (keys.size() != objects.size())
            fail(QStringLiteral("a dictionary has unequal keys and objects"));
        QList<ArchivedValue::Entry> entries;
        entries.reserve(keys.size());
        for (qsizetype i = 0; i < keys.size(); ++i)
            entries.append(ArchivedEntry{keys.at(i), objects.at(i)});
        value = ArchivedValue::dictionary(std::move(entries));
    } else if (stringClasses().contains(className)) {
        const Node* text = node.field(QStringLiteral("NS.string"));
        if (!text || text->type != Node::Type::string)
            fail(QStringLiteral("a string instance has no text"));
        value = ArchivedValue::string(text->text);
    } else if (className == QLatin1String("NSDate")) {
        const Node* time = node.field(QStringLiteral("NS.time"));
        const auto seconds = time ? scalar(*time) : std::nullopt;
        if (!seconds || (seconds->kind() != ArchivedValue::Kind::real && seconds->kind() != ArchivedValue::Kind::integer))
            fail(QStringLiteral("a date instance has no time"));
        // NS.time may be a real or an integer; an integer is converted to double seconds.
        value = ArchivedValue::date(Support::Date{time->type == Node::Type::real ? time->real : double(time->integer)});
    } else if (dataClasses().contains(className)) {
        const Node* bytes = node.field(QStringLiteral("NS.data"));
        if (!bytes || bytes->type != Node::Type::data)
            fail(QStringLiteral("a data instance has no bytes"));
        value = ArchivedValue::data(bytes->data);
    } else {
        // Any class not registered and not built in fails the whole decoding.
        fail(QStringLiteral("class ") + className + QStringLiteral(" is not accepted"));
    }
    // Removed from the in-progress set only on success, then memoized for later references in the
    // same decodeRoot.
    m_graph->decoding.remove(index);
    m_graph->decoded.insert(index, value);
    return value;
}

} // namespace DataLayer
