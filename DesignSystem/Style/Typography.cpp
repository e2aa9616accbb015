#include "DesignSystem/Style/Typography.h"

#include "Platform/EmojiFont.h"

#include <QDirIterator>
#include <QFontDatabase>
#include <QGuiApplication>
#include <cmath>
#include <mutex>

static void initDesignFontsResource()
{
    // The resource lives in a static library: referencing its initialiser keeps it linked in.
    Q_INIT_RESOURCE(DesignFonts);
}

namespace DesignSystem {

namespace {

// The text styles' sizes at the standard text size, and their own weights.
double baseSize(FontStyle::TextStyle style)
{
    switch (style) {
    case FontStyle::TextStyle::LargeTitle: return 34;
    case FontStyle::TextStyle::Title: return 28;
    case FontStyle::TextStyle::Title2: return 22;
    case FontStyle::TextStyle::Headline: return 17;
    case FontStyle::TextStyle::Body: return 17;
    case FontStyle::TextStyle::Callout: return 16;
    case FontStyle::TextStyle::Caption: return 12;
    case FontStyle::TextStyle::Fixed: return 0;
    }
    return 17;
}

QFont::Weight ownWeight(FontStyle::TextStyle style)
{
    return style == FontStyle::TextStyle::Headline ? QFont::DemiBold : QFont::Normal;
}

} // namespace

double FontStyle::pointSize(double textScale) const
{
    if (!scalesWithTextSize())
        return fixedSize;
    return baseSize(textStyle) * (textScale > 0 ? textScale : 1);
}

QFont::Weight FontStyle::qtWeight() const
{
    switch (weight) {
    case Weight::Default: return ownWeight(textStyle);
    case Weight::Regular: return QFont::Normal;
    case Weight::Medium: return QFont::Medium;
    case Weight::Semibold: return QFont::DemiBold;
    case Weight::Bold: return QFont::Bold;
    case Weight::Heavy: return QFont::ExtraBold;
    }
    return QFont::Normal;
}

QFont FontStyle::font(double textScale) const
{
    QFont font;
    font.setFamilies({design == Design::Rounded ? Typography::roundedFamily() : Typography::standardFamily()});
    // Screen points are device-independent pixels here.
    font.setPixelSize(std::max(1, int(std::lround(pointSize(textScale)))));
    font.setWeight(qtWeight());
    return font;
}

namespace Typography {

using TS = FontStyle::TextStyle;
using D = FontStyle::Design;
using W = FontStyle::Weight;

FontStyle largeTitle() { return {TS::LargeTitle, D::Rounded, W::Heavy}; }
FontStyle title() { return {TS::Title2, D::Rounded, W::Bold}; }
FontStyle headline() { return {TS::Headline, D::Rounded, W::Semibold}; }
FontStyle body() { return {TS::Body, D::Default, W::Default}; }
FontStyle callout() { return {TS::Callout, D::Default, W::Default}; }
FontStyle caption() { return {TS::Caption, D::Default, W::Default}; }
FontStyle heroTitle(double size) { return {TS::Fixed, D::Rounded, W::Heavy, size}; }

QString roundedFamily()
{
    return QStringLiteral("Quicksand");
}

QString standardFamily()
{
    return QStringLiteral("Inter");
}

QFont emojiFont(int pixelSize)
{
    QFont font;
    font.setFamilies({Platform::EmojiFont::family(), standardFamily()});
    font.setPixelSize(std::max(1, pixelSize));
    return font;
}

void installFonts()
{
    static std::once_flag once;
    std::call_once(once, [] {
        initDesignFontsResource();
        QDirIterator fonts(QStringLiteral(":/qt-project.org/imports/DesignSystem/fonts"),
                           {QStringLiteral("*.ttf"), QStringLiteral("*.otf")});
        while (fonts.hasNext())
            QFontDatabase::addApplicationFont(fonts.next());
        Platform::EmojiFont::install();
        // A family's substitutes are tried before the machine's fallbacks, and neither bundled face has emoji:
        // emoji in any text reach the colour font instead of a monochrome face that happens to have them.
        for (const QString& family : {roundedFamily(), standardFamily()})
            QFont::insertSubstitution(family, Platform::EmojiFont::family());
        QFont application = QGuiApplication::font();
        application.setFamilies({standardFamily()});
        QGuiApplication::setFont(application);
    });
}

} // namespace Typography

} // namespace DesignSystem
