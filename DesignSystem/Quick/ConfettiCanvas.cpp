/*
 * A QML item that redraws a confetti burst from its properties. Each setter stores a changed
 * value, emits its signal and schedules a repaint. paint asks Confetti::piece about every index
 * below count, at the current elapsed time and canvas size. drawnPieces runs the same query only
 * to count the pieces that come back.
 */
#include "ConfettiCanvas.h"

#include "DesignSystem/Playful/Confetti.h"
#include "DesignSystem/Style/Typography.h"

#include <QFont>
#include <QPainter>

namespace DesignSystem {

ConfettiCanvas::ConfettiCanvas(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setAcceptedMouseButtons(Qt::NoButton);
}

void ConfettiCanvas::setPieces(const QStringList& pieces)
{
    if (m_pieces == pieces)
        return;
    m_pieces = pieces;
    Q_EMIT piecesChanged();
    update();
}

void ConfettiCanvas::setDuration(qreal duration)
{
    if (qFuzzyCompare(m_duration, duration))
        return;
    m_duration = duration;
    Q_EMIT durationChanged();
    update();
}

void ConfettiCanvas::setCount(int count)
{
    if (m_count == count)
        return;
    m_count = count;
    Q_EMIT countChanged();
    update();
}

void ConfettiCanvas::setElapsed(qreal elapsed)
{
    if (m_elapsed == elapsed)
        return;
    m_elapsed = elapsed;
    Q_EMIT elapsedChanged();
    update();
}

int ConfettiCanvas::drawnPieces() const
{
    if (m_elapsed < 0)
        return 0;
    int drawn = 0;
    for (int index = 0; index < m_count; ++index) {
        // With an empty pieces list, Confetti::piece returns nothing, so the count is 0.
        if (Confetti::piece(index, m_elapsed, size(), m_duration, int(m_pieces.size())))
            ++drawn;
    }
    return drawn;
}

void ConfettiCanvas::paint(QPainter* painter)
{
    // The empty-pieces check also protects the m_pieces.at lookup below.
    if (m_elapsed < 0 || m_pieces.isEmpty())
        return;
    painter->setRenderHint(QPainter::TextAntialiasing);
    for (int index = 0; index < m_count; ++index) {
        const std::optional<Confetti::Piece> piece =
            Confetti::piece(index, m_elapsed, size(), m_duration, int(m_pieces.size()));
        if (!piece)
            continue;
        // Each piece in its own copy of the state, so transforms do not add up.
        painter->save();
        painter->translate(piece->x, piece->y);
        painter->rotate(piece->rotationDegrees);
        painter->setOpacity(piece->opacity);
        // The font size is rounded to the nearest whole point, so 20.6 gives 21.
        painter->setFont(Typography::emojiFont(int(piece->fontSize + 0.5)));
        const QString& text = m_pieces.at(piece->textIndex);
        // A box four font sizes wide and two tall, centred on the translated origin, so the
        // rotation spins the glyph about its own centre.
        const QRectF box(-piece->fontSize * 2, -piece->fontSize, piece->fontSize * 4, piece->fontSize * 2);
        painter->drawText(box, Qt::AlignCenter, text);
        painter->restore();
    }
}

} // namespace DesignSystem
