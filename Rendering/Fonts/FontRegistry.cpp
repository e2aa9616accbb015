#include "Rendering/Fonts/FontRegistry.h"

#include "Platform/EmojiFont.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QRawFont>
#include <QtEndian>
#include <cmath>
#include <mutex>

static void initBundledFontsResource()
{
    // The resource lives in a static library: referencing its initialiser keeps it linked in.
    Q_INIT_RESOURCE(BundledFonts);
}

namespace Rendering {

namespace {

const QString fontFolder = QStringLiteral(":/Rendering/Fonts");
const QString coverageFamily = QStringLiteral("DejaVu Sans");

// Caption and watermark fonts by PostScript name, and the bundled look-alike drawn for each.
const QHash<QString, QString>& substitutes()
{
    static const QHash<QString, QString> table{
        {QStringLiteral("Impact"), QStringLiteral("Anton-Regular")},
        {QStringLiteral("ArialMT"), QStringLiteral("LiberationSans")},
        {QStringLiteral("AvenirNext-Bold"), QStringLiteral("Lato-Bold")},
        {QStringLiteral("Courier-Bold"), QStringLiteral("LiberationMono-Bold")},
        {QStringLiteral("Futura-Bold"), QStringLiteral("LeagueSpartan-Bold")},
        {QStringLiteral("Helvetica-Bold"), QStringLiteral("LiberationSans-Bold")},
        {QStringLiteral("Menlo-Bold"), QStringLiteral("DejaVuSansMono-Bold")},
        {QStringLiteral("Noteworthy-Bold"), QStringLiteral("ComicNeue-Bold")},
        {QStringLiteral("Verdana-Bold"), QStringLiteral("DejaVuSans-Bold")},
        {QStringLiteral("PermanentMarker-Regular"), QStringLiteral("PermanentMarker-Regular")},
        {QStringLiteral("ComicSansMS"), QStringLiteral("ComicNeue-Regular")},
        {QStringLiteral("TheSkinnybold"), QStringLiteral("BebasNeueBold")},
        {QStringLiteral("Mickey"), QStringLiteral("Bangers-Regular")},
        {QStringLiteral("Grafo-Regular"), QStringLiteral("RobotoCondensed-Regular")},
        {QStringLiteral("Roboto-Regular"), QStringLiteral("Roboto-Regular")},
        {QStringLiteral("DS-Digital"), QStringLiteral("DSEG14Classic-Regular")},
        {QStringLiteral("AvenirNext-Heavy"), QStringLiteral("Lato-Heavy")},
    };
    return table;
}

// The PostScript name (name id 6) from a font's "name" table; empty when it has none.
QString postScriptNameOf(const QByteArray& table)
{
    const auto u16 = [&](qsizetype at) -> int {
        if (at < 0 || at + 2 > table.size())
            return -1;
        return qFromBigEndian<quint16>(table.constData() + at);
    };
    const int count = u16(2);
    const int storage = u16(4);
    if (count < 0 || storage < 0)
        return {};
    QString fallback;
    for (int i = 0; i < count; ++i) {
        const qsizetype record = 6 + qsizetype(i) * 12;
        const int platform = u16(record), encoding = u16(record + 2), nameId = u16(record + 6);
        const int length = u16(record + 8), offset = u16(record + 10);
        if (nameId != 6 || length < 0 || offset < 0 || storage + offset + length > table.size())
            continue;
        const QByteArray bytes = table.mid(storage + offset, length);
        if (platform == 3 || platform == 0) {
            QString name;
            for (qsizetype at = 0; at + 1 < bytes.size(); at += 2)
                name.append(QChar(qFromBigEndian<quint16>(bytes.constData() + at)));
            return name;
        }
        if (platform == 1 && encoding == 0)
            fallback = QString::fromLatin1(bytes);
    }
    return fallback;
}

// The style under which the font database files the face with this PostScript name. Family names alone are
// ambiguous (a family may come in several files, some of them installed on the machine), and the weights that
// files declare are not always what the database uses, so each style of the family is tried.
QString styleNameOf(const QString& family, const QString& postScriptName, const QString& firstGuess)
{
    QStringList candidates{firstGuess};
    candidates.append(QFontDatabase::styles(family));
    for (const QString& style : std::as_const(candidates)) {
        QFont probe(family);
        probe.setStyleName(style);
        if (postScriptNameOf(QRawFont::fromFont(probe).fontTable("name")) == postScriptName)
            return style;
    }
    return firstGuess;
}

struct Registration {
    bool registered = false;
    QList<BundledFont> fonts;
    QHash<QString, qsizetype> byPostScriptName;
};

Registration& registration()
{
    static Registration state;
    return state;
}

std::once_flag& registrationOnce()
{
    static std::once_flag once;
    return once;
}

void registerOnce()
{
    initBundledFontsResource();
    Platform::EmojiFont::install();
    Registration& state = registration();
    const QDir folder(fontFolder);
    if (!folder.exists())
        return;
    const QStringList names = folder.entryList(QDir::Files, QDir::Name);
    for (const QString& name : names) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray data = file.readAll();
        const int id = QFontDatabase::addApplicationFontFromData(data);
        if (id < 0)
            continue;
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        const QRawFont raw(data, 12);
        if (families.isEmpty() || !raw.isValid())
            continue;
        const QString postScriptName = postScriptNameOf(raw.fontTable("name"));
        const QString family = families.first();
        BundledFont font{name, postScriptName, family, styleNameOf(family, postScriptName, raw.styleName()), id};
        state.byPostScriptName.insert(font.postScriptName, state.fonts.size());
        state.fonts.append(font);
    }
    state.registered = true;
}

} // namespace

void FontRegistry::registerBundledFonts()
{
    std::call_once(registrationOnce(), registerOnce);
}

bool FontRegistry::isRegistered()
{
    registerBundledFonts();
    return registration().registered;
}

const QList<BundledFont>& FontRegistry::bundledFonts()
{
    registerBundledFonts();
    return registration().fonts;
}

QString FontRegistry::fallbackPostScriptName()
{
    return QStringLiteral("LiberationSans");
}

QString FontRegistry::substitutePostScriptName(const QString& postScriptName)
{
    const auto mapped = substitutes().constFind(postScriptName);
    if (mapped != substitutes().constEnd())
        return *mapped;
    registerBundledFonts();
    if (registration().byPostScriptName.contains(postScriptName))
        return postScriptName;
    return fallbackPostScriptName();
}

QFont FontRegistry::font(const QString& postScriptName, double pointSize)
{
    registerBundledFonts();
    const Registration& state = registration();
    QFont font;
    QStringList families;
    const auto found = state.byPostScriptName.constFind(substitutePostScriptName(postScriptName));
    if (found != state.byPostScriptName.constEnd()) {
        const BundledFont& face = state.fonts.at(*found);
        families.append(face.family);
        font.setStyleName(face.styleName);
    }
    // Characters the face lacks: colour emoji first (so hearts and stars come in colour), then a face that
    // covers most alphabets.
    families.append(Platform::EmojiFont::family());
    families.append(coverageFamily);
    font.setFamilies(families);
    font.setPointSizeF(pointSize > 0 && std::isfinite(pointSize) ? pointSize : 1);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

} // namespace Rendering
