/*
 * Setters for the per-engine display preferences, each of which emits its signal only on a real
 * change. Also holds the QML singleton factory, which hands out the engine's existing settings
 * object.
 */
#include "DisplaySettings.h"

#include "DesignSystem/DesignSystemModule.h"

#include <QJSEngine>
#include <QQmlEngine>

namespace DesignSystem {

DisplaySettings::DisplaySettings(QObject* parent) : QObject(parent) {}

void DisplaySettings::setColorScheme(ColorScheme scheme)
{
    if (m_colorScheme == scheme)
        return;
    m_colorScheme = scheme;
    Q_EMIT colorSchemeChanged();
}

void DisplaySettings::setReduceMotion(bool on)
{
    if (m_reduceMotion == on)
        return;
    m_reduceMotion = on;
    Q_EMIT reduceMotionChanged();
}

void DisplaySettings::setTextScale(double scale)
{
    // Scales of zero or less, and NaN, become 1 before the comparison, so setting 0 while the
    // scale is already 1 emits nothing.
    const double value = scale > 0 ? scale : 1;
    if (qFuzzyCompare(m_textScale, value))
        return;
    m_textScale = value;
    Q_EMIT textScaleChanged();
}

DisplaySettings* DisplaySettingsSingleton::create(QQmlEngine* engine, QJSEngine*)
{
    // Fetches the object already tied to this engine instead of making a new one.
    DisplaySettings* settings = DesignSystem::settings(*engine);
    // The environment owns it, not the engine's garbage collector.
    QJSEngine::setObjectOwnership(settings, QJSEngine::CppOwnership);
    return settings;
}

} // namespace DesignSystem
