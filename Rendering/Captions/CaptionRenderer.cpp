/*
 * Turns caption text and a text style into a bitmap of a given width. render shrinks the point
 * size step by step until every word fits on a line and, when a height cap is given, the wrapped
 * text fits within it. Each try builds attributes with attributedString, wraps them into a
 * CaptionText, and measures the widest word alone with measureLine. The chosen layout is drawn by
 * draw, which lays it out again at the bitmap's actual frame width; outline glyphs are filled and
 * stroked as one path, and colour-font runs are drawn on top.
 */
#include "Rendering/Captions/CaptionRenderer.h"

#include "Rendering/Drawing/DrawingContext.h"
#include "Rendering/Fonts/FontRegistry.h"
#include "Support/Text/ScalarIterator.h"
#include "Support/Text/Trimming.h"
#include "Support/Text/UnicodeProperties.h"

#include <QGlyphRun>
#include <QHash>
#include <QMutex>
#include <QPainterPath>
#include <QRawFont>
#include <QSet>
#include <QTextOption>
#include <algorithm>
#include <cmath>

namespace Rendering {

namespace {

// Each step multiplies the size by 0.92, stopping at a quarter of the starting size or after 18
// tries. Example: starting at 40 the floor is 10; step 16 gives about 10.5, and step 17 gives
// about 9.7, which is both under the floor and the last try.
constexpr double shrinkFactor = 0.92;
constexpr double floorFraction = 0.25;
constexpr int maxSteps = 18;

QColor colorOf(const Domain::RGBAColor& color)
{
    // Stored colours are not checked; the painter needs fractions in 0...1.
    const auto unit = [](double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; };
    return QColor::fromRgbF(float(unit(color.red)), float(unit(color.green)), float(unit(color.blue)),
                            float(unit(color.alpha)));
}

Qt::Alignment alignmentOf(Domain::CaptionAlignment alignment)
{
    switch (alignment) {
    case Domain::CaptionAlignment::leading:
        // AlignAbsolute pins leading and trailing to left and right, so right-to-left text does
        // not swap them; center is also the fallback for values outside the enum.
        return Qt::AlignLeft | Qt::AlignAbsolute;
    case Domain::CaptionAlignment::trailing:
        return Qt::AlignRight | Qt::AlignAbsolute;
    case Domain::CaptionAlignment::center:
        break;
    }
    return Qt::AlignHCenter;
}

// Every kind of line break becomes the separator the layout breaks lines at.
QString withLineSeparators(const QString& text)
{
    QString result = text;
    // The two-character pair is replaced first, so a CRLF becomes one separator rather than two.
    result.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    for (QChar& c : result) {
        if (c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator)
            c = QChar::LineSeparator;
    }
    return result;
}

std::shared_ptr<QTextLayout> layOut(const CaptionAttributes& attributes, std::optional<double> width,
                                    double* height)
{
    auto layout = std::make_shared<QTextLayout>(attributes.text, attributes.font, DrawingContext::layoutDevice());
    QTextOption option;
    // Without a width the text never wraps; with one it breaks at words, and anywhere inside a
    // word too long for the line.
    option.setWrapMode(width ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    option.setAlignment(attributes.alignment);
    option.setUseDesignMetrics(true);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    double y = 0;
    for (;;) {
        QTextLine line = layout->createLine();
        if (!line.isValid())
            break;
        // With leading included in each line's height, every line sits directly below the one
        // before and the returned height is their sum; a negative width is taken as zero.
        line.setLeadingIncluded(true);
        if (width)
            line.setLineWidth(std::max(0.0, *width));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout->endLayout();
    if (height)
        *height = y;
    return layout;
}

// Colour fonts (bitmap or layered emoji) have no outlines to stroke; they are drawn as the font draws them.
bool isColorFont(const QRawFont& font)
{
    // The cache is shared by every thread that draws, so reads and writes happen under the lock;
    // the key is the family and style names joined by a newline.
    static QMutex mutex;
    static QHash<QString, bool> known;
    const QString key = font.familyName() + u'\n' + font.styleName();
    QMutexLocker lock(&mutex);
    const auto found = known.constFind(key);
    if (found != known.constEnd())
        return *found;
    // A bitmap colour table (CBLC or sbix) or a layered COLR table marks the font as a colour
    // font.
    const bool color = !font.fontTable("CBLC").isEmpty() || !font.fontTable("sbix").isEmpty()
                       || !font.fontTable("COLR").isEmpty();
    known.insert(key, color);
    return color;
}

} // namespace

CaptionText::CaptionText(CaptionAttributes attributes, std::optional<double> width)
    : m_attributes(std::move(attributes))
{
    m_layout = layOut(m_attributes, width, &m_height);
}

void CaptionText::draw(QPainter& painter, QPointF origin) const
{
    QPainterPath outlined;
    // Winding fill keeps overlapping glyph contours filled, where even-odd would cancel them out.
    outlined.setFillRule(Qt::WindingFill);
    QList<QGlyphRun> colorRuns;
    for (int i = 0; i < m_layout->lineCount(); ++i) {
        const QList<QGlyphRun> runs = m_layout->lineAt(i).glyphRuns();
        for (const QGlyphRun& run : runs) {
            const QRawFont font = run.rawFont();
            if (isColorFont(font)) {
                colorRuns.append(run);
                continue;
            }
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            // The loop runs to the shorter list if the glyph and position counts differ; empty
            // paths, such as spaces, are skipped.
            for (qsizetype g = 0; g < glyphs.size() && g < positions.size(); ++g) {
                QPainterPath glyph = font.pathForGlyph(glyphs[g]);
                if (glyph.isEmpty())
                    continue;
                glyph.translate(positions[g] + origin);
                outlined.addPath(glyph);
            }
        }
    }
    painter.save();
    // The fill comes first and the stroke goes over it; colour runs are drawn last with the fill
    // colour as pen, so they sit above the outlines.
    painter.fillPath(outlined, m_attributes.fill);
    if (m_attributes.outline && m_attributes.strokeWidth > 0) {
        QPen pen(*m_attributes.outline, m_attributes.strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.strokePath(outlined, pen);
    }
    painter.setPen(m_attributes.fill);
    for (const QGlyphRun& run : colorRuns)
        painter.drawGlyphRun(origin, run);
    painter.restore();
}

namespace CaptionRenderer {

CaptionAttributes attributedString(const QString& text, const Domain::TextStyle& style, double pointSize)
{
    CaptionAttributes attributes;
    attributes.text = withLineSeparators(text);
    // FontRegistry::font registers the face (and the faces behind it) before it looks it up.
    attributes.font = FontRegistry::font(style.font.postScriptName, pointSize);
    attributes.fill = colorOf(style.fill);
    if (style.outline) {
        attributes.outline = colorOf(*style.outline);
        // The outline width scales with the size at 4% of the point size, e.g. 1.6 at 40 points.
        attributes.strokeWidth = pointSize * 0.04;
    }
    attributes.alignment = alignmentOf(style.alignment);
    attributes.pointSize = pointSize;
    return attributes;
}

LineMetrics measureLine(const CaptionAttributes& attributes)
{
    const std::shared_ptr<QTextLayout> layout = layOut(attributes, std::nullopt, nullptr);
    LineMetrics metrics;
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        // Each metric is the maximum over the lines, so multi-line text reports its widest line
        // rather than a sum.
        metrics.width = std::max(metrics.width, line.naturalTextWidth());
        metrics.ascent = std::max(metrics.ascent, line.ascent());
        metrics.descent = std::max(metrics.descent, line.descent());
    }
    return metrics;
}

double longestWordWidth(const QString& text, const Domain::TextStyle& style, double pointSize)
{
    QSet<QString> words;
    // Splits the text at each white-space scalar; the set measures a repeated word only once, so
    // "go go now" measures "go" and "now".
    Support::Text::ScalarIterator it(text);
    qsizetype wordStart = 0;
    while (it.hasNext()) {
        const qsizetype at = it.index();
        if (Support::Text::isWhiteSpace(it.next())) {
            if (at > wordStart)
                words.insert(text.mid(wordStart, at - wordStart));
            wordStart = it.index();
        }
    }
    if (text.size() > wordStart)
        words.insert(text.mid(wordStart));
    double widest = 0;
    for (const QString& word : std::as_const(words))
        widest = std::max(widest, measureLine(attributedString(word, style, pointSize)).width);
    return widest;
}

std::optional<QImage> draw(const CaptionText& text, double inset, double height, double width)
{
    std::optional<QImage> bitmap = DrawingContext::makeBitmap(width, std::max(height, 1.0));
    if (!bitmap)
        return std::nullopt;
    // The frame is the bitmap's real width minus one inset on each side.
    const double frameWidth = bitmap->width() - 2 * inset;
    // The frame is laid out again at its own width, as the bitmap is rounded up from the fitted width.
    const CaptionText framed(text.attributes(), frameWidth);
    QPainter painter(&*bitmap);
    DrawingContext::prepare(painter);
    framed.draw(painter, QPointF(inset, inset));
    painter.end();
    return bitmap;
}

CaptionImage render(const QString& caption, const Domain::TextStyle& style, double width,
                    std::optional<double> maxHeight, double pictureWidth)
{
    const QString text = style.allCaps ? Support::Text::uppercased(caption) : caption;
    // The starting size is a fraction of the picture's width: a size of 0.1 on a picture 600 wide
    // starts at 60 points, and anything not above 1 becomes 1.
    double start = pictureWidth * style.size;
    if (!(start > 1)) // also NaN
        start = 1;
    // Blank text, or a width of 1 or less, gives no image, a zero height and the starting size.
    if (Support::Text::isBlank(text) || !(width > 1))
        return {std::nullopt, QSizeF(width, 0), start};
    // Sizes no bitmap can have are refused before any layout or integer conversion.
    if (!std::isfinite(width) || width > DrawingContext::maxDimension || !std::isfinite(start)
        || start > DrawingContext::maxDimension)
        return {std::nullopt, QSizeF(width, 0), start};

    const double floor = start * floorFraction;
    double pointSize = start;
    for (int step = 0;; ++step) {
        // With an outline the inset is 1.5 times the stroke width (6% of the size) so the stroke
        // stays inside the bitmap; without one it is 4%.
        const double inset = style.outline ? pointSize * 4 / 100 * 1.5 : pointSize * 0.04;
        const double available = width - 2 * inset;
        CaptionText laidOut(attributedString(text, style, pointSize), available);
        const double height = std::ceil(2 * inset + laidOut.height());
        const double longest = longestWordWidth(text, style, pointSize);
        // The size is too big when the widest word cannot fit on a line or, under a cap, the
        // rounded-up height exceeds it.
        const bool tooBig = available < longest || (maxHeight && height > *maxHeight);
        // The size is kept when it fits, when it has reached the floor, or on the last try; in the
        // last two cases the text is drawn at that size even if it is still too big.
        if (!tooBig || pointSize <= floor || step + 1 >= maxSteps) {
            std::optional<QImage> image = draw(laidOut, inset, height, width);
            return {std::move(image), QSizeF(width, height), pointSize};
        }
        pointSize *= shrinkFactor;
    }
}

} // namespace CaptionRenderer

} // namespace Rendering
