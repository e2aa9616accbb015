#include "Rendering/Fonts/FontRegistry.h"

#include "Platform/EmojiFont.h"
#include "Platform/ResourceBytes.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QRawFont>
#include <QtEndian>
#include <cmath>
#include <mutex>
#include <optional>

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

// The file that holds a bundled face, by its PostScript name: file names are the PostScript names, give or take
// hyphens and a "Regular" ending ("BebasNeueBold" is in "BebasNeue-Bold.otf", "LiberationSans" in
// "LiberationSans-Regular.ttf").
QString fileKey(QString name)
{
    name = QFileInfo(name).completeBaseName();
    name.remove(u'-');
    if (name.endsWith(QLatin1String("Regular")))
        name.chop(7);
    return name;
}

// What has been handed to the font database so far. Faces register when first asked for, so a render pays for
// the two or three faces it draws with rather than for the whole bundle.
struct Registration {
    std::mutex lock;
    bool resourceReady = false;
    bool bundleFound = false;
    bool everything = false;
    // Every file of the bundle, by file key.
    QHash<QString, QString> fileByKey;
    QMap<QString, BundledFont> byFile;
    QHash<QString, QString> fileByPostScriptName;
    QList<BundledFont> all;
};

Registration& registration()
{
    static Registration state;
    return state;
}

// Lists the bundle; the lock is held.
void prepareLocked(Registration& state)
{
    if (state.resourceReady)
        return;
    state.resourceReady = true;
    initBundledFontsResource();
    const QDir folder(fontFolder);
    state.bundleFound = folder.exists();
    for (const QString& name : folder.entryList(QDir::Files, QDir::Name))
        state.fileByKey.insert(fileKey(name), name);
}

// Registers one file of the bundle; the lock is held. None for a file that is not a font.
const BundledFont* registerFileLocked(Registration& state, const QString& name)
{
    const auto known = state.byFile.constFind(name);
    if (known != state.byFile.constEnd())
        return &*known;
    const QByteArray data = Platform::resourceBytes(QDir(fontFolder).filePath(name));
    const int id = data.isEmpty() ? -1 : QFontDatabase::addApplicationFontFromData(data);
    if (id < 0)
        return nullptr;
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    const QRawFont raw(data, 12);
    if (families.isEmpty() || !raw.isValid())
        return nullptr;
    const QString postScriptName = postScriptNameOf(raw.fontTable("name"));
    const QString family = families.first();
    const BundledFont font{name, postScriptName, family, styleNameOf(family, postScriptName, raw.styleName()), id};
    state.fileByPostScriptName.insert(postScriptName, name);
    return &*state.byFile.insert(name, font);
}

// The bundled face with this PostScript name, registered; none when the bundle has no such face.
std::optional<BundledFont> bundledFace(const QString& postScriptName)
{
    Registration& state = registration();
    const std::lock_guard guard(state.lock);
    prepareLocked(state);
    Platform::EmojiFont::install();
    // The wide-coverage face stands behind every caption: it is always the bundled one, never the machine's.
    if (const QString coverage = state.fileByKey.value(fileKey(QStringLiteral("DejaVuSans-Bold"))); !coverage.isEmpty())
        registerFileLocked(state, coverage);
    const auto registered = state.fileByPostScriptName.constFind(postScriptName);
    if (registered != state.fileByPostScriptName.constEnd())
        return state.byFile.value(*registered);
    const QString file = state.fileByKey.value(fileKey(postScriptName));
    if (file.isEmpty())
        return std::nullopt;
    const BundledFont* font = registerFileLocked(state, file);
    if (!font || font->postScriptName != postScriptName)
        return std::nullopt;
    return *font;
}

} // namespace

void FontRegistry::registerBundledFonts()
{
    Registration& state = registration();
    const std::lock_guard guard(state.lock);
    if (state.everything)
        return;
    prepareLocked(state);
    Platform::EmojiFont::install();
    for (const QString& name : std::as_const(state.fileByKey))
        registerFileLocked(state, name);
    // Files that are not fonts are skipped.
    state.all = state.byFile.values();
    state.everything = true;
}

bool FontRegistry::isRegistered()
{
    registerBundledFonts();
    Registration& state = registration();
    const std::lock_guard guard(state.lock);
    return state.bundleFound;
}

const QList<BundledFont>& FontRegistry::bundledFonts()
{
    registerBundledFonts();
    return registration().all;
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
    if (bundledFace(postScriptName))
        return postScriptName;
    return fallbackPostScriptName();
}

QFont FontRegistry::font(const QString& postScriptName, double pointSize)
{
    QFont font;
    QStringList families;
    if (const std::optional<BundledFont> face = bundledFace(substitutePostScriptName(postScriptName))) {
        families.append(face->family);
        font.setStyleName(face->styleName);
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
