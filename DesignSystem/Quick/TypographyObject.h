#pragma once

#include "DesignSystem/Style/Typography.h"

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace DesignSystem {

class DisplaySettings;

// The text styles for QML (the singleton DSTypography), sized for the engine's text size; they change
// together when it does. heroTitle(size) keeps its size whatever the text size.
class TypographyObject : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(DSTypography)
    QML_SINGLETON
    Q_PROPERTY(QFont largeTitle READ largeTitle NOTIFY changed)
    Q_PROPERTY(QFont title READ title NOTIFY changed)
    Q_PROPERTY(QFont headline READ headline NOTIFY changed)
    Q_PROPERTY(QFont body READ body NOTIFY changed)
    Q_PROPERTY(QFont callout READ callout NOTIFY changed)
    Q_PROPERTY(QFont caption READ caption NOTIFY changed)
    Q_PROPERTY(QString roundedFamily READ roundedFamily CONSTANT)

public:
    explicit TypographyObject(DisplaySettings* settings, QObject* parent = nullptr);

    QFont largeTitle() const { return font(Typography::largeTitle()); }
    QFont title() const { return font(Typography::title()); }
    QFont headline() const { return font(Typography::headline()); }
    QFont body() const { return font(Typography::body()); }
    QFont callout() const { return font(Typography::callout()); }
    QFont caption() const { return font(Typography::caption()); }
    QString roundedFamily() const { return Typography::roundedFamily(); }
    Q_INVOKABLE QFont heroTitle(qreal size) const { return Typography::heroTitle(size).font(); }
    // A font of `pointSize` in the standard design (symbols, emoji, confetti).
    Q_INVOKABLE QFont system(qreal pointSize) const;

    static TypographyObject* create(QQmlEngine* engine, QJSEngine*);

Q_SIGNALS:
    void changed();

private:
    QFont font(const FontStyle& style) const;

    QPointer<DisplaySettings> m_settings;
};

} // namespace DesignSystem
