/*
 * Checks a registry that loads bundled font files into Qt's font database, either all at once or
 * one face on first request, and maps requested PostScript names to bundled faces, with a fixed
 * fallback for names it does not know. Each resolution check compares the name the registry says
 * it substitutes with the face Qt really picks, read from that face's own name table. Registration
 * is process-wide, so the last test depends on nothing having been registered before it starts.
 */
#include "Rendering/Fonts/FontRegistry.h"

#include "Rendering/QtPrinters.h"

#include "Domain/Memes/MemeFont.h"
#include "Domain/Memes/WatermarkStamp.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QRawFont>
#include <gtest/gtest.h>

using namespace Rendering;

namespace {

// The PostScript name of the face Qt actually picks for a font.
QString resolvedPostScriptName(const QFont& font)
{
    // fromFont gives the face Qt matched after its own fallback, not the face the QFont asked for.
    const QRawFont raw = QRawFont::fromFont(font);
    const QByteArray table = raw.fontTable("name");
    // Find name id 6 in the Windows (UTF-16) records.
    const auto u16 = [&](int at) { return (quint8(table[at]) << 8) | quint8(table[at + 1]); };
    // The name table holds its record count at byte 2 and the offset of its string storage at byte
    // 4; records of 12 bytes each start at byte 6.
    const int count = u16(2), storage = u16(4);
    for (int i = 0; i < count; ++i) {
        const int record = 6 + i * 12;
        // Only records with platform 3 and name id 6 count, and the first such record wins.
        if (u16(record + 6) != 6 || u16(record) != 3)
            continue;
        // The string lies at the record's offset from the start of the storage, runs for the
        // record's length, and is big-endian UTF-16.
        const QByteArray bytes = table.mid(storage + u16(record + 10), u16(record + 8));
        QString name;
        for (int at = 0; at + 1 < bytes.size(); at += 2)
            name.append(QChar((quint8(bytes[at]) << 8) | quint8(bytes[at + 1])));
        return name;
    }
    return {};
}

} // namespace

TEST(FontRegistry, RegistersTheBundleOnceAndKeepsTheSameFonts)
{
    FontRegistry::registerBundledFonts();
    ASSERT_TRUE(FontRegistry::isRegistered());
    const QList<BundledFont> first = FontRegistry::bundledFonts();
    FontRegistry::registerBundledFonts();
    EXPECT_EQ(FontRegistry::bundledFonts(), first);
    for (const BundledFont& font : first) {
        EXPECT_FALSE(font.postScriptName.isEmpty()) << font.fileName.toStdString();
        EXPECT_EQ(QFontDatabase::applicationFontFamilies(font.databaseId).value(0), font.family);
    }
}

TEST(FontRegistry, EveryCatalogueFontAndTheWatermarkFontResolveToABundledFace)
{
    QStringList names;
    for (const Domain::MemeFont& font : Domain::MemeFont::catalog())
        names.append(font.postScriptName);
    names.append(QString::fromLatin1(Domain::WatermarkStamp::fontName));
    for (const QString& name : names) {
        const QString substitute = FontRegistry::substitutePostScriptName(name);
        // The expected name is the registry's own answer, so this checks that its mapping and Qt's
        // actual choice agree, whatever face that turns out to be.
        EXPECT_EQ(resolvedPostScriptName(FontRegistry::font(name, 40)), substitute) << name.toStdString();
    }
}

TEST(FontRegistry, ImpactIsTheCondensedDisplayFaceAndUnknownNamesTheFixedFallback)
{
    EXPECT_EQ(FontRegistry::substitutePostScriptName(QStringLiteral("Impact")), QStringLiteral("Anton-Regular"));
    // The lower-case impact falls back as well, so name matching is case-sensitive.
    for (const QString& unknown : {QStringLiteral("TimesNewRomanPSMT"), QString(), QStringLiteral("impact")}) {
        EXPECT_EQ(FontRegistry::substitutePostScriptName(unknown), FontRegistry::fallbackPostScriptName());
        EXPECT_EQ(resolvedPostScriptName(FontRegistry::font(unknown, 20)), FontRegistry::fallbackPostScriptName());
    }
    // A bundled face may also be named directly.
    EXPECT_EQ(FontRegistry::substitutePostScriptName(QStringLiteral("Roboto-Regular")),
              QStringLiteral("Roboto-Regular"));
}

TEST(FontRegistry, FontsAreUnhintedAtFractionalSizes)
{
    const QFont font = FontRegistry::font(QStringLiteral("Impact"), 37.25);
    EXPECT_DOUBLE_EQ(font.pointSizeF(), 37.25);
    // With hinting off, glyph outlines keep the fractional size instead of being snapped to the
    // pixel grid.
    EXPECT_EQ(font.hintingPreference(), QFont::PreferNoHinting);
}

TEST(FontRegistry, AFaceRegistersWhenFirstAskedForAndTheRestWaits)
{
    // Each test runs in a process of its own, so nothing of the bundle is registered yet.
    const QFont impact = FontRegistry::font(QStringLiteral("Impact"), 30);
    EXPECT_EQ(resolvedPostScriptName(impact), QStringLiteral("Anton-Regular"));
    EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("Anton")));
    EXPECT_FALSE(QFontDatabase::families().contains(QStringLiteral("Bangers"))) << "a face nobody drew with";

    // Every face of the bundle can be named directly before the bundle is registered as a whole.
    for (const QString& name : {QStringLiteral("BebasNeueBold"), QStringLiteral("LiberationSans"),
                                QStringLiteral("ComicNeue-Regular"), QStringLiteral("DSEG14Classic-Regular")})
        EXPECT_EQ(FontRegistry::substitutePostScriptName(name), name) << name.toStdString();

    FontRegistry::registerBundledFonts();
    EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("Bangers")));
    for (const BundledFont& font : FontRegistry::bundledFonts())
        EXPECT_EQ(FontRegistry::substitutePostScriptName(font.postScriptName), font.postScriptName);
}
