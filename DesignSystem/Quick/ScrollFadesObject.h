#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace DesignSystem {

// When the scroll fades show, and their gradient, for QML (the singleton DSScrollFades).
class ScrollFadesObject : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(DSScrollFades)
    QML_SINGLETON
    // [{location, opacity}] five stops, opaque at the bar.
    Q_PROPERTY(QVariantList stops READ stops CONSTANT)

public:
    using QObject::QObject;

    QVariantList stops() const;
    Q_INVOKABLE bool bottomFadeVisible(qreal visibleHeight, qreal contentBottom) const;
    Q_INVOKABLE bool topFadeVisible(qreal firstElementTop) const;
};

} // namespace DesignSystem
