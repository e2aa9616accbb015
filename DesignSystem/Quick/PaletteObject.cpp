/*
 * Resolves DynamicColor values as light or dark from the engine's DisplaySettings and forwards
 * that object's colorSchemeChanged as changed.
 */
#include "PaletteObject.h"

#include "DesignSystem/DesignSystemModule.h"
#include "DisplaySettings.h"

#include <QQmlEngine>

namespace DesignSystem {

PaletteObject::PaletteObject(DisplaySettings* settings, QObject* parent) : QObject(parent), m_settings(settings)
{
    if (settings)
        connect(settings, &DisplaySettings::colorSchemeChanged, this, &PaletteObject::changed);
}

QColor PaletteObject::resolve(const DynamicColor& colour) const
{
    // With no settings object, or one already destroyed, the QPointer is null and every colour
    // resolves as not dark.
    return colour.resolve(m_settings && m_settings->isDark());
}

QColor PaletteObject::named(const QString& name) const
{
    for (const Palette::Entry& entry : Palette::all()) {
        if (entry.name == name)
            return resolve(entry.colour());
    }
    // The name lookup is a linear scan over Palette::all; the first entry with that name wins.
    return QColor(Qt::transparent);
}

PaletteObject* PaletteObject::create(QQmlEngine* engine, QJSEngine*)
{
    return new PaletteObject(DesignSystem::settings(*engine));
}

} // namespace DesignSystem
