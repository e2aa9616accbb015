#pragma once

#include <QQuickPaintedItem>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace DesignSystem {

// Draws a confetti burst `elapsed` seconds after it began (QML: DSConfettiCanvas; DSConfetti drives it). Draws
// nothing before it begins (negative `elapsed`), after it, or without pieces. Every piece is recomputed from
// its index each frame; nothing is kept per piece.
class ConfettiCanvas : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(DSConfettiCanvas)
    Q_PROPERTY(QStringList pieces READ pieces WRITE setPieces NOTIFY piecesChanged)
    Q_PROPERTY(qreal duration READ duration WRITE setDuration NOTIFY durationChanged)
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY countChanged)
    Q_PROPERTY(qreal elapsed READ elapsed WRITE setElapsed NOTIFY elapsedChanged)
    Q_PROPERTY(int drawnPieces READ drawnPieces NOTIFY elapsedChanged)

public:
    explicit ConfettiCanvas(QQuickItem* parent = nullptr);

    QStringList pieces() const { return m_pieces; }
    void setPieces(const QStringList& pieces);
    qreal duration() const { return m_duration; }
    void setDuration(qreal duration);
    int count() const { return m_count; }
    void setCount(int count);
    qreal elapsed() const { return m_elapsed; }
    void setElapsed(qreal elapsed);
    // How many pieces the current frame shows.
    int drawnPieces() const;

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void piecesChanged();
    void durationChanged();
    void countChanged();
    void elapsedChanged();

private:
    QStringList m_pieces;
    qreal m_duration = 2;
    int m_count = 0;
    qreal m_elapsed = -1;
};

} // namespace DesignSystem
