/*
 * Declares the paintable tile item. All its properties share one change signal, and every setter
 * funnels through a single compare-and-assign helper.
 */
#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace DesignSystem {

// Draws one loading tile at clock time `time` (QML: DSLoadingTileCanvas; DSLoadingTile drives it): the
// skeleton fill, the passing highlight band while `animated`, the tile's emoji wobbling while `animated`, all
// clipped to a rounded rectangle.
class LoadingTileCanvas : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(DSLoadingTileCanvas)
    Q_PROPERTY(int index READ index WRITE setIndex NOTIFY changed)
    Q_PROPERTY(qreal cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY changed)
    Q_PROPERTY(bool showsEmoji READ showsEmoji WRITE setShowsEmoji NOTIFY changed)
    Q_PROPERTY(bool animated READ animated WRITE setAnimated NOTIFY changed)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY changed)
    Q_PROPERTY(QColor fill READ fill WRITE setFill NOTIFY changed)
    Q_PROPERTY(double time READ time WRITE setTime NOTIFY changed)
    Q_PROPERTY(QString emoji READ emoji NOTIFY changed)

public:
    explicit LoadingTileCanvas(QQuickItem* parent = nullptr);

    int index() const { return m_index; }
    void setIndex(int index);
    qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius);
    bool showsEmoji() const { return m_showsEmoji; }
    void setShowsEmoji(bool shows);
    bool animated() const { return m_animated; }
    void setAnimated(bool animated);
    bool dark() const { return m_dark; }
    void setDark(bool dark);
    QColor fill() const { return m_fill; }
    void setFill(const QColor& fill);
    double time() const { return m_time; }
    void setTime(double time);
    QString emoji() const;

    void paint(QPainter* painter) override;

Q_SIGNALS:
    // One signal serves every property, so any change makes QML re-read all of this item's bound
    // properties, emoji included.
    void changed();

private:
    // Writes the field only when it differs, then emits changed and schedules a repaint. Resending
    // an equal value, such as the same time, does nothing.
    template<typename T>
    void assign(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        Q_EMIT changed();
        update();
    }

    // Picks the emoji and sets the tile's offset in the shared cycle and in the wobble.
    int m_index = 0;
    qreal m_cornerRadius = 8;
    bool m_showsEmoji = true;
    // When false, no band is drawn and the emoji stays still.
    bool m_animated = true;
    bool m_dark = false;
    // The colour painted under the band and the emoji.
    QColor m_fill = Qt::lightGray;
    // Seconds on the shared clock; phase and wobble are computed from it.
    double m_time = 0;
};

} // namespace DesignSystem
