/*
 * Checks the keyed-archive reader on archives built inside the tests: plain values and containers,
 * a registered record class, damaged object graphs, inputs that are not archives, hostile binary
 * lists, and truncated or corrupted bytes. KeyedArchive::open parses and checks the bytes and
 * throws KeyedArchiveError for what it refuses. setClass then registers a factory per class name,
 * and decodeRoot walks the graph, yielding no value when the graph cannot be decoded.
 * KeyedArchiveWriter builds well-formed archives through libplist, while RawBinaryPlist builds the
 * hostile binary lists object by object.
 */
#include "DataLayer/Archive/KeyedArchive.h"
#include "DataLayer/Archive/KeyedArchiveWriter.h"
#include "DataLayer/Archive/RawBinaryPlist.h"

#include <gtest/gtest.h>

using DataLayer::ArchivedRecord;
using DataLayer::ArchivedValue;
using DataLayer::KeyedArchive;
using DataLayer::KeyedArchiveError;
using DataLayer::KeyedDecoder;
using TestKit::KeyedArchiveWriter;
using TestKit::RawBinaryPlist;
using Ref = KeyedArchiveWriter::Ref;

namespace {

// Record filled by the Pet factory; hasColour only records whether the _colour key exists.
struct Pet : ArchivedRecord {
    std::optional<QString> name;
    bool friendly = false;
    qint64 age = 0;
    std::optional<ArchivedValue> toy;
    bool hasColour = false;
};

// Factory registered for class Pet; it reads only these five keys, so other fields are never
// decoded.
std::shared_ptr<const ArchivedRecord> makePet(const KeyedDecoder& decoder)
{
    auto pet = std::make_shared<Pet>();
    // decodeObject is empty for a missing or null field, and toString is empty for a value that is
    // not text, so name stays unset in either case.
    if (auto name = decoder.decodeObject(QStringLiteral("_name")))
        pet->name = name->toString();
    pet->friendly = decoder.decodeBool(QStringLiteral("_friendly"));
    pet->age = decoder.decodeInteger(QStringLiteral("_age"));
    pet->toy = decoder.decodeObject(QStringLiteral("_toy"));
    // containsValue is true even when the key points at the null entry, as the full Pet below
    // shows.
    pet->hasColour = decoder.containsValue(QStringLiteral("_colour"));
    return pet;
}

// Opens the bytes, registers Pet and decodes the root; open may throw, while decodeRoot yields
// nothing for a damaged graph.
std::optional<ArchivedValue> decode(const QByteArray& bytes)
{
    KeyedArchive archive = KeyedArchive::open(bytes);
    archive.setClass(QStringLiteral("Pet"), makePet);
    return archive.decodeRoot();
}

TEST(KeyedArchiveTest, DecodesPlainValuesAndContainers)
{
    // Every check runs on both the binary and the XML form of the same archive.
    for (const bool binary : {true, false}) {
        KeyedArchiveWriter writer;
        // shared is referenced twice by the set and once by the dictionary.
        const Ref shared = writer.string(QStringLiteral("shared"));
        const Ref key = writer.string(QStringLiteral("k"));
        const Ref root = writer.array({
            writer.string(QStringLiteral("héllo")),
            writer.integer(-42),
            writer.real(2.5),
            writer.boolean(true),
            writer.data(QByteArray("\x00\x01", 2)),
            writer.date(100.5),
            writer.set({shared, shared}),
            writer.dictionary({key}, {shared}),
            writer.object(QStringLiteral("NSMutableString"), {{QStringLiteral("NS.string"), QStringLiteral("mutable")}}),
            KeyedArchiveWriter::null(),
        }, QStringLiteral("NSMutableArray"));

        const auto value = decode(writer.finish(root, binary));
        ASSERT_TRUE(value) << (binary ? "binary" : "xml");
        const auto elements = value->toElements();
        ASSERT_TRUE(elements);
        ASSERT_EQ(elements->size(), 10);
        EXPECT_EQ(elements->at(0).toString(), QStringLiteral("héllo"));
        EXPECT_EQ(elements->at(1).toInteger(), -42);
        // A real keeps its kind, and toInteger truncates 2.5 to 2.
        EXPECT_EQ(elements->at(2).kind(), ArchivedValue::Kind::real);
        EXPECT_EQ(elements->at(2).toInteger(), 2);
        EXPECT_EQ(elements->at(3).kind(), ArchivedValue::Kind::boolean);
        EXPECT_EQ(elements->at(4).toData(), QByteArray("\x00\x01", 2));
        EXPECT_EQ(elements->at(5).toDate(), Support::Date{100.5});
        EXPECT_EQ(elements->at(6).kind(), ArchivedValue::Kind::set);
        // The second set element resolves to the same shared text as the first.
        EXPECT_EQ(elements->at(6).toElements()->at(1).toString(), QStringLiteral("shared"));
        const auto entries = elements->at(7).toEntries();
        ASSERT_TRUE(entries);
        ASSERT_EQ(entries->size(), 1);
        EXPECT_EQ(entries->at(0).key.toString(), QStringLiteral("k"));
        EXPECT_EQ(entries->at(0).value.toString(), QStringLiteral("shared"));
        // The mutable string reads as its NS.string text.
        EXPECT_EQ(elements->at(8).toString(), QStringLiteral("mutable"));
        // The null entry inside an array is a null element, although as the root it makes the
        // whole decode fail.
        EXPECT_TRUE(elements->at(9).isNull());
    }
}

TEST(KeyedArchiveTest, RegisteredClassReadsItsFields)
{
    KeyedArchiveWriter writer;
    const Ref toy = writer.array({writer.string(QStringLiteral("ball"))});
    const Ref full = writer.object(QStringLiteral("Pet"), {
        {QStringLiteral("_name"), writer.string(QStringLiteral("Rex"))},
        {QStringLiteral("_friendly"), true},
        {QStringLiteral("_age"), qint64(7)},
        {QStringLiteral("_toy"), toy},
        {QStringLiteral("_colour"), KeyedArchiveWriter::null()},
    });
    // Every field here has the wrong kind or is null, and each falls back to its default except
    // age.
    const Ref sparse = writer.object(QStringLiteral("Pet"), {
        {QStringLiteral("_name"), writer.integer(3)},      // not a text
        {QStringLiteral("_friendly"), QStringLiteral("yes")}, // not a Boolean
        {QStringLiteral("_age"), 9.9},                      // a real reads truncated
        {QStringLiteral("_toy"), KeyedArchiveWriter::null()},
    });
    const auto value = decode(writer.finish(writer.array({full, sparse})));
    ASSERT_TRUE(value);
    const auto pets = *value->toElements();

    const auto rex = pets.at(0).record<Pet>();
    ASSERT_TRUE(rex);
    EXPECT_EQ(pets.at(0).className(), QStringLiteral("Pet"));
    EXPECT_EQ(rex->name, QStringLiteral("Rex"));
    EXPECT_TRUE(rex->friendly);
    EXPECT_EQ(rex->age, 7);
    ASSERT_TRUE(rex->toy);
    EXPECT_EQ(rex->toy->toElements()->at(0).toString(), QStringLiteral("ball"));
    EXPECT_TRUE(rex->hasColour);

    const auto other = pets.at(1).record<Pet>();
    ASSERT_TRUE(other);
    EXPECT_EQ(other->name, std::nullopt);
    EXPECT_FALSE(other->friendly);
    // 9.9 truncates to 9.
    EXPECT_EQ(other->age, 9);
    EXPECT_FALSE(other->toy);
    // _colour was never written here, unlike the null _colour of the full Pet.
    EXPECT_FALSE(other->hasColour);
}

TEST(KeyedArchiveTest, DamagedGraphsDecodeToNothing)
{
    struct Case {
        const char* name;
        std::function<QByteArray(KeyedArchiveWriter&)> build;
    };
    // Each case must decode to no value without throwing; a throw would fail the test.
    const QList<Case> cases{
        {"unregistered class", [](KeyedArchiveWriter& w) {
             return w.finish(w.array({w.object(QStringLiteral("NSURL"), {{QStringLiteral("NS.relative"), w.string(QStringLiteral("x"))}})}));
         }},
        {"reference out of bounds", [](KeyedArchiveWriter& w) { return w.finish(w.array({Ref{999}})); }},
        {"root out of bounds", [](KeyedArchiveWriter& w) { return w.finish(Ref{999}); }},
        {"cycle", [](KeyedArchiveWriter& w) {
             // reserve followed by fillArray lets an array hold itself.
             const Ref slot = w.reserve();
             w.fillArray(slot, {w.string(QStringLiteral("a")), slot});
             return w.finish(slot);
         }},
        {"cycle through a record", [](KeyedArchiveWriter& w) {
             const Ref slot = w.reserve();
             const Ref pet = w.object(QStringLiteral("Pet"), {{QStringLiteral("_toy"), slot}});
             w.fillArray(slot, {pet});
             return w.finish(slot);
         }},
        {"unknown class inside a record field it reads", [](KeyedArchiveWriter& w) {
             // UIImage is not registered and makePet reads _toy, so the whole record fails.
             return w.finish(w.object(QStringLiteral("Pet"), {{QStringLiteral("_toy"), w.object(QStringLiteral("UIImage"), {})}}));
         }},
        {"dictionary with unequal lists", [](KeyedArchiveWriter& w) {
             // Two keys against one value.
             return w.finish(w.dictionary({w.string(QStringLiteral("a")), w.string(QStringLiteral("b"))}, {w.integer(1)}));
         }},
        {"root under another key", [](KeyedArchiveWriter& w) {
             // The root is stored under $0, so there is no root key to find.
             return w.finish(w.string(QStringLiteral("x")), true, QStringLiteral("$0"));
         }},
        {"null root", [](KeyedArchiveWriter&) {
             // Entry 0 as the root decodes to nothing; the writer passed in is not used.
             KeyedArchiveWriter empty;
             return empty.finish(KeyedArchiveWriter::null());
         }},
    };
    for (const Case& c : cases) {
        KeyedArchiveWriter writer;
        const QByteArray bytes = c.build(writer);
        EXPECT_FALSE(decode(bytes)) << c.name;
    }
}

// Fields that makePet never asks for are not decoded, so an unknown class and a reference past the
// table there do no harm.
TEST(KeyedArchiveTest, FieldsThatAreNotReadDoNotMatter)
{
    KeyedArchiveWriter writer;
    const Ref pet = writer.object(QStringLiteral("Pet"), {
        {QStringLiteral("_name"), writer.string(QStringLiteral("Rex"))},
        {QStringLiteral("_picture"), writer.object(QStringLiteral("UIImage"), {})},
        {QStringLiteral("_elsewhere"), Ref{999}},
    });
    const auto value = decode(writer.finish(pet));
    ASSERT_TRUE(value);
    EXPECT_EQ(value->record<Pet>()->name, QStringLiteral("Rex"));
}

TEST(KeyedArchiveTest, DeepNestingIsRefusedWithoutCrashing)
{
    KeyedArchiveWriter writer;
    Ref inner = writer.string(QStringLiteral("bottom"));
    // 2000 levels deep; the reader refuses this rather than recursing until the stack runs out.
    for (int i = 0; i < 2000; ++i)
        inner = writer.array({inner});
    EXPECT_FALSE(decode(writer.finish(inner)));
}

TEST(KeyedArchiveTest, OpenRefusesWhatIsNoKeyedArchive)
{
    // A real binary property list, but a dictionary without $top and $objects.
    plist_t notArchive = plist_new_dict();
    plist_dict_set_item(notArchive, "name", plist_new_string("x"));
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(notArchive, &bytes, &length);
    const QByteArray plainList(bytes, qsizetype(length));
    std::free(bytes);
    plist_free(notArchive);

    // Empty bytes, bytes that are not a property list, JSON text using the archive keys, and the
    // plain list.
    const QList<QByteArray> inputs{
        QByteArray(),
        QByteArray("\x13\x37\x00\xff garbage", 12),
        QByteArray(R"({"$objects": [], "$top": {}})"),
        plainList,
    };
    for (const QByteArray& input : inputs)
        EXPECT_THROW(KeyedArchive::open(input), KeyedArchiveError) << input.toHex().toStdString();
}

// A keyed archive around the object table `objects`, its root the object 1.
QByteArray rawArchive(RawBinaryPlist& list, quint64 objects)
{
    // Top dictionary mapping root to UID 1, the first object after $null.
    const quint64 top = list.dictionary({list.ascii("root")}, {list.uid(1)});
    return list.finish(list.dictionary({list.ascii("$top"), list.ascii("$objects")}, {top, objects}));
}

TEST(KeyedArchiveTest, HostileBinaryListsAreRefused)
{
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // Unlike the damaged graphs above, these must be refused by open itself with
    // KeyedArchiveError.
    QList<Case> cases;
    {
        // A key holding U+0000, written in UTF-16 and in ASCII.
        for (const bool wide : {true, false}) {
            RawBinaryPlist list;
            const QString key = QStringLiteral("ro") + QChar(0) + QStringLiteral("ot");
            // The key differs from root only by the U+0000 in its middle.
            const quint64 top = list.dictionary({wide ? list.utf16(key) : list.ascii(key.toLatin1())}, {list.uid(1)});
            const quint64 objects = list.array({list.ascii("$null")});
            cases.append({wide ? "UTF-16 key holding U+0000" : "ASCII key holding U+0000",
                          list.finish(list.dictionary({list.ascii("$top"), list.ascii("$objects")}, {top, objects}))});
        }
    }
    {
        // Each level refers to the one below 14 times: 14^20 values once expanded.
        RawBinaryPlist list;
        quint64 level = list.ascii("shared text!!");
        for (int i = 0; i < 20; ++i)
            level = list.array(QList<quint64>(14, level));
        cases.append({"one array shared many times over", rawArchive(list, list.array({list.ascii("$null"), level}))});
    }
    {
        // Five levels of 14: over half a million values once expanded, far more than any real archive holds.
        RawBinaryPlist list;
        quint64 level = list.ascii("x");
        // Worked count: 14^5 = 537,824 leaves plus 1+14+196+2,744+38,416 = 41,371 arrays, 579,195
        // values in all.
        for (int i = 0; i < 5; ++i)
            level = list.array(QList<quint64>(14, level));
        cases.append({"a list expanding to 580,000 values", rawArchive(list, list.array({list.ascii("$null"), level}))});
    }
    {
        // 100 KB of text referred to 1,000 times.
        RawBinaryPlist list(2);
        // Expanded, this is 100,000 × 1,000 = 100 million bytes of text.
        const quint64 text = list.ascii(QByteArray(100'000, 'a'));
        cases.append({"one long text shared many times over", rawArchive(list, list.array(QList<quint64>(1000, text)))});
    }
    {
        RawBinaryPlist list(4);
        quint64 inner = list.array({});
        // Each array holds the one before, 90,000 levels deep.
        for (int i = 0; i < 90'000; ++i)
            inner = list.array({inner});
        cases.append({"90,000 nested arrays", rawArchive(list, list.array({list.ascii("$null"), inner}))});
    }
    {
        RawBinaryPlist list;
        const quint64 slot = list.reserve();
        // The slot's only element is the slot itself.
        list.fill(slot, {slot});
        cases.append({"an array holding itself", rawArchive(list, list.array({list.ascii("$null"), slot}))});
    }
    {
        RawBinaryPlist list;
        // Index 200 names no object in this small list.
        const quint64 objects = list.array({list.ascii("$null"), 200});
        cases.append({"a reference past the object table", rawArchive(list, objects)});
    }
    {
        // The XML reader must refuse deep nesting too, with no binary references involved.
        QByteArray xml = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>$objects</key>";
        for (int i = 0; i < 200'000; ++i)
            xml += "<array>";
        for (int i = 0; i < 200'000; ++i)
            xml += "</array>";
        xml += "<key>$top</key><dict/></dict></plist>";
        cases.append({"200,000 nested arrays in XML", xml});
    }
    for (const Case& c : cases)
        EXPECT_THROW(KeyedArchive::open(c.bytes), KeyedArchiveError) << c.name << ", " << c.bytes.size() << " bytes";
}

TEST(KeyedArchiveTest, CutOrDamagedArchivesAreReadOrRefusedWithoutCrashing)
{
    KeyedArchiveWriter writer;
    const Ref pet = writer.object(QStringLiteral("Pet"), {
        {QStringLiteral("_name"), writer.string(QStringLiteral("Rëx"))},
        {QStringLiteral("_age"), qint64(-7)},
        {QStringLiteral("_toy"), writer.array({writer.real(1.5), writer.data(QByteArray(20, 'd')), writer.date(3)})},
    });
    const QByteArray archive = writer.finish(writer.array({pet, pet}));
    // The intact archive must decode before any damaged copy is tried.
    ASSERT_TRUE(decode(archive));

    // Tries every prefix, from empty to one byte short; each may decode or throw
    // KeyedArchiveError, but any other exception or a crash fails the test.
    for (qsizetype length = 0; length < archive.size(); ++length) {
        try {
            decode(archive.first(length));
        } catch (const KeyedArchiveError&) {
        }
    }
    for (qsizetype at = 0; at < archive.size(); ++at) {
        // Each byte in turn is replaced by four values, giving 4 × size decodes in all.
        for (const char replacement : {'\x00', '\x0f', '\x7f', '\xff'}) {
            QByteArray damaged = archive;
            damaged[at] = replacement;
            try {
                decode(damaged);
            } catch (const KeyedArchiveError&) {
            }
        }
    }
}

} // namespace
