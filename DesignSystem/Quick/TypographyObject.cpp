/*
 * Exposes the shared text styles to QML as fonts scaled by the engine's display settings. A change
 * of text scale emits changed, so every font property is re-read together.
 */
#include "TypographyObject.h"

#include "DesignSystem/DesignSystemModule.h"
#include "DisplaySettings.h"

#include <QQmlEngine>

namespace DesignSystem {

TypographyObject::TypographyObject(DisplaySettings* settings, QObject* parent) : QObject(parent), m_settings(settings)
{
    if (settings)
        connect(settings, &DisplaySettings::textScaleChanged, this, &TypographyObject::changed);
}

QFont TypographyObject::font(const FontStyle& style) const
{
    // Uses scale 1 when there were no settings or the QPointer has cleared.
    return style.font(m_settings ? m_settings->textScale() : 1);
}

QFont TypographyObject::system(qreal pointSize) const
{
    return FontStyle{FontStyle::TextStyle::Fixed, FontStyle::Design::Default, FontStyle::Weight::Regular, pointSize}
        .font();
}

TypographyObject* TypographyObject::create(QQmlEngine* engine, QJSEngine*)
{
    return new TypographyObject(DesignSystem::settings(*engine));
}

} // namespace DesignSystem
