/*
 * Renders the sample pictures in memory with QPainter: drawScene paints one still image for a
 * Scene value, and drawLoop paints a list of frames for a Loop value, each frame worked out from
 * its fraction t of the way through the loop. Every painter works in the image's own pixel size.
 * Most coordinates are fractions of the width or height, while some fixed pixel offsets keep the
 * same size whatever the canvas. The file-local helpers (gradient fill, star and heart paths, one
 * painter per scene) share no state, and each call builds fresh images.
 */
#include "tools/sample-server/SamplePictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

namespace SampleServer {

namespace {

// Takes a 0xRRGGBB literal. QColor::fromRgb ignores QRgb's alpha byte, so every colour built here
// is opaque.
QColor rgb(int value)
{
    return QColor::fromRgb(QRgb(value));
}

// Fills the whole canvas with a vertical gradient, `top` at y 0 and `bottom` at the last row. Most
// painters call it first so that later shapes paint over it.
void sky(QPainter& p, QSizeF s, QColor top, QColor bottom)
{
    QLinearGradient gradient(0, 0, 0, s.height());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    p.fillRect(QRectF(QPointF(0, 0), s), gradient);
}

// Builds a closed outline of 2·points vertices, π/points apart, alternating between outer (even i)
// and inner (odd i) radius. The −π/2 term puts vertex 0 straight up, because screen y grows
// downward, and `turn` rotates the whole star. For example, points 5 gives 10 vertices 36° apart.
QPainterPath star(QPointF center, double outer, double inner, int points, double turn = 0)
{
    QPainterPath path;
    for (int i = 0; i < points * 2; ++i) {
        const double angle = turn - M_PI / 2 + i * M_PI / points;
        const double radius = i % 2 == 0 ? outer : inner;
        const QPointF point(center.x() + radius * std::cos(angle), center.y() + radius * std::sin(angle));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

// Two mirrored cubics run from the bottom point at y + 0.35·size to the notch at y − 0.35·size and
// back, so the shape scales about `center` with `size`.
QPainterPath heart(QPointF center, double size)
{
    QPainterPath path;
    const double x = center.x();
    const double y = center.y();
    path.moveTo(x, y + size * 0.35);
    path.cubicTo(x - size * 0.9, y - size * 0.25, x - size * 0.35, y - size * 0.85, x, y - size * 0.35);
    path.cubicTo(x + size * 0.35, y - size * 0.85, x + size * 0.9, y - size * 0.25, x, y + size * 0.35);
    return path;
}

void drawSunrise(QPainter& p, QSizeF s)
{
    sky(p, s, rgb(0xff7e5f), rgb(0xfeb47b));
    p.setBrush(rgb(0xfff3b0));
    // Shapes from here on are fill-only, with no outline stroke; most painters make the same
    // choice.
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(s.width() * 0.5, s.height() * 0.62), s.width() * 0.14, s.width() * 0.14);
    QPainterPath hills;
    hills.moveTo(0, s.height());
    hills.lineTo(0, s.height() * 0.7);
    // Two quadratics form the ridge (control points at 50% and 90% height). The straight lines to
    // the bottom corners close the area that drawPath fills, which is painted after the disc and
    // covers it where they overlap.
    hills.quadTo(s.width() * 0.25, s.height() * 0.5, s.width() * 0.5, s.height() * 0.72);
    hills.quadTo(s.width() * 0.75, s.height() * 0.9, s.width(), s.height() * 0.66);
    hills.lineTo(s.width(), s.height());
    p.setBrush(rgb(0x3d7a4a));
    p.drawPath(hills);
}

void drawRocket(QPainter& p, QSizeF s)
{
    sky(p, s, rgb(0x0b1026), rgb(0x2b3a67));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // Forty dots step 97 and 53 pixels per index and wrap with fmod, giving the same scatter on
    // every call at a given size.
    for (int i = 0; i < 40; ++i)
        p.drawEllipse(QPointF(std::fmod(i * 97.0, s.width()), std::fmod(i * 53.0, s.height())), 1.5, 1.5);
    const double cx = s.width() / 2;
    QPainterPath body;
    body.moveTo(cx, s.height() * 0.15);
    // The body is two mirrored cubics joining a nose at 15% height to a flat base at 70%. Its
    // sideways offsets are fixed pixels (±40 to ±60), so its width does not follow the canvas.
    body.cubicTo(cx + 60, s.height() * 0.3, cx + 50, s.height() * 0.6, cx + 40, s.height() * 0.7);
    body.lineTo(cx - 40, s.height() * 0.7);
    body.cubicTo(cx - 50, s.height() * 0.6, cx - 60, s.height() * 0.3, cx, s.height() * 0.15);
    p.setBrush(rgb(0xe8e8f0));
    p.drawPath(body);
    p.setBrush(rgb(0x4fc3f7));
    p.drawEllipse(QPointF(cx, s.height() * 0.38), 18, 18);
    p.setBrush(rgb(0xff9800));
    p.drawPolygon(QPolygonF{{cx - 30, s.height() * 0.7}, {cx + 30, s.height() * 0.7}, {cx, s.height() * 0.92}});
}

void drawCactus(QPainter& p, QSizeF s)
{
    sky(p, s, rgb(0x87ceeb), rgb(0xf6e3b4));
    p.setPen(Qt::NoPen);
    p.setBrush(rgb(0xe2b66b));
    p.drawRect(QRectF(0, s.height() * 0.72, s.width(), s.height() * 0.28));
    p.setBrush(rgb(0x2e8b57));
    const double cx = s.width() * 0.5;
    // Corner radii are half the piece's width, which gives round ends. Each arm is an upright
    // piece plus a 24-pixel-tall bar reaching into the trunk (cx−80 to cx−10 on the left, cx+10 to
    // cx+80 on the right).
    p.drawRoundedRect(QRectF(cx - 22, s.height() * 0.25, 44, s.height() * 0.55), 22, 22);
    p.drawRoundedRect(QRectF(cx - 80, s.height() * 0.42, 30, s.height() * 0.2), 15, 15);
    p.drawRoundedRect(QRectF(cx - 80, s.height() * 0.56, 70, 24), 12, 12);
    p.drawRoundedRect(QRectF(cx + 50, s.height() * 0.35, 30, s.height() * 0.2), 15, 15);
    p.drawRoundedRect(QRectF(cx + 10, s.height() * 0.49, 70, 24), 12, 12);
    p.setBrush(rgb(0xfff176));
    p.drawEllipse(QPointF(s.width() * 0.85, s.height() * 0.15), 30, 30);
}

void drawCoffee(QPainter& p, QSizeF s)
{
    sky(p, s, rgb(0xf5e6d3), rgb(0xd7b899));
    p.setPen(Qt::NoPen);
    p.setBrush(rgb(0x8d6e63));
    p.drawRect(QRectF(0, s.height() * 0.78, s.width(), s.height() * 0.22));
    const QRectF mug(s.width() * 0.3, s.height() * 0.4, s.width() * 0.34, s.height() * 0.4);
    p.setBrush(rgb(0xffffff));
    p.drawRoundedRect(mug, 18, 18);
    p.setPen(QPen(rgb(0xffffff), 14));
    p.setBrush(Qt::NoBrush);
    // The handle is an unfilled ellipse stroked 14 pixels wide, with its centre 10 pixels right of
    // the mug. Its left 24 pixels overlap the mug, and the stroke uses the mug's own fill colour,
    // so the overlap blends in.
    p.drawEllipse(QPointF(mug.right() + 10, mug.center().y()), 34, 40);
    p.setPen(QPen(rgb(0x6d4c41), 6, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 3; ++i) {
        QPainterPath steam;
        // Three strokes sit at 25%, 50% and 75% of the mug's width, each an S-curve rising from 10
        // to 90 pixels above the mug's top.
        const double x = mug.left() + mug.width() * (0.25 + 0.25 * i);
        steam.moveTo(x, mug.top() - 10);
        steam.cubicTo(x - 15, mug.top() - 40, x + 15, mug.top() - 60, x, mug.top() - 90);
        p.drawPath(steam);
    }
}

void drawButton(QPainter& p, QSizeF s)
{
    sky(p, s, rgb(0x607d8b), rgb(0x37474f));
    p.setPen(Qt::NoPen);
    p.setBrush(rgb(0x263238));
    p.drawRoundedRect(QRectF(s.width() * 0.2, s.height() * 0.45, s.width() * 0.6, s.height() * 0.35), 20, 20);
    // The gradient centre at 50% height lies above the ellipse centre at 55%, so the first colour
    // stop falls toward the upper part of the ellipse.
    QRadialGradient glow(QPointF(s.width() / 2, s.height() * 0.5), s.width() * 0.2);
    glow.setColorAt(0, rgb(0xff5252));
    glow.setColorAt(1, rgb(0xb71c1c));
    p.setBrush(glow);
    p.drawEllipse(QPointF(s.width() / 2, s.height() * 0.55), s.width() * 0.18, s.width() * 0.12);
}

void drawCity(QPainter& p, QSizeF s)
{
    sky(p, s, rgb(0x1a1a40), rgb(0x4a3b7a));
    p.setPen(Qt::NoPen);
    p.setBrush(rgb(0xfffde7));
    p.drawEllipse(QPointF(s.width() * 0.8, s.height() * 0.2), 30, 30);
    // Building widths cycle through these nine values. The loop adds buildings until x reaches the
    // right edge, so the last one may run past it. Each building is drawn 4 pixels narrower than
    // its step, leaving a gap.
    const double widths[] = {70, 50, 90, 60, 80, 55, 75, 65, 85};
    double x = 0;
    int i = 0;
    while (x < s.width()) {
        const double w = widths[i % 9];
        // (i·7) % 6 ranges over 0–5, so heights span 35% to 60% of the canvas. For example, i 1
        // gives 7 % 6 = 1, which is 40%, and i 2 gives 14 % 6 = 2, which is 45%.
        const double h = s.height() * (0.35 + 0.05 * ((i * 7) % 6));
        p.setBrush(rgb(0x0d0d26));
        p.drawRect(QRectF(x, s.height() - h, w - 4, h));
        p.setBrush(rgb(0xffd54f));
        // Windows lie on a 16-by-22-pixel grid inside the building. A window is drawn only where
        // int(wx + wy)/7 is not a multiple of 3, a fixed pattern that repeats the same on every
        // call.
        for (double wy = s.height() - h + 12; wy < s.height() - 12; wy += 22)
            for (double wx = x + 8; wx < x + w - 16; wx += 16)
                if ((int(wx + wy) / 7) % 3 != 0)
                    p.drawRect(QRectF(wx, wy, 7, 10));
        x += w;
        ++i;
    }
}

void drawPizza(QPainter& p, QSizeF s)
{
    sky(p, s, rgb(0xfff8e1), rgb(0xffe0b2));
    p.setPen(Qt::NoPen);
    const QPointF tip(s.width() * 0.5, s.height() * 0.85);
    p.setBrush(rgb(0xffca28));
    p.drawPolygon(QPolygonF{{s.width() * 0.2, s.height() * 0.25}, {s.width() * 0.8, s.height() * 0.25}, tip});
    p.setBrush(rgb(0xd7a26b));
    // The rounded bar is drawn after the triangle and covers its top edge. The spots below are
    // fractions of the canvas with a fixed 20-pixel radius.
    p.drawRoundedRect(QRectF(s.width() * 0.17, s.height() * 0.18, s.width() * 0.66, s.height() * 0.1), 20, 20);
    p.setBrush(rgb(0xc62828));
    const QPointF spots[] = {{0.42, 0.38}, {0.58, 0.42}, {0.5, 0.58}, {0.36, 0.3}, {0.64, 0.3}};
    for (const QPointF& spot : spots)
        p.drawEllipse(QPointF(s.width() * spot.x(), s.height() * spot.y()), 20, 20);
}

void drawStorm(QPainter& p, QSizeF s)
{
    sky(p, s, rgb(0x37474f), rgb(0x78909c));
    p.setPen(Qt::NoPen);
    p.setBrush(rgb(0xfff176));
    // Seven points zigzag from the top edge down to a tip at 50% width, 55% height.
    p.drawPolygon(QPolygonF{{s.width() * 0.6, 0}, {s.width() * 0.52, s.height() * 0.3},
                            {s.width() * 0.58, s.height() * 0.3}, {s.width() * 0.5, s.height() * 0.55},
                            {s.width() * 0.66, s.height() * 0.22}, {s.width() * 0.6, s.height() * 0.22},
                            {s.width() * 0.68, 0}});
    QPainterPath sea;
    sea.moveTo(0, s.height());
    sea.lineTo(0, s.height() * 0.65);
    // Each segment spans an eighth of the width, with control heights alternating between 72% and
    // 58% around a 65% baseline.
    for (int i = 0; i <= 8; ++i)
        sea.quadTo(s.width() * (i + 0.5) / 8, s.height() * (i % 2 ? 0.58 : 0.72), s.width() * (i + 1) / 8,
                   s.height() * 0.65);
    sea.lineTo(s.width(), s.height());
    p.setBrush(rgb(0x1565c0));
    p.drawPath(sea);
    // The trapezoid spans 62%–70% height across the 65% sea line and is drawn after the sea, so it
    // covers the sea where they overlap.
    p.setBrush(rgb(0x8d6e63));
    p.drawPolygon(QPolygonF{{s.width() * 0.2, s.height() * 0.62}, {s.width() * 0.36, s.height() * 0.62},
                            {s.width() * 0.33, s.height() * 0.7}, {s.width() * 0.23, s.height() * 0.7}});
}

void drawChart(QPainter& p, QSizeF s)
{
    p.fillRect(QRectF(QPointF(0, 0), s), rgb(0xfafafa));
    p.setPen(QPen(rgb(0x9e9e9e), 3));
    p.drawLine(QPointF(40, 20), QPointF(40, s.height() - 40));
    p.drawLine(QPointF(40, s.height() - 40), QPointF(s.width() - 20, s.height() - 40));
    p.setPen(Qt::NoPen);
    const double heights[] = {0.15, 0.25, 0.2, 0.4, 0.55, 0.75};
    // The bars share the width minus 100 pixels, and each bar takes 70% of its slot, starting at x
    // 60. For example, width 600 gives slots of 500/6 ≈ 83.3 and bars ≈ 58.3 wide. Heights are
    // fractions of the height minus 80.
    const double bar = (s.width() - 100) / 6;
    for (int i = 0; i < 6; ++i) {
        p.setBrush(i == 5 ? rgb(0x43a047) : rgb(0x90caf9));
        const double h = (s.height() - 80) * heights[i];
        p.drawRect(QRectF(60 + i * bar, s.height() - 40 - h, bar * 0.7, h));
    }
    p.setPen(QPen(rgb(0xe53935), 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF{{60, s.height() - 90}, {s.width() * 0.5, s.height() * 0.55}, {s.width() - 60, 50}});
}

void drawDoors(QPainter& p, QSizeF s)
{
    p.fillRect(QRectF(QPointF(0, 0), s), rgb(0xd7ccc8));
    p.setPen(Qt::NoPen);
    p.setBrush(rgb(0xa1887f));
    p.drawRect(QRectF(0, s.height() * 0.85, s.width(), s.height() * 0.15));
    const QColor colors[] = {rgb(0x1e88e5), rgb(0xe53935)};
    for (int i = 0; i < 2; ++i) {
        // Doors start at 12% and 58% of the width (0.12 + 0.46·i) and are each 30% wide. The knob
        // sits 18 pixels in from the right edge, at mid-height.
        const QRectF door(s.width() * (0.12 + 0.46 * i), s.height() * 0.3, s.width() * 0.3, s.height() * 0.55);
        p.setBrush(colors[i]);
        p.drawRect(door);
        p.setBrush(rgb(0xffd54f));
        p.drawEllipse(QPointF(door.right() - 18, door.center().y()), 7, 7);
    }
}

void drawCat(QPainter& p, QSizeF s)
{
    sky(p, s, rgb(0xb3e5fc), rgb(0xe1f5fe));
    p.setPen(Qt::NoPen);
    const QPointF c(s.width() / 2, s.height() * 0.58);
    // Sizing from the smaller dimension keeps the head the same shape on wide or tall canvases.
    // The ears are drawn first so that the head covers their bases.
    const double r = std::min(s.width(), s.height()) * 0.3;
    p.setBrush(rgb(0xffa726));
    p.drawPolygon(QPolygonF{{c.x() - r * 0.9, c.y() - r * 0.3}, {c.x() - r * 0.75, c.y() - r * 1.25},
                            {c.x() - r * 0.2, c.y() - r * 0.8}});
    p.drawPolygon(QPolygonF{{c.x() + r * 0.9, c.y() - r * 0.3}, {c.x() + r * 0.75, c.y() - r * 1.25},
                            {c.x() + r * 0.2, c.y() - r * 0.8}});
    p.drawEllipse(c, r, r * 0.85);
    // Closed, sleepy eyes.
    p.setPen(QPen(rgb(0x4e342e), 5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree. A start of 180° with a counter-clockwise sweep of 180°
    // gives the lower half of each small ellipse.
    p.drawArc(QRectF(c.x() - r * 0.55, c.y() - r * 0.3, r * 0.35, r * 0.2), 180 * 16, 180 * 16);
    p.drawArc(QRectF(c.x() + r * 0.2, c.y() - r * 0.3, r * 0.35, r * 0.2), 180 * 16, 180 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(rgb(0xf06292));
    p.drawEllipse(QPointF(c.x(), c.y() + r * 0.1), r * 0.08, r * 0.06);
}

void drawTrafficLight(QPainter& p, QSizeF s)
{
    sky(p, s, rgb(0x90a4ae), rgb(0xcfd8dc));
    p.setPen(Qt::NoPen);
    p.setBrush(rgb(0x424242));
    p.drawRect(QRectF(s.width() * 0.47, s.height() * 0.6, s.width() * 0.06, s.height() * 0.4));
    const QRectF box(s.width() * 0.3, s.height() * 0.08, s.width() * 0.4, s.height() * 0.55);
    p.setBrush(rgb(0x212121));
    p.drawRoundedRect(box, 24, 24);
    const QColor lights[] = {rgb(0xff1744), rgb(0x5d4037), rgb(0x2e7d32)};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(lights[i]);
        // The three discs sit at 18%, 50% and 82% of the box height, each with a radius of 30% of
        // the box width.
        p.drawEllipse(QPointF(box.center().x(), box.top() + box.height() * (0.18 + 0.32 * i)), box.width() * 0.3,
                      box.width() * 0.3);
    }
}

} // namespace

QImage drawScene(Scene scene, QSize size)
{
    // A Format_RGB32 QImage starts with uninitialised pixels, so the white fill gives a defined
    // background under any scene that leaves gaps.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QSizeF s(size);
    switch (scene) {
    case Scene::sunrise: drawSunrise(p, s); break;
    case Scene::rocket: drawRocket(p, s); break;
    case Scene::cactus: drawCactus(p, s); break;
    case Scene::coffee: drawCoffee(p, s); break;
    case Scene::button: drawButton(p, s); break;
    case Scene::city: drawCity(p, s); break;
    case Scene::pizza: drawPizza(p, s); break;
    case Scene::storm: drawStorm(p, s); break;
    case Scene::chart: drawChart(p, s); break;
    case Scene::doors: drawDoors(p, s); break;
    case Scene::cat: drawCat(p, s); break;
    case Scene::trafficLight: drawTrafficLight(p, s); break;
    }
    return image;
}

QList<QImage> drawLoop(Loop loop, QSize size, int frameCount)
{
    QList<QImage> frames;
    const QSizeF s(size);
    const QPointF center(s.width() / 2, s.height() / 2);
    for (int frame = 0; frame < frameCount; ++frame) {
        // t = frame/frameCount runs from 0 up to, but not including, 1, so the step after the last
        // frame would equal frame 0. For example, 10 frames give t = 0, 0.1, …, 0.9. A frameCount
        // of 0 or less returns an empty list.
        const double t = double(frame) / frameCount;
        QImage image(size, QImage::Format_RGB32);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        switch (loop) {
        case Loop::spinningStar:
            sky(p, s, rgb(0x311b92), rgb(0x7c4dff));
            p.setBrush(rgb(0xffeb3b));
            // Rotating by t·2π/5 turns the star 72° over the loop. A five-point star looks the
            // same after 72°, so the last frame leads back into the first.
            p.drawPath(star(center, s.height() * 0.38, s.height() * 0.16, 5, t * 2 * M_PI / 5));
            break;
        case Loop::bouncingBall: {
            sky(p, s, rgb(0xe0f7fa), rgb(0x80deea));
            // |sin(tπ)| goes from 0 up to 1 at t 0.5 and back down. The ball starts and ends
            // resting on the ground line at 85% height and peaks 55% of the height above it.
            const double height = std::abs(std::sin(t * M_PI));
            p.setBrush(rgb(0x8d6e63));
            p.drawRect(QRectF(0, s.height() * 0.85, s.width(), s.height() * 0.15));
            p.setBrush(rgb(0xff5722));
            p.drawEllipse(QPointF(center.x(), s.height() * 0.85 - 28 - height * s.height() * 0.55), 28, 28);
            break;
        }
        case Loop::pulsingHeart: {
            sky(p, s, rgb(0xfce4ec), rgb(0xf8bbd0));
            // The scale swings ±15% over one sine period per loop.
            const double beat = 1 + 0.15 * std::sin(t * 2 * M_PI);
            p.setBrush(rgb(0xe91e63));
            p.drawPath(heart(center, s.height() * 0.45 * beat));
            break;
        }
        case Loop::rainbowWave:
            for (int band = 0; band < 7; ++band) {
                QPainterPath wave;
                const double y = s.height() * (band + 0.5) / 7;
                wave.moveTo(0, y);
                // Each band is sampled every 8 pixels and shifted by a whole wavelength over the
                // loop. Pens are a seventh of the height plus 4 pixels wide, so neighbouring bands
                // overlap.
                for (int x = 0; x <= int(s.width()); x += 8)
                    wave.lineTo(x, y + 10 * std::sin((x / s.width() + t) * 2 * M_PI));
                p.setPen(QPen(QColor::fromHsvF(band / 7.0, 0.8, 1.0), s.height() / 7 + 4));
                p.drawPath(wave);
            }
            break;
        case Loop::blinkingEyes: {
            sky(p, s, rgb(0x212121), rgb(0x424242));
            // The eyes are open while t ≤ 0.8 and squeezed to 10% height for the rest of the loop.
            // The pupils are skipped while the eyes are squeezed and otherwise sway 8 pixels with
            // sin(2πt).
            const double open = t > 0.8 ? 0.1 : 1.0;
            p.setBrush(Qt::white);
            for (const double dx : {-0.2, 0.2})
                p.drawEllipse(QPointF(center.x() + dx * s.width(), center.y()), 36, 36 * open);
            p.setBrush(Qt::black);
            if (open > 0.5)
                for (const double dx : {-0.2, 0.2})
                    p.drawEllipse(QPointF(center.x() + dx * s.width() + 8 * std::sin(t * 2 * M_PI), center.y()), 14,
                                  14);
            break;
        }
        }
        // Painting ends before the image is copied into the list, so each stored frame is finished
        // and the painter no longer holds the image.
        p.end();
        frames.append(image);
    }
    return frames;
}

} // namespace SampleServer
