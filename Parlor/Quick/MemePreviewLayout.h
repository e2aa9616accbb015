#pragma once

#include "Domain/Memes/MemeLayer.h"
#include "Domain/Memes/PixelSize.h"
#include "Parlor/Preview/PreviewGeometry.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace Parlor {

// The meme preview's geometry for QML: the displayed picture's size in the space offered and, for each caption
// line, what it shows and where (PreviewGeometry). Recomputed whenever an input changes.
class MemePreviewLayout : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // The composer's preview layers (a list of Domain::MemeLayer).
    Q_PROPERTY(QVariant layers READ layers WRITE setLayers NOTIFY inputsChanged)
    Q_PROPERTY(QStringList placeholders READ placeholders WRITE setPlaceholders NOTIFY inputsChanged)
    // The template's pixel size; null when it has none.
    Q_PROPERTY(QVariant pixelWidth READ pixelWidth WRITE setPixelWidth NOTIFY inputsChanged)
    Q_PROPERTY(QVariant pixelHeight READ pixelHeight WRITE setPixelHeight NOTIFY inputsChanged)
    Q_PROPERTY(qreal offeredWidth READ offeredWidth WRITE setOfferedWidth NOTIFY inputsChanged)
    Q_PROPERTY(qreal offeredHeight READ offeredHeight WRITE setOfferedHeight NOTIFY inputsChanged)
    // Pixels per point of the display.
    Q_PROPERTY(qreal scale READ scale WRITE setScale NOTIFY inputsChanged)

    Q_PROPERTY(qreal pictureWidth READ pictureWidth NOTIFY layoutChanged)
    Q_PROPERTY(qreal pictureHeight READ pictureHeight NOTIFY layoutChanged)
    // Per line: index, text (shown), opacity, centerX, centerY, width, maxHeight (null for none),
    // measuredHeight, frameHeight and style (a Domain::TextStyle).
    Q_PROPERTY(QVariantList lines READ linesForView NOTIFY layoutChanged)

public:
    explicit MemePreviewLayout(QObject* parent = nullptr);

    QVariant layers() const;
    void setLayers(const QVariant& layers);
    QStringList placeholders() const { return m_placeholders; }
    void setPlaceholders(const QStringList& placeholders);
    QVariant pixelWidth() const { return m_pixelWidth; }
    void setPixelWidth(const QVariant& width);
    QVariant pixelHeight() const { return m_pixelHeight; }
    void setPixelHeight(const QVariant& height);
    qreal offeredWidth() const { return m_offered.width(); }
    void setOfferedWidth(qreal width);
    qreal offeredHeight() const { return m_offered.height(); }
    void setOfferedHeight(qreal height);
    qreal scale() const { return m_scale; }
    void setScale(qreal scale);

    qreal pictureWidth() const { return m_picture.width(); }
    qreal pictureHeight() const { return m_picture.height(); }
    const QList<PreviewLine>& lines() const { return m_lines; }
    QVariantList linesForView() const;

    // Where a line centred at `centerY` lands after a vertical drag, as a fraction of the picture height;
    // null when no finite position results.
    Q_INVOKABLE QVariant droppedCenter(qreal centerY, qreal translation) const;
    // The same for the move actions: up or down by a tenth of the picture height.
    Q_INVOKABLE QVariant movedCenter(qreal centerY, bool up) const;

    // Made by QML, it lays out once all its first inputs are set.
    void classBegin() override { m_settled = false; }
    void componentComplete() override;

Q_SIGNALS:
    void inputsChanged();
    void layoutChanged();

private:
    std::optional<Domain::PixelSize> pixelSize() const;
    void relayout();

    QList<Domain::MemeLayer> m_layers;
    QStringList m_placeholders;
    QVariant m_pixelWidth;
    QVariant m_pixelHeight;
    QSizeF m_offered{0, PreviewGeometry::maximumHeight};
    qreal m_scale = 1;
    QSizeF m_picture;
    QList<PreviewLine> m_lines;
    bool m_settled = true;
};

} // namespace Parlor
