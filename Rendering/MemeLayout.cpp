/*
 * Works out the geometry of a rendered meme and how many pixels its background gets. make builds
 * the canvas from the picture size and, for band styles, a band sized to the measured band
 * caption. placement, margin, the caption sizes and frame then derive each layer's rectangle from
 * pictureRect and bandRect, so all drawing follows where the picture sits on the canvas.
 * operator== and qHash use the same exact, normalized fields, so layouts can serve as hash keys.
 */
#include "Rendering/MemeLayout.h"

#include <QHashFunctions>
#include <algorithm>
#include <cmath>

namespace Rendering {

namespace {
// Halves away from zero.
double rounded(double value)
{
    return std::round(value);
}
} // namespace

MemeLayout MemeLayout::make(Domain::MemeStyle style, QSizeF pictureSize, double bandTextHeight)
{
    const double w = pictureSize.width();
    const double h = pictureSize.height();
    if (!Domain::hasBand(style))
        return {QSizeF(w, h), QRectF(0, 0, w, h), std::nullopt};
    // The band holds the caption plus padding above and below, but is never lower than 12% of the
    // width, rounded to whole pixels. For w = 1000 and a caption 80 high: padding is round(40) =
    // 40, 80 + 80 = 160 beats 120, so the canvas is 1000 × (h + 160).
    const double bandHeight =
        rounded(std::max(bandTextHeight + 2 * rounded(bandPaddingFraction * w), 0.12 * w));
    const QSizeF canvas(w, h + bandHeight);
    // topOnly puts the band above and pushes the picture down by the band's height; every other
    // band style puts the band under the picture.
    if (style == Domain::MemeStyle::topOnly)
        return {canvas, QRectF(0, bandHeight, w, h), QRectF(0, 0, w, bandHeight)};
    return {canvas, QRectF(0, 0, w, h), QRectF(0, h, w, bandHeight)};
}

LayerPlacement MemeLayout::placement(const Domain::LayerTransform& transform) const
{
    return {QPointF(pictureRect.left() + transform.centerX * pictureRect.width(),
                    pictureRect.top() + transform.centerY * pictureRect.height()),
            transform.width * pictureRect.width()};
}

double MemeLayout::margin() const
{
    // Rounded to whole pixels: a picture 800 wide gets a margin of 24, which leaves a caption
    // width of 752.
    return rounded(marginFraction * pictureRect.width());
}

double MemeLayout::captionWidth() const
{
    return pictureRect.width() - 2 * margin();
}

double MemeLayout::captionMaxHeight() const
{
    return captionHeightFraction * pictureRect.height();
}

std::optional<QRectF> MemeLayout::frame(const Domain::MemeLayer::Placement& placement, double height) const
{
    const double m = margin();
    const double W = pictureRect.width();
    // Top and bottom frames are inset by the margin from the picture's sides and from its top or
    // bottom edge, so they follow pictureRect when the band shifts it.
    if (placement.isTop())
        return QRectF(pictureRect.left() + m, pictureRect.top() + m, W - 2 * m, height);
    if (placement.isBottom())
        return QRectF(pictureRect.left() + m, pictureRect.bottom() - m - height, W - 2 * m, height);
    if (placement.isBand() && bandRect) {
        // The band caption spans the band less the padding make added, centred vertically in the
        // band; its width equals bandTextWidth, the width the caption was measured at.
        const double padding = rounded(bandPaddingFraction * W);
        return QRectF(padding, bandRect->center().y() - height / 2, bandRect->width() - 2 * padding, height);
    }
    return std::nullopt;
}

double MemeLayout::bandTextWidth(double pictureWidth)
{
    // This must use the same padding as make and frame, or the measured caption height would not
    // fit the band that is drawn.
    return pictureWidth - 2 * rounded(bandPaddingFraction * pictureWidth);
}

QSize MemeLayout::outputSize(Domain::PreparedMedia::Kind kind, QSize pictureSize)
{
    using Kind = Domain::PreparedMedia::Kind;
    const double w = pictureSize.width();
    const double h = pictureSize.height();
    // A size that is unknown or empty falls back to 800 × 800.
    if (w <= 0 || h <= 0)
        return QSize(800, 800);
    double width = 0;
    double limit = 1280;
    // Stills are scaled up or down to 800–1280 pixels wide, animations to 320–480, and videos are
    // only scaled down, to 720. A height over the limit (2400 for stills, 1280 otherwise) scales
    // the width back. For example, a 1000 × 5000 still has width 1000 and height 5000 > 2400, so
    // its width becomes round(1000 · 2400 / 5000) = 480.
    switch (kind) {
    case Kind::still:
        width = std::clamp(w, 800.0, 1280.0);
        limit = 2400;
        break;
    case Kind::animated:
        width = std::clamp(w, 320.0, 480.0);
        break;
    case Kind::video:
        width = std::min(w, 720.0);
        break;
    }
    double height = rounded(h * width / w);
    if (height > limit) {
        width = rounded(w * limit / h);
        height = limit;
    }
    // Extreme aspect ratios would otherwise round a side down to nothing; every picture keeps at least one
    // pixel (two for the even sizes video needs).
    const bool even = kind != Kind::still;
    const double least = even ? 2 : 1;
    width = std::max(width, least);
    height = std::max(height, least);
    if (even) {
        // Rounds down to even sides: a 1921 × 1081 video gives 720 × round(405.16) = 720 × 405,
        // then 720 × 404.
        width = std::floor(width / 2) * 2;
        height = std::floor(height / 2) * 2;
    }
    return QSize(int(width), int(height));
}

namespace {
bool sameRect(const QRectF& a, const QRectF& b)
{
    const QRectF first = a.normalized();
    const QRectF second = b.normalized();
    return first.x() == second.x() && first.y() == second.y() && first.width() == second.width()
        && first.height() == second.height();
}
} // namespace

bool MemeLayout::operator==(const MemeLayout& other) const
{
    // Band presence must match before the two band rectangles are compared.
    return canvasSize.width() == other.canvasSize.width() && canvasSize.height() == other.canvasSize.height()
        && sameRect(pictureRect, other.pictureRect) && bandRect.has_value() == other.bandRect.has_value()
        && (!bandRect || sameRect(*bandRect, *other.bandRect));
}

size_t qHash(const MemeLayout& layout, size_t seed)
{
    const QRectF picture = layout.pictureRect.normalized();
    // Hashes the same normalized fields that operator== compares, plus a band-presence flag, so
    // equal layouts hash alike.
    seed = qHashMulti(seed, layout.canvasSize.width(), layout.canvasSize.height(), picture.x(), picture.y(),
                      picture.width(), picture.height(), layout.bandRect.has_value() ? 1 : 0);
    if (layout.bandRect) {
        const QRectF band = layout.bandRect->normalized();
        seed = qHashMulti(seed, band.x(), band.y(), band.width(), band.height());
    }
    return seed;
}

} // namespace Rendering
