#include "Rendering/Export/WatermarkStampDrawing.h"

#include "Rendering/Drawing/DrawingContext.h"

#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using namespace Rendering;

TEST(WatermarkStamp, MeasuresScaleWithThePictureAboveTheirFloors)
{
    struct Case {
        double width, fontSize, lineWidth;
    };
    for (const Case& c : {Case{200, 12, 1.6}, Case{100, 12, 1.5}, Case{1000, 45, 8}}) {
        const WatermarkStampMeasures m = WatermarkStampMeasures::forWidth(c.width);
        EXPECT_DOUBLE_EQ(m.fontSize, c.fontSize) << c.width;
        EXPECT_DOUBLE_EQ(m.lineWidth, c.lineWidth) << c.width;
        EXPECT_DOUBLE_EQ(m.shadowBlur, c.fontSize / 4) << c.width;
    }
    EXPECT_DOUBLE_EQ(WatermarkStampMeasures::forWidth(200).cornerRadius, 4.4);
}

TEST(WatermarkStamp, IsCentredOnThePictureAndRisesToTheRight)
{
    // A 200-pixel picture on a larger canvas: the stamp centres on the picture, not on the canvas.
    std::optional<QImage> canvas = DrawingContext::makeBitmap(300, 260);
    ASSERT_TRUE(canvas);
    const QRectF picture(40, 20, 200, 200);
    {
        QPainter painter(&*canvas);
        drawWatermarkStamp(painter, picture);
    }
    // The stamp's own pixels are white at 60 % (premultiplied: about 153 in every channel).
    double sumX = 0, sumY = 0, count = 0;
    double leftY = 0, leftCount = 0, rightY = 0, rightCount = 0, leftX = 0, rightX = 0;
    for (int y = 0; y < canvas->height(); ++y)
        for (int x = 0; x < canvas->width(); ++x) {
            const QRgb p = canvas->pixel(x, y);
            if (qAlpha(p) < 120 || qRed(p) < 120)
                continue;
            sumX += x, sumY += y, ++count;
            if (x < 110)
                leftY += y, leftX += x, ++leftCount;
            if (x > 170)
                rightY += y, rightX += x, ++rightCount;
        }
    ASSERT_GT(count, 100);
    EXPECT_NEAR(sumX / count, picture.center().x(), 3);
    EXPECT_NEAR(sumY / count, picture.center().y(), 3);
    ASSERT_GT(leftCount, 10);
    ASSERT_GT(rightCount, 10);
    // Turned 12 degrees counter-clockwise on the picture: the right end is higher (smaller y).
    const double rise = (leftY / leftCount) - (rightY / rightCount);
    const double run = (rightX / rightCount) - (leftX / leftCount);
    EXPECT_NEAR(std::atan2(rise, run) * 180 / std::numbers::pi, 12, 3);
    // The soft shadow darkens just outside the badge; corners far away stay untouched.
    EXPECT_EQ(canvas->pixel(0, 0), 0u);
}
