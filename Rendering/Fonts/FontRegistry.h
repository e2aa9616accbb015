#pragma once

#include <QFont>
#include <QList>
#include <QString>

namespace Rendering {

// One font file of the bundle as the font database knows it after registration.
struct BundledFont {
    QString fileName;
    QString postScriptName;
    QString family;
    // The style the font database files the face under within its family.
    QString styleName;
    int databaseId = -1;

    bool operator==(const BundledFont&) const = default;
};

// The caption fonts ship inside the Rendering module (a Qt resource), so captions never depend on the fonts
// of the machine. Each face is handed to the font database when it is first asked for (with the colour emoji and
// the wide-coverage face that stand behind every caption), so a render reads only the faces it draws with.
// Registering from several threads at once is safe, but the font database prefers the main thread: renders
// resolve their faces there before drawing.
class FontRegistry {
public:
    // Registers every font file of the bundle with the font database, once per process (later calls return at
    // once), for screens that list them all. Files that are not fonts are skipped. Needs the QGuiApplication.
    static void registerBundledFonts();

    // True when the bundle was found and its files were handed to the font database.
    static bool isRegistered();

    // The fonts registered by registerBundledFonts (registering first when needed), in file-name order.
    static const QList<BundledFont>& bundledFonts();

    // The PostScript name of the bundled face that stands in for a font asked for by PostScript name: the
    // caption catalogue's names and the watermark's map to look-alikes, a bundled face's own name to itself,
    // and every other name to the fixed fallback. Registers the face it names.
    static QString substitutePostScriptName(const QString& postScriptName);
    static QString fallbackPostScriptName();

    // A font for drawing captions: the substitute face at `pointSize`, unhinted, with the bundled colour emoji
    // and a wide-coverage face behind it for characters the face lacks. Registers the bundle first.
    static QFont font(const QString& postScriptName, double pointSize);
};

} // namespace Rendering
