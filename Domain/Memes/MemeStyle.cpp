/*
 * Maps the style and effect enums to stored string names by their position in fixed name lists,
 * and gives each effect a translated title and an emoji. Because both conversions use the
 * enumerator's value as a list index, each list must follow its enum's declaration order.
 */
#include "Domain/Memes/MemeStyle.h"

#include "Support/Localization.h"

#include <QStringList>

namespace Domain {

namespace {
const QStringList& styleNames()
{
    // The order must match MemeStyle's enumerators: index 2 is "topOnly", which is
    // MemeStyle::topOnly.
    static const QStringList names{"freeform", "topAndBottom", "topOnly", "bottomOnly"};
    return names;
}

const QStringList& effectNames()
{
    // The order must match MemeEffect's enumerators for the index conversions to hold.
    static const QStringList names{"deepFried", "noir", "vintage", "comic", "pixel", "inverted"};
    return names;
}
} // namespace

QString rawValue(MemeStyle style)
{
    // The enumerator's value is the index into the name list.
    return styleNames().at(int(style));
}

std::optional<MemeStyle> memeStyleFromRawValue(QStringView text)
{
    // The match is exact and case-sensitive: "topOnly" gives MemeStyle::topOnly, while "toponly"
    // gives nothing.
    const qsizetype index = styleNames().indexOf(text);
    return index < 0 ? std::nullopt : std::optional(MemeStyle(index));
}

QString rawValue(MemeEffect effect)
{
    return effectNames().at(int(effect));
}

std::optional<MemeEffect> memeEffectFromRawValue(QStringView text)
{
    const qsizetype index = effectNames().indexOf(text);
    return index < 0 ? std::nullopt : std::optional(MemeEffect(index));
}

QString title(MemeEffect effect)
{
    using Support::Localization::text;
    switch (effect) {
    case MemeEffect::deepFried: return text("Deep fried");
    case MemeEffect::noir: return text("Noir");
    case MemeEffect::vintage: return text("Vintage");
    case MemeEffect::comic: return text("Comic");
    case MemeEffect::pixel: return text("Pixel");
    case MemeEffect::inverted: return text("Upside dark");
    }
    // Reached only for a value outside the enumerators, which gets an empty title.
    return {};
}

QString emoji(MemeEffect effect)
{
    switch (effect) {
    case MemeEffect::deepFried: return QStringLiteral("\U0001F525");
    case MemeEffect::noir: return QStringLiteral("\U0001F576\uFE0F");
    case MemeEffect::vintage: return QStringLiteral("\U0001F4FC");
    case MemeEffect::comic: return QStringLiteral("\U0001F4A5");
    case MemeEffect::pixel: return QStringLiteral("\U0001F47E");
    case MemeEffect::inverted: return QStringLiteral("\U0001F300");
    }
    // Reached only for a value outside the enumerators, which gets no emoji.
    return {};
}

} // namespace Domain
