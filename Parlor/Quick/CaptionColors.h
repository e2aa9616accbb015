#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace Parlor {

// The caption palette for the colour swatches, with each colour's spoken name.
class CaptionColors : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(CaptionColors)
    QML_SINGLETON
    // Maps with red, green, blue, alpha and name, in the palette's order.
    Q_PROPERTY(QVariantList swatches READ swatches CONSTANT)

public:
    using QObject::QObject;

    QVariantList swatches() const;
    Q_INVOKABLE QString name(double red, double green, double blue) const;
};

} // namespace Parlor
