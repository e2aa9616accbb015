/*
 * Defines each named colour as a function returning a reference to its own function-local static,
 * so a colour is built on first call and the same object is returned afterwards. DS_DYNAMIC takes
 * lightness, chroma and hue for the light look, then for the dark look; DS_FIXED takes one triple
 * used for both. all() pairs each name with its accessor, giving a listing for lookup by name.
 */
#include "DesignSystem/Colors/Palette.h"

namespace DesignSystem::Palette {

// Function-local statics: initialised once, thread-safely, on first use.
#define DS_DYNAMIC(name, l1, c1, h1, l2, c2, h2)                                                                   \
    const DynamicColor& name()                                                                                     \
    {                                                                                                              \
        static const DynamicColor colour(OKLCH{l1, c1, h1}, OKLCH{l2, c2, h2});                                    \
        return colour;                                                                                             \
    }
// Only one triple; the colour is fully opaque and looks the same in both appearances.
#define DS_FIXED(name, l, c, h)                                                                                    \
    const DynamicColor& name()                                                                                     \
    {                                                                                                              \
        static const DynamicColor colour = DynamicColor::fixed(OKLCH{l, c, h});                                    \
        return colour;                                                                                             \
    }

// For example accent is lightness 0.47, chroma 0.21 in light and 0.76, 0.15 in dark, keeping hue
// 300.
DS_DYNAMIC(accent, 0.47, 0.21, 300, 0.76, 0.15, 300)
DS_DYNAMIC(onAccent, 0.99, 0, 0, 0.18, 0.04, 300)
DS_FIXED(funGrape, 0.45, 0.22, 300)
DS_FIXED(funPink, 0.66, 0.24, 355)
DS_FIXED(funSun, 0.91, 0.17, 98)
DS_FIXED(funOrange, 0.76, 0.18, 55)
DS_DYNAMIC(funGrapeText, 0.45, 0.22, 300, 0.76, 0.15, 300)
DS_FIXED(funInk, 0.2, 0.015, 256)
DS_DYNAMIC(background, 0.985, 0.004, 256, 0.16, 0.012, 256)
DS_DYNAMIC(surface, 1, 0, 0, 0.22, 0.014, 256)
DS_DYNAMIC(separator, 0.9, 0.008, 256, 0.32, 0.012, 256)
DS_DYNAMIC(textPrimary, 0.2, 0.015, 256, 0.96, 0.006, 256)
DS_DYNAMIC(textSecondary, 0.48, 0.015, 256, 0.72, 0.012, 256)
DS_DYNAMIC(danger, 0.56, 0.17, 25, 0.72, 0.14, 25)
DS_DYNAMIC(dangerBackground, 0.95, 0.03, 25, 0.28, 0.06, 25)
DS_DYNAMIC(skeleton, 0.91, 0.006, 256, 0.27, 0.012, 256)

#undef DS_DYNAMIC
#undef DS_FIXED

const QList<Entry>& all()
{
    // Entries hold accessors, not colours, so building the list makes no colour. A new colour
    // needs its accessor declared, defined above and listed here under the same name.
    static const QList<Entry> entries{
        {QStringLiteral("accent"), &accent},
        {QStringLiteral("onAccent"), &onAccent},
        {QStringLiteral("funGrape"), &funGrape},
        {QStringLiteral("funPink"), &funPink},
        {QStringLiteral("funSun"), &funSun},
        {QStringLiteral("funOrange"), &funOrange},
        {QStringLiteral("funGrapeText"), &funGrapeText},
        {QStringLiteral("funInk"), &funInk},
        {QStringLiteral("background"), &background},
        {QStringLiteral("surface"), &surface},
        {QStringLiteral("separator"), &separator},
        {QStringLiteral("textPrimary"), &textPrimary},
        {QStringLiteral("textSecondary"), &textSecondary},
        {QStringLiteral("danger"), &danger},
        {QStringLiteral("dangerBackground"), &dangerBackground},
        {QStringLiteral("skeleton"), &skeleton},
    };
    return entries;
}

} // namespace DesignSystem::Palette
