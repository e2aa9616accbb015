/*
 * Declares the QML singleton DSPalette. Each colour getter resolves its Palette entry through
 * resolve on every read, with no cache. All properties share the single changed signal, which the
 * constructor connects to the settings' colorSchemeChanged, so a scheme switch re-evaluates every
 * bound colour at once. The QML engine builds the instance through the static create, which takes
 * the settings from that engine.
 */
#pragma once

#include "DesignSystem/Colors/Palette.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace DesignSystem {

class DisplaySettings;

// The palette resolved for the engine's appearance (QML: the singleton DSPalette). Every colour changes
// together when the appearance does.
class PaletteObject : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(DSPalette)
    QML_SINGLETON
    Q_PROPERTY(QColor accent READ accent NOTIFY changed)
    Q_PROPERTY(QColor onAccent READ onAccent NOTIFY changed)
    Q_PROPERTY(QColor funGrape READ funGrape NOTIFY changed)
    Q_PROPERTY(QColor funPink READ funPink NOTIFY changed)
    Q_PROPERTY(QColor funSun READ funSun NOTIFY changed)
    Q_PROPERTY(QColor funOrange READ funOrange NOTIFY changed)
    Q_PROPERTY(QColor funGrapeText READ funGrapeText NOTIFY changed)
    Q_PROPERTY(QColor funInk READ funInk NOTIFY changed)
    Q_PROPERTY(QColor background READ background NOTIFY changed)
    Q_PROPERTY(QColor surface READ surface NOTIFY changed)
    Q_PROPERTY(QColor separator READ separator NOTIFY changed)
    Q_PROPERTY(QColor textPrimary READ textPrimary NOTIFY changed)
    Q_PROPERTY(QColor textSecondary READ textSecondary NOTIFY changed)
    Q_PROPERTY(QColor danger READ danger NOTIFY changed)
    Q_PROPERTY(QColor dangerBackground READ dangerBackground NOTIFY changed)
    Q_PROPERTY(QColor skeleton READ skeleton NOTIFY changed)

public:
    explicit PaletteObject(DisplaySettings* settings, QObject* parent = nullptr);

    // Each getter resolves afresh on every read; bindings update because changed is emitted, not
    // because a stored value is replaced.
    QColor accent() const { return resolve(Palette::accent()); }
    QColor onAccent() const { return resolve(Palette::onAccent()); }
    QColor funGrape() const { return resolve(Palette::funGrape()); }
    QColor funPink() const { return resolve(Palette::funPink()); }
    QColor funSun() const { return resolve(Palette::funSun()); }
    QColor funOrange() const { return resolve(Palette::funOrange()); }
    QColor funGrapeText() const { return resolve(Palette::funGrapeText()); }
    QColor funInk() const { return resolve(Palette::funInk()); }
    QColor background() const { return resolve(Palette::background()); }
    QColor surface() const { return resolve(Palette::surface()); }
    QColor separator() const { return resolve(Palette::separator()); }
    QColor textPrimary() const { return resolve(Palette::textPrimary()); }
    QColor textSecondary() const { return resolve(Palette::textSecondary()); }
    QColor danger() const { return resolve(Palette::danger()); }
    QColor dangerBackground() const { return resolve(Palette::dangerBackground()); }
    QColor skeleton() const { return resolve(Palette::skeleton()); }

    // A colour of the palette by name (transparent for an unknown name).
    Q_INVOKABLE QColor named(const QString& name) const;

    // Factory the QML engine calls for this singleton; the JS engine argument is ignored.
    static PaletteObject* create(QQmlEngine* engine, QJSEngine*);

Q_SIGNALS:
    void changed();

private:
    QColor resolve(const DynamicColor& colour) const;

    // A QPointer, so a DisplaySettings destroyed first leaves null rather than a dangling pointer,
    // and resolve then falls back to the non-dark colours.
    QPointer<DisplaySettings> m_settings;
};

} // namespace DesignSystem
