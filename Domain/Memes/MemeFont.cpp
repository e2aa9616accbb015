/*
 * Keeps the fixed catalogue of caption fonts and matches outside font names to it through
 * letter-only, lower-case keys. It also writes and reads a font as JSON and hashes it.
 */
#include "Domain/Memes/MemeFont.h"

#include "Support/Json/JsonReading.h"
#include "Support/Text/ScalarIterator.h"
#include "Support/Text/Trimming.h"
#include "Support/Text/UnicodeProperties.h"

#include <QHashFunctions>

namespace Domain {

using namespace Support::Json;

namespace {
// Lower case, letters only: "DS-Digital" and "ds digital 7" both become "dsdigital".
QString nameKey(QStringView text)
{
    // Digits, spaces and punctuation are all dropped, so names that differ only in them match.
    const QString lower = Support::Text::lowercased(text);
    QString key;
    Support::Text::ScalarIterator it(lower);
    while (it.hasNext()) {
        const char32_t scalar = it.next();
        if (Support::Text::isLetter(scalar))
            key.append(QString::fromUcs4(&scalar, 1));
    }
    return key;
}
} // namespace

const QList<MemeFont>& MemeFont::catalog()
{
    // Built once on first use. The order matters: impact() and arial() take entries 0 and 1, and
    // the lookup returns the first match.
    static const QList<MemeFont> fonts{
        {"Impact", "Impact"},
        {"ArialMT", "Arial"},
        {"AvenirNext-Bold", "Avenir"},
        {"Courier-Bold", "Courier"},
        {"Futura-Bold", "Futura"},
        {"Helvetica-Bold", "Helvetica"},
        {"Menlo-Bold", "Menlo"},
        {"Noteworthy-Bold", "Noteworthy"},
        {"Verdana-Bold", "Verdana"},
        {"PermanentMarker-Regular", "Permanent Marker"},
        {"ComicSansMS", "Comic Sans"},
        {"TheSkinnybold", "The Skinny"},
        {"Mickey", "Mickey"},
        {"Grafo-Regular", "Grafo"},
        {"Roboto-Regular", "Roboto"},
        {"DS-Digital", "Digital"},
    };
    return fonts;
}

const MemeFont& MemeFont::impact()
{
    return catalog().at(0);
}

const MemeFont& MemeFont::arial()
{
    return catalog().at(1);
}

MemeFont MemeFont::named(const std::optional<QString>& name)
{
    if (!name)
        return impact();
    // The first pass looks for an exact key match on either name.
    const QString query = nameKey(*name);
    for (const MemeFont& font : catalog()) {
        if (nameKey(font.postScriptName) == query || nameKey(font.displayName) == query)
            return font;
    }
    // A short name finds a longer PostScript name; a longer name finds a shorter display name.
    for (const MemeFont& font : catalog()) {
        // A query of "Permanent" finds "PermanentMarker-Regular", and "Futura Medium" finds
        // "Futura". A name with no letters gives an empty key, which every key starts with, so it
        // gives Impact.
        if (nameKey(font.postScriptName).startsWith(query) || query.startsWith(nameKey(font.displayName)))
            return font;
    }
    return impact();
}

QJsonObject MemeFont::toJson() const
{
    return QJsonObject{{"postScriptName", postScriptName}, {"displayName", displayName}};
}

MemeFont MemeFont::fromJson(const QJsonValue& value)
{
    const QJsonObject o = decode<QJsonObject>(value, {});
    return MemeFont{required<QString>(o, "postScriptName"), required<QString>(o, "displayName")};
}

size_t qHash(const MemeFont& font, size_t seed)
{
    // The hash covers both fields that == compares.
    return qHashMulti(seed, font.postScriptName, font.displayName);
}

} // namespace Domain
