#pragma once

#include <QObject>
#include <QtQml/qqml.h>

class QQmlEngine;
class QJSEngine;

namespace DesignSystem {

// The display preferences the screens follow: appearance (light or dark), reduce motion and the text size.
// One object per QML engine (QML: the singleton DSSettings); a program or a test passes its own to
// DesignSystem::install and switches it at will.
class DisplaySettings : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(ColorScheme colorScheme READ colorScheme WRITE setColorScheme NOTIFY colorSchemeChanged)
    Q_PROPERTY(bool dark READ isDark NOTIFY colorSchemeChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
    Q_PROPERTY(double textScale READ textScale WRITE setTextScale NOTIFY textScaleChanged)

public:
    enum ColorScheme { Unspecified, Light, Dark };
    Q_ENUM(ColorScheme)

    explicit DisplaySettings(QObject* parent = nullptr);

    ColorScheme colorScheme() const { return m_colorScheme; }
    void setColorScheme(ColorScheme scheme);
    // Only Dark is dark; an unspecified appearance looks light.
    bool isDark() const { return m_colorScheme == Dark; }

    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool on);

    // The user's text size as a factor of the standard size (1). Values of 0 or less read as 1.
    double textScale() const { return m_textScale; }
    void setTextScale(double scale);

Q_SIGNALS:
    void colorSchemeChanged();
    void reduceMotionChanged();
    void textScaleChanged();

private:
    ColorScheme m_colorScheme = Light;
    bool m_reduceMotion = false;
    double m_textScale = 1;
};

// Registers the engine's DisplaySettings as the singleton DSSettings. (A default-constructible singleton type
// would be constructed by the engine itself instead of asking its factory.)
struct DisplaySettingsSingleton {
    Q_GADGET
    QML_FOREIGN(DesignSystem::DisplaySettings)
    QML_NAMED_ELEMENT(DSSettings)
    QML_SINGLETON

public:
    static DisplaySettings* create(QQmlEngine* engine, QJSEngine*);
};

} // namespace DesignSystem
