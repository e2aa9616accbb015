/*
 * The QML front for PreviewGeometry. It holds the preview's inputs, and each setter emits
 * inputsChanged and relays out only on a real change. relayout computes the picture size, then the
 * lines with the renderer's measure at the current scale, and emits layoutChanged. linesForView
 * flattens those lines into maps for QML. Between classBegin and componentComplete relayout does
 * nothing, so QML's initial bindings cause one layout at completion. An object made outside QML
 * starts settled.
 */
#include "MemePreviewLayout.h"

#include <QVariantMap>

namespace Parlor {

namespace {

QVariant optionalNumber(const std::optional<double>& value)
{
    // None becomes an invalid variant, which QML sees as null.
    return value ? QVariant(*value) : QVariant();
}

std::optional<qint64> wholeNumber(const QVariant& value)
{
    // A missing or null value gives none, and so does one toLongLong cannot convert.
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

} // namespace

MemePreviewLayout::MemePreviewLayout(QObject* parent) : QObject(parent) {}

QVariant MemePreviewLayout::layers() const
{
    return QVariant::fromValue(m_layers);
}

void MemePreviewLayout::setLayers(const QVariant& layers)
{
    // Anything that is not a list of layers (null before a document exists) is no layers.
    const auto next = layers.canConvert<QList<Domain::MemeLayer>>() ? layers.value<QList<Domain::MemeLayer>>()
                                                                     : QList<Domain::MemeLayer>{};
    // Comparing whole lists avoids a relayout when a binding delivers the same layers again.
    if (next == m_layers)
        return;
    m_layers = next;
    Q_EMIT inputsChanged();
    relayout();
}

void MemePreviewLayout::setPlaceholders(const QStringList& placeholders)
{
    if (placeholders == m_placeholders)
        return;
    m_placeholders = placeholders;
    Q_EMIT inputsChanged();
    relayout();
}

void MemePreviewLayout::setPixelWidth(const QVariant& width)
{
    if (width == m_pixelWidth)
        return;
    m_pixelWidth = width;
    Q_EMIT inputsChanged();
    relayout();
}

void MemePreviewLayout::setPixelHeight(const QVariant& height)
{
    if (height == m_pixelHeight)
        return;
    m_pixelHeight = height;
    Q_EMIT inputsChanged();
    relayout();
}

void MemePreviewLayout::setOfferedWidth(qreal width)
{
    if (width == m_offered.width())
        return;
    m_offered.setWidth(width);
    Q_EMIT inputsChanged();
    relayout();
}

void MemePreviewLayout::setOfferedHeight(qreal height)
{
    if (height == m_offered.height())
        return;
    m_offered.setHeight(height);
    Q_EMIT inputsChanged();
    relayout();
}

void MemePreviewLayout::setScale(qreal scale)
{
    if (scale == m_scale)
        return;
    m_scale = scale;
    Q_EMIT inputsChanged();
    relayout();
}

std::optional<Domain::PixelSize> MemePreviewLayout::pixelSize() const
{
    const auto width = wholeNumber(m_pixelWidth);
    const auto height = wholeNumber(m_pixelHeight);
    // A pixel size needs both numbers; with either missing, pictureSize falls back to a square
    // picture.
    if (!width || !height)
        return std::nullopt;
    return Domain::PixelSize{*width, *height};
}

void MemePreviewLayout::componentComplete()
{
    m_settled = true;
    relayout();
}

void MemePreviewLayout::relayout()
{
    if (!m_settled)
        return;
    // The picture comes first, because lines places the captions on it.
    m_picture = PreviewGeometry::pictureSize(pixelSize(), m_offered);
    // The measure is rebuilt on each relayout, so a new scale takes effect at once.
    m_lines = PreviewGeometry::lines(m_layers, m_placeholders, m_picture, PreviewGeometry::rendererMeasure(m_scale));
    Q_EMIT layoutChanged();
}

QVariantList MemePreviewLayout::linesForView() const
{
    QVariantList result;
    for (const PreviewLine& line : m_lines) {
        // The style goes out as a TextStyle variant, the form CaptionImageView's style property
        // accepts.
        result.append(QVariantMap{
            {"index", line.index},
            {"layerId", line.layerId},
            {"text", line.shownText},
            {"opacity", line.opacity},
            {"centerX", line.center.x()},
            {"centerY", line.center.y()},
            {"width", line.width},
            {"maxHeight", optionalNumber(line.maxHeight)},
            {"measuredHeight", line.measuredHeight},
            {"frameHeight", line.frameHeight()},
            {"style", QVariant::fromValue(line.style)},
        });
    }
    return result;
}

QVariant MemePreviewLayout::droppedCenter(qreal centerY, qreal translation) const
{
    // Uses the picture height of the last layout, so the fraction matches the lines QML is
    // showing.
    return optionalNumber(PreviewGeometry::droppedCenter(centerY, translation, m_picture.height()));
}

QVariant MemePreviewLayout::movedCenter(qreal centerY, bool up) const
{
    // true maps to Move::up, which subtracts the step and so moves the centre towards the top.
    return optionalNumber(PreviewGeometry::movedCenter(centerY, m_picture.height(),
                                                       up ? PreviewGeometry::Move::up : PreviewGeometry::Move::down));
}

} // namespace Parlor
