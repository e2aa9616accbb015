#pragma once

#include "DesignSystem/Images/Image.h"

#include <QElapsedTimer>
#include <QQuickPaintedItem>
#include <QTimer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

Q_DECLARE_METATYPE(DesignSystem::ImageRef)

namespace DesignSystem {

// Shows a decoded image and plays it when it is animated, its frames at an even pace over its duration. The
// layout decides its size; its implicit size is the image's size in points. Assigning the image it already
// shows changes nothing, so a running animation does not restart. Takes no input: touches reach what is
// behind it.
class AnimatedImageView : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // A DesignSystem::ImageRef, as the image loaders hand it out.
    Q_PROPERTY(QVariant image READ imageVariant WRITE setImageVariant NOTIFY imageChanged)
    Q_PROPERTY(ContentMode contentMode READ contentMode WRITE setContentMode NOTIFY contentModeChanged)
    Q_PROPERTY(int currentFrame READ currentFrame NOTIFY currentFrameChanged)

public:
    enum ContentMode { Fit, Fill };
    Q_ENUM(ContentMode)

    explicit AnimatedImageView(QQuickItem* parent = nullptr);

    ImageRef image() const { return m_image; }
    void setImage(ImageRef image);
    QVariant imageVariant() const { return QVariant::fromValue(m_image); }
    void setImageVariant(const QVariant& image);
    ContentMode contentMode() const { return m_contentMode; }
    void setContentMode(ContentMode mode);
    int currentFrame() const { return m_frame; }

    void paint(QPainter* painter) override;

    // Where a picture of `picture` size is drawn in `bounds` for a content mode.
    static QRectF placement(QSizeF picture, QRectF bounds, ContentMode mode);

Q_SIGNALS:
    void imageChanged();
    void contentModeChanged();
    void currentFrameChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void restartAnimation();
    void tick();
    double frameSeconds() const;

    ImageRef m_image;
    ContentMode m_contentMode = Fit;
    int m_frame = 0;
    QTimer m_timer;
    QElapsedTimer m_clock;
};

} // namespace DesignSystem
