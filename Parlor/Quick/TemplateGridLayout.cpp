/*
 * Recomputes the column layout only when the width really changes, then signals all derived
 * properties.
 */
#include "TemplateGridLayout.h"

namespace Parlor {

void TemplateGridLayout::setAvailableWidth(qreal width)
{
    if (width == m_width)
        return;
    m_width = width;
    m_columns = GridColumns::forWidth(width);
    Q_EMIT changed();
}

} // namespace Parlor
