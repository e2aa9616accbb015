#pragma once

#include <QFont>
#include <QString>

namespace DesignSystem {

// How one text style is drawn: the text style it scales with (or a fixed size), its design and its weight.
struct FontStyle {
    enum class TextStyle { LargeTitle, Title, Title2, Headline, Body, Callout, Caption, Fixed };
    enum class Design { Default, Rounded };
    // Default is the text style's own weight.
    enum class Weight { Default, Regular, Medium, Semibold, Bold, Heavy };

    TextStyle textStyle = TextStyle::Body;
    Design design = Design::Default;
    Weight weight = Weight::Default;
    double fixedSize = 0; // points, for TextStyle::Fixed only

    // Text styles follow the user's text size; a fixed size never does.
    bool scalesWithTextSize() const { return textStyle != TextStyle::Fixed; }
    // The size in points for a text-size factor (1 is the standard size).
    double pointSize(double textScale = 1) const;
    QFont::Weight qtWeight() const;
    QFont font(double textScale = 1) const;

    bool operator==(const FontStyle&) const = default;
};

namespace Typography {

FontStyle largeTitle();
FontStyle title(); // the title-2 style
FontStyle headline();
FontStyle body();
FontStyle callout();
FontStyle caption();
FontStyle heroTitle(double size);

// The families that stand for the system font's rounded and standard designs (bundled with the module).
QString roundedFamily();
QString standardFamily();
// A font of `pixelSize` that draws emoji in colour (monochrome symbol fonts would otherwise win the fallback).
QFont emojiFont(int pixelSize);

// Registers the bundled faces and the colour emoji font, makes the colour emoji font the first fallback of
// both designs (so emoji in any text come in colour) and makes the standard design the application's font.
// Once per process; needs the QGuiApplication.
void installFonts();

} // namespace Typography

} // namespace DesignSystem
