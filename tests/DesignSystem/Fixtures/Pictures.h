#pragma once

#include <QByteArray>
#include <QColor>
#include <QImageIOHandler>
#include <QList>
#include <QSize>
#include <optional>

namespace DesignSystemFixtures {

// A GIF of `delays.size()` frames of `size`, each frame a different shade; a delay of none writes the frame
// without a graphic control block.
QByteArray gif(QSize size, const QList<std::optional<int>>& delays);
// A GIF of `frames` frames, each stating `centiseconds`.
QByteArray gif(QSize size, int frames, int centiseconds);

// A picture of one colour in `format` ("PNG", "JPEG"), optionally with a stated orientation.
QByteArray picture(QSize size, const char* format = "PNG", QColor colour = QColor(200, 60, 90),
                   QImageIOHandler::Transformations orientation = QImageIOHandler::TransformationNone);

} // namespace DesignSystemFixtures
