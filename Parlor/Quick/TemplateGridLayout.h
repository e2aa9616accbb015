/*
 * Exposes GridColumns to QML. Setting availableWidth recomputes the stored columns, and the one
 * changed signal refreshes availableWidth, columns and columnWidth together. spacing comes
 * straight from GridColumns and never changes.
 */
#pragma once

#include "Parlor/Grid/GridColumns.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace Parlor {

// The template grid's columns for its width (GridColumns), for QML.
class TemplateGridLayout : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal availableWidth READ availableWidth WRITE setAvailableWidth NOTIFY changed)
    Q_PROPERTY(int columns READ columns NOTIFY changed)
    Q_PROPERTY(qreal columnWidth READ columnWidth NOTIFY changed)
    Q_PROPERTY(qreal spacing READ spacing CONSTANT)

public:
    using QObject::QObject;

    qreal availableWidth() const { return m_width; }
    void setAvailableWidth(qreal width);
    int columns() const { return m_columns.count; }
    qreal columnWidth() const { return m_columns.width; }
    qreal spacing() const { return GridColumns::spacing; }

Q_SIGNALS:
    void changed();

private:
    qreal m_width = 0;
    // Starts from the zero-width layout, so columns and columnWidth are defined before any width
    // is set.
    GridColumns m_columns = GridColumns::forWidth(0);
};

} // namespace Parlor
