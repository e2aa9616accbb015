/*
 * Tests the caption styling value types: font lookup by name in a fixed catalogue, hex colour
 * parsing and the swatch palette, the stored JSON form of TextStyle, and the raw strings of
 * CaptionAlignment. Most tests are tables of input and expected result. The JSON checks use
 * roundTrip and readFailure, where readFailure returns a non-empty message exactly when fromJson
 * throws a JsonError.
 */
#include "Domain/Memes/TextStyle.h"
#include "tests/Domain/Memes/JsonTesting.h"

using namespace Domain;
using namespace DomainTesting;

// Expected matching: case is ignored, as are separators and extra words or suffixes such as 'MT',
// 'Bold', 'Neue', 'Black' or '-7'. A partial name like 'Comic' still finds 'Comic Sans'. Absent,
// empty, numeric or unmatched names such as 'Times New Roman' fall back to Impact.
TEST(MemeFont, NamedFindsTheBestCatalogueFont)
{
    const struct {
        std::optional<QString> name;
        // Compared with displayName rather than the PostScript name, so 'Arial' here covers the
        // stored form 'ArialMT'.
        const char* expected; // display name
    } cases[] = {
        {std::nullopt, "Impact"},
        {QString(""), "Impact"},
        {QString("123"), "Impact"},
        {QString("ARIAL"), "Arial"},
        {QString("arial"), "Arial"},
        {QString("Arial"), "Arial"},
        {QString("ArialMT"), "Arial"},
        {QString("Arial Black"), "Arial"},
        {QString("Helvetica-Bold"), "Helvetica"},
        {QString("helvetica bold"), "Helvetica"},
        {QString("Helvetica Neue"), "Helvetica"},
        {QString("Digital-7"), "Digital"},
        {QString("Comic"), "Comic Sans"},
        {QString("Times New Roman"), "Impact"},
        {QString("Avenir Next"), "Avenir"},
        {QString("Menlo Regular"), "Menlo"},
        {QString("permanent-marker"), "Permanent Marker"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MemeFont::named(c.name).displayName, QString(c.expected)) << c.name.value_or("(absent)").toStdString();
}

// Pins the catalogue at 16 fonts with DS-Digital last. fromJson ignores unknown keys such as
// 'weight' but fails when displayName is missing.
TEST(MemeFont, CatalogueOrderAndStoredFormWithExtraKeys)
{
    ASSERT_EQ(MemeFont::catalog().size(), 16);
    EXPECT_EQ(MemeFont::impact(), (MemeFont{"Impact", "Impact"}));
    EXPECT_EQ(MemeFont::arial(), (MemeFont{"ArialMT", "Arial"}));
    EXPECT_EQ(MemeFont::catalog().last(), (MemeFont{"DS-Digital", "Digital"}));
    EXPECT_EQ(MemeFont::fromJson(json(R"({"postScriptName":"ArialMT","displayName":"Arial","weight":7})")),
              MemeFont::arial());
    EXPECT_FALSE(readFailure<MemeFont>(R"({"postScriptName":"ArialMT"})").isEmpty());
}

// Only exactly six hex digits parse, after surrounding whitespace is trimmed and at most one
// leading '#' is removed. Lowercase digits are accepted. Each pair is scaled by 255, so 0x88 = 136
// gives 136/255. Three, seven or eight digits, a doubled '#', a space after '#' or non-hex letters
// give nullopt.
TEST(RGBAColor, ReadsSixDigitHexOnly)
{
    const struct {
        const char* text;
        std::optional<RGBAColor> expected;
    } cases[] = {
        {"#FF0000", RGBAColor{1, 0, 0, 1}},
        {"  ff8800\n", RGBAColor{1, 136 / 255.0, 0, 1}},
        {"00FF00", RGBAColor{0, 1, 0, 1}},
        {"#FFF", std::nullopt},
        {"#FF00000", std::nullopt},
        {"##FF0000", std::nullopt},
        {"# FF0000", std::nullopt},
        {"GG0000", std::nullopt},
        {"", std::nullopt},
        {"#FF000080", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RGBAColor::fromHex(QString::fromUtf8(c.text)), c.expected) << c.text;
}

// The palette has 36 opaque entries, starting with white and then black. Its channel values are
// stored as three-place fractions such as 0.129.
TEST(RGBAColor, SwatchesArePaletteFractions)
{
    const auto& swatches = RGBAColor::swatches();
    ASSERT_EQ(swatches.size(), 36);
    EXPECT_EQ(swatches[0], RGBAColor::white());
    EXPECT_EQ(swatches[1], RGBAColor::black());
    EXPECT_EQ(swatches[2], (RGBAColor{0.129, 0.129, 0.129, 1}));
    EXPECT_EQ(swatches[35], (RGBAColor{1, 0.541, 0.502, 1}));
    for (const RGBAColor& color : swatches)
        EXPECT_EQ(color.alpha, 1);
}

// Round-trips both presets and a custom style whose size and colour channels lie outside 0...1,
// which shows that storage neither clamps nor alters them.
TEST(TextStyle, StoredForm)
{
    for (const TextStyle& style : {TextStyle::classic(), TextStyle::band(),
                                   TextStyle{MemeFont::named(QString("Futura")), 0.9, {0.2, 0.3, 0.4, 0.5},
                                             RGBAColor{2, -1, 0, 1}, CaptionAlignment::trailing, false}})
        EXPECT_EQ(roundTrip(style), style);

    // band's stored form omits the 'outline' key, while classic's includes it.
    EXPECT_FALSE(TextStyle::band().toJson().contains("outline"));
    EXPECT_TRUE(TextStyle::classic().toJson().contains("outline"));

    const char* valid =
        R"({"font":{"postScriptName":"Impact","displayName":"Impact"},"size":0.5,"fill":{"red":1,"green":1,"blue":1,"alpha":1},"outline":null,"alignment":"center","allCaps":true})";
    const TextStyle read = TextStyle::fromJson(json(valid));
    // An explicit null outline reads back as no outline.
    EXPECT_EQ(read.outline, std::nullopt);
    EXPECT_EQ(read.size, 0.5); // not clamped on reading

    // Each of these is rejected: alignment is case-sensitive ('Center'), it must be a known value
    // ('justified'), allCaps is required, and a colour needs its alpha.
    for (const char* bad : {
             R"({"font":{"postScriptName":"Impact","displayName":"Impact"},"size":0.1,"fill":{"red":1,"green":1,"blue":1,"alpha":1},"alignment":"Center","allCaps":true})",
             R"({"font":{"postScriptName":"Impact","displayName":"Impact"},"size":0.1,"fill":{"red":1,"green":1,"blue":1,"alpha":1},"alignment":"justified","allCaps":true})",
             R"({"font":{"postScriptName":"Impact","displayName":"Impact"},"size":0.1,"fill":{"red":1,"green":1,"blue":1,"alpha":1},"alignment":"center"})",
             R"({"font":{"postScriptName":"Impact","displayName":"Impact"},"size":0.1,"fill":{"red":1,"green":1,"blue":1},"alignment":"center","allCaps":true})",
         })
        EXPECT_FALSE(readFailure<TextStyle>(bad).isEmpty()) << bad;
}

// Every alignment survives conversion to its raw value and back, and parsing that value is
// case-sensitive.
TEST(CaptionAlignment, RawValues)
{
    for (CaptionAlignment alignment : allCaptionAlignments)
        EXPECT_EQ(captionAlignmentFromRawValue(rawValue(alignment)), alignment);
    EXPECT_EQ(rawValue(CaptionAlignment::leading), QString("leading"));
    EXPECT_EQ(captionAlignmentFromRawValue(u"Leading"), std::nullopt);
}
