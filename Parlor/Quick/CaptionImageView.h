#pragma once

#include "Domain/Memes/TextStyle.h"

#include <QImage>
#include <QQuickPaintedItem>
#include <QSizeF>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace Parlor {

// One caption drawn by the renderer's own caption drawing at the display's pixel density, centred in the item.
// Draws nothing for blank text or a box of one pixel or less.
class CaptionImageView : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY inputsChanged)
    // A Domain::TextStyle, as the preview layout hands it out.
    Q_PROPERTY(QVariant style READ style WRITE setStyle NOTIFY inputsChanged)
    // The caption box's width, its height limit (null for none) and the picture's width, in points.
    Q_PROPERTY(qreal boxWidth READ boxWidth WRITE setBoxWidth NOTIFY inputsChanged)
    Q_PROPERTY(QVariant maxHeight READ maxHeight WRITE setMaxHeight NOTIFY inputsChanged)
    Q_PROPERTY(qreal pictureWidth READ pictureWidth WRITE setPictureWidth NOTIFY inputsChanged)
    // The drawn caption's size in points; empty when nothing is drawn.
    Q_PROPERTY(QSizeF drawnSize READ drawnSize NOTIFY drawnChanged)
    Q_PROPERTY(bool hasBitmap READ hasBitmap NOTIFY drawnChanged)

public:
    explicit CaptionImageView(QQuickItem* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    QVariant style() const;
    void setStyle(const QVariant& style);
    qreal boxWidth() const { return m_boxWidth; }
    void setBoxWidth(qreal width);
    QVariant maxHeight() const;
    void setMaxHeight(const QVariant& maxHeight);
    qreal pictureWidth() const { return m_pictureWidth; }
    void setPictureWidth(qreal width);

    QSizeF drawnSize() const { return m_drawnSize; }
    bool hasBitmap() const { return !m_bitmap.isNull(); }
    // The bitmap at the display's density, for tests and screenshots.
    QImage bitmap() const { return m_bitmap; }

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void inputsChanged();
    void drawnChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void redraw();
    double scale() const;

    QString m_text;
    Domain::TextStyle m_style;
    qreal m_boxWidth = 0;
    std::optional<double> m_maxHeight;
    qreal m_pictureWidth = 0;
    QImage m_bitmap;
    QSizeF m_pixelSize;
    QSizeF m_drawnSize;
};

} // namespace Parlor
