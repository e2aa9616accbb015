#pragma once

#include "Domain/Memes/TextStyle.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QSizeF>
#include <QString>
#include <QTextLayout>
#include <memory>
#include <optional>

namespace Rendering {

// A fitted caption: the transparent picture with the glyphs, its size and the point size it was laid out at.
struct CaptionImage {
    // Absent when there was nothing to draw or the bitmap could not be made.
    std::optional<QImage> image;
    // Width = the width asked for (not rounded); height = the fitted height with both insets (whole), 0 when
    // nothing was drawn. The bitmap is ceil(width) × max(height, 1) pixels.
    QSizeF size;
    double pointSize = 0;
};

// A text with one set of drawing attributes over all of it.
struct CaptionAttributes {
    // Line breaks of any kind become line separators, which the layout honours.
    QString text;
    QFont font;
    QColor fill;
    std::optional<QColor> outline;
    // The outline's pen width (4 % of the point size), drawn centred on the glyph edges over the fill.
    double strokeWidth = 0;
    Qt::Alignment alignment = Qt::AlignHCenter;
    double pointSize = 0;
};

// Text laid out with word wrapping in a given width (lines top-aligned from y = 0), ready to be measured and
// drawn. Long words that do not fit break between characters. Without a width, lines break only at line breaks
// and start at x = 0.
class CaptionText {
public:
    CaptionText(CaptionAttributes attributes, std::optional<double> width);

    // The height of all lines: their ascents, descents and leading.
    double height() const { return m_height; }
    const CaptionAttributes& attributes() const { return m_attributes; }

    // Draws the lines with their top-left at `origin`: fill, then the outline over the glyphs that have outlines;
    // colour glyphs (emoji) are drawn as they are.
    void draw(QPainter& painter, QPointF origin) const;

private:
    CaptionAttributes m_attributes;
    std::shared_ptr<QTextLayout> m_layout;
    double m_height = 0;
};

// Fits and draws captions. Lengths are pixels of the output picture; a caller drawing on screen multiplies its
// points by the display scale first. Text is laid out at 72 dpi, unhinted, so fractional sizes hold exactly.
namespace CaptionRenderer {

// Fits `text` into `width` (insets included), shrinking from pictureWidth × style.size by 0.92 per step until
// the longest word fits and, with `maxHeight`, the height does; never below the first size under a quarter of
// the start. Never fails; the result may carry no picture.
CaptionImage render(const QString& text, const Domain::TextStyle& style, double width,
                    std::optional<double> maxHeight, double pictureWidth);

// The attributes of a caption at a point size: the style's font (registering the bundled fonts first), fill,
// alignment and, with an outline, its colour and pen width.
CaptionAttributes attributedString(const QString& text, const Domain::TextStyle& style, double pointSize);

// The typographic width of the widest whitespace-separated word; 0 without words.
double longestWordWidth(const QString& text, const Domain::TextStyle& style, double pointSize);

// A new transparent bitmap of ceil(width) × max(height, 1) with the text drawn in the rectangle inset by
// `inset` on every side; none when the bitmap cannot be made.
std::optional<QImage> draw(const CaptionText& text, double inset, double height, double width);

// The width of `attributes`' text as one unwrapped line, and its font's ascent and descent.
struct LineMetrics {
    double width = 0;
    double ascent = 0;
    double descent = 0;
};
LineMetrics measureLine(const CaptionAttributes& attributes);

} // namespace CaptionRenderer

} // namespace Rendering
