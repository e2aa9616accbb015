/*
 * Tests overlayVideo, which draws a timeline of still and moving layers over a background video
 * and writes the result. It checks which decoded frames isH264Picture lets into the fast path that
 * blends in the frame's own planes. It also checks that this path and the RGB canvas path give
 * pictures alike, which audio tracks are carried over, that frame times and layer placement hold,
 * and that previews come out upright. Files without a picture must fail with noVideoTrack. Fixture
 * videos come from MediaFixtures and are checked by probing and decoding the output.
 */
#include "Rendering/Video/VideoOverlay.h"

#include "Rendering/Media/MediaFixtures.h"
#include "Rendering/QtPrinters.h"
#include "Rendering/RenderingError.h"
#include "Rendering/Video/MediaInput.h"
#include "Rendering/Video/VideoPreview.h"
#include "Rendering/Video/VideoTracks.h"
#include "Support/Kit/TemporaryFolder.h"

#include <QPainter>
#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
}

using namespace Rendering;

namespace {

using MediaFixtures::solid;

// A single slice holding one canvas-sized, fully transparent image, so the overlay leaves the
// background as it was.
OverlayTimeline stillTimeline(QSizeF canvas)
{
    return OverlayTimeline{canvas, {{solid(canvas.toSize(), Qt::transparent)}}};
}

// A background that changes from frame to frame: a colour ramp across, a shade down, a bar sliding along.
QImage rampFrame(int index, QSize size)
{
    // Red rises across the width and green down the height: at x = 160 of 320, red is 255 × 160 /
    // 320 = 127.
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(255 * x / size.width(), 255 * y / size.height(), 128));
    // The bar starts 9 pixels further along on each frame and wraps at the width. For example,
    // frame 40 starts at 360 % 320 = 40.
    QPainter(&image).fillRect(QRect(index * 9 % size.width(), 0, 24, size.height()), QColor(30, 160, 220));
    return image;
}

// What captions and stickers put over a video: soft edges, see-through colour, odd positions and an opaque block.
QImage captionLike(QSize size)
{
    // The format keeps premultiplied alpha and the image starts fully transparent, so only the
    // drawn shapes cover the video.
    QImage overlay(size, QImage::Format_ARGB32_Premultiplied);
    overlay.fill(Qt::transparent);
    QPainter painter(&overlay);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 5));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(23.5, 11.25, 131, 47));
    painter.fillRect(QRect(181, 33, 97, 61), QColor(255, 0, 0, 110));
    painter.fillRect(QRect(41, 171, 57, 39), QColor(10, 40, 230));
    painter.setPen(QPen(QColor(255, 255, 0, 200), 1.5));
    painter.drawLine(QPointF(5, 230), QPointF(315, 140));
    return overlay;
}

} // namespace

// Only 8-bit 4:2:0 frames with limited range and BT.709, at exactly the output size, are accepted.
// An unspecified range is read as limited. An unspecified colour space is judged by size: 720 ×
// 1280 counts as BT.709, and 640 × 480 as BT.601, which is refused.
TEST(VideoOverlay, DecodedFramesTheEncoderTakesAsTheyAre)
{
    struct Case {
        const char* name;
        AVPixelFormat format;
        QSize size;
        AVColorSpace space;
        AVColorRange range;
        bool taken;
    };
    const QSize output(720, 1280);
    const Case cases[] = {
        {"tagged BT.709, limited", AV_PIX_FMT_YUV420P, output, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, true},
        {"range unknown, read as limited", AV_PIX_FMT_YUV420P, output, AVCOL_SPC_BT709, AVCOL_RANGE_UNSPECIFIED, true},
        {"untagged high definition, read as BT.709", AV_PIX_FMT_YUV420P, output, AVCOL_SPC_UNSPECIFIED,
         AVCOL_RANGE_MPEG, true},
        {"untagged standard definition, read as BT.601", AV_PIX_FMT_YUV420P, QSize(640, 480), AVCOL_SPC_UNSPECIFIED,
         AVCOL_RANGE_MPEG, false},
        {"BT.601", AV_PIX_FMT_YUV420P, output, AVCOL_SPC_SMPTE170M, AVCOL_RANGE_MPEG, false},
        {"BT.2020", AV_PIX_FMT_YUV420P, output, AVCOL_SPC_BT2020_NCL, AVCOL_RANGE_MPEG, false},
        {"full range", AV_PIX_FMT_YUV420P, output, AVCOL_SPC_BT709, AVCOL_RANGE_JPEG, false},
        {"full-range format", AV_PIX_FMT_YUVJ420P, output, AVCOL_SPC_BT709, AVCOL_RANGE_UNSPECIFIED, false},
        {"ten bits", AV_PIX_FMT_YUV420P10LE, output, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, false},
        {"chroma not halved down", AV_PIX_FMT_YUV422P, output, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, false},
        {"another size", AV_PIX_FMT_YUV420P, QSize(720, 1282), AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, false},
    };
    // One frame header is reused for all cases and never gets picture buffers. Only its format,
    // size and colour tags change from case to case.
    AVFrame* frame = av_frame_alloc();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame->format = c.format;
        frame->width = c.size.width();
        frame->height = c.size.height();
        frame->colorspace = c.space;
        frame->color_range = c.range;
        EXPECT_EQ(isH264Picture(*frame, output), c.taken);
    }
    av_frame_free(&frame);
}

TEST(VideoOverlay, FramesBlendedInTheirOwnPlanesMatchFramesDrawnInRgb)
{
    // Two clips of the same pictures: one in BT.709 at the output size, whose frames get the overlay in their own
    // planes, and one in BT.601, which goes through an RGB canvas. Both come out in BT.709 and must look alike.
    const QSize size(320, 240);
    TestKit::TemporaryFolder folder;
    MediaFixtures::VideoRecipe recipe;
    // Both clips are stored at 320 × 240 and 10 frames per second and drawn with the moving ramp,
    // so every frame differs from the one before.
    recipe.stored = size;
    recipe.framesPerSecond = 10;
    recipe.draw = rampFrame;
    const QString general = folder.filePath(QStringLiteral("general.mp4"));
    MediaFixtures::writeVideo(general, recipe);
    recipe.bt709 = true;
    const QString direct = folder.filePath(QStringLiteral("direct.mp4"));
    MediaFixtures::writeVideo(direct, recipe);

    const MemeLayout layout = MemeLayout::make(Domain::MemeStyle::freeform, QSizeF(size), 0);
    // A freeform layout with nothing added puts the picture over the whole canvas, so overlay
    // coordinates are picture pixels.
    ASSERT_EQ(layout.pictureRect, QRectF(QPointF(0, 0), QSizeF(size)));
    OverlayTimeline::MovingLayer sticker;
    sticker.frames = {solid(QSize(8, 8), QColor(0, 255, 0, 160)), solid(QSize(8, 8), Qt::magenta)};
    // The sticker switches between its translucent green and magenta frames every 0.3 s, so frames
    // of both kinds fall within the 10 frames.
    sticker.delays = {0.3, 0.3};
    sticker.rect = QRectF(201.5, 121, 63, 45);
    struct Case {
        const char* name;
        OverlayTimeline timeline;
    };
    const Case cases[] = {
        {"still", OverlayTimeline{layout.canvasSize, {{captionLike(size)}}}},
        {"moving", OverlayTimeline{layout.canvasSize, {{captionLike(size)}, {sticker}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<QImage> frames[2];
        for (int i = 0; i < 2; ++i) {
            const QString output = folder.filePath(QStringLiteral("meme%1.mp4").arg(i));
            // Output 0 comes from the BT.601 clip, drawn through RGB, and output 1 from the BT.709
            // clip, blended in its planes.
            overlayVideo(i == 0 ? general : direct, layout, c.timeline, size, output);
            frames[i] = MediaFixtures::videoFrames(output);
        }
        ASSERT_EQ(frames[0].size(), 10);
        ASSERT_EQ(frames[1].size(), 10);
        for (int f = 0; f < 10; ++f) {
            SCOPED_TRACE(f);
            const QImage& a = frames[0][f];
            const QImage& b = frames[1][f];
            ASSERT_EQ(a.size(), size);
            ASSERT_EQ(b.size(), size);
            // Sharp edges differ a little more: chroma is halved with another filter, and the sources were
            // compressed apart.
            int far = 0;
            double total = 0;
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x) {
                    const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                    int worst = 0;
                    for (int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)}) {
                        worst = std::max(worst, std::abs(d));
                        total += std::abs(d);
                    }
                    far += worst > 24;
                }
            const int pixels = size.width() * size.height();
            // The mean difference per channel must stay under 2 levels, and fewer than 1 % of
            // pixels may be far: 320 × 240 = 76,800, so fewer than 768.
            EXPECT_LT(total / (3.0 * pixels), 2);
            EXPECT_LT(far, pixels / 100);
        }
    }
}

// When two or more tracks are enabled, only the first enabled one is kept. Otherwise every track
// is kept in order, whether one or none is enabled. For example, {false, true, true} keeps track 2
// alone.
TEST(VideoOverlay, KeepsOnlyTheFirstOfSeveralEnabledAudioTracks)
{
    struct Case {
        QList<int> tracks;
        QList<bool> enabled;
        QList<int> kept;
    };
    const Case cases[] = {
        {{}, {}, {}},
        {{1}, {true}, {1}},
        {{1, 2}, {true, false}, {1, 2}},
        {{1, 2}, {false, false}, {1, 2}},
        {{1, 2, 3}, {false, true, true}, {2}},
        {{1, 2, 3}, {true, true, true}, {1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keptAudioTracks(c.tracks, c.enabled), c.kept);
}

// Background audio is re-encoded to AAC. The enabled flags of the kept tracks must match the
// keptAudioTracks rule above.
TEST(VideoOverlay, AudioTracksOfTheBackgroundGoAlong)
{
    struct Case {
        const char* name;
        QList<MediaFixtures::Tone> audio;
        QList<bool> enabledAfter;
    };
    const Case cases[] = {
        {"two enabled: the first only", {{220, 0.2, 1, 0, true}, {440, 0.2, 1, 0, true}}, {true}},
        {"one enabled: all, as they were", {{220, 0.2, 1, 0, true}, {440, 0.2, 1, 0, false}}, {true, false}},
        {"none", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestKit::TemporaryFolder folder;
        const QString video = folder.filePath(QStringLiteral("background.mp4"));
        MediaFixtures::VideoRecipe recipe;
        recipe.audio = c.audio;
        MediaFixtures::writeVideo(video, recipe);

        const MemeLayout layout = MemeLayout::make(Domain::MemeStyle::freeform, QSizeF(320, 240), 0);
        const QString output = folder.filePath(QStringLiteral("meme.mp4"));
        overlayVideo(video, layout, stillTimeline(layout.canvasSize), QSize(320, 240), output);

        const MediaFixtures::Probe probe = MediaFixtures::probe(output);
        QList<bool> enabled;
        for (const MediaFixtures::Track& track : probe.audioTracks()) {
            enabled.append(track.enabled);
            EXPECT_EQ(track.codec, QStringLiteral("aac"));
        }
        EXPECT_EQ(enabled, c.enabledAfter);
    }
}

TEST(VideoOverlay, FramesKeepTheirTimesAndFillThePictureUnderTheOverlay)
{
    // A 324-pixel picture with a band on top: a band of 39 pixels, an odd canvas of 324 × 279 written at 324 × 278.
    TestKit::TemporaryFolder folder;
    const QString video = folder.filePath(QStringLiteral("background.mp4"));
    MediaFixtures::VideoRecipe recipe;
    // 160 × 120 at 10 frames per second for 2 s gives the 20 frames and packets checked below.
    recipe.stored = QSize(160, 120);
    recipe.framesPerSecond = 10;
    recipe.seconds = 2;
    MediaFixtures::writeVideo(video, recipe);

    const MemeLayout layout = MemeLayout::make(Domain::MemeStyle::topOnly, QSizeF(324, 240), 0);
    ASSERT_EQ(layout.canvasSize, QSizeF(324, 279));
    // A sticker in the picture's lower left: black for 0.5 s, then blue for 0.5 s.
    OverlayTimeline::MovingLayer sticker;
    sticker.frames = {solid(QSize(8, 8), Qt::black), solid(QSize(8, 8), Qt::blue)};
    sticker.delays = {0.5, 0.5};
    // The band takes the top 39 rows, so this 60 × 60 rect lies wholly inside the picture, and
    // (50, 230) falls within it.
    sticker.rect = QRectF(20, 200, 60, 60);
    OverlayTimeline timeline = stillTimeline(layout.canvasSize);
    timeline.slices.append({sticker});
    const QString output = folder.filePath(QStringLiteral("meme.mp4"));
    // The output height of 278 is one row less than the canvas, and the probe must report exactly
    // that size.
    overlayVideo(video, layout, timeline, QSize(324, 278), output);

    const MediaFixtures::Probe probe = MediaFixtures::probe(output);
    ASSERT_EQ(probe.videoTracks().size(), 1);
    EXPECT_EQ(probe.videoTracks().first().size, QSize(324, 278));
    EXPECT_EQ(probe.videoTracks().first().packets, 20);
    EXPECT_NEAR(probe.duration, 2, 0.05);
    EXPECT_TRUE(probe.audioTracks().isEmpty());

    const QList<QImage> frames = MediaFixtures::videoFrames(output);
    ASSERT_EQ(frames.size(), 20);
    struct Sample {
        int frame;
        QPoint point;
        QColor color;
    };
    // With 0.5 s per sticker frame, the sticker loops every second: frame 12 is at 1.2 s, which
    // wraps to 0.2 s and shows black again.
    const Sample samples[] = {
        {0, {160, 15}, Qt::white},  // the band
        {0, {60, 120}, Qt::red},    // the picture's left half, stretched from 160 × 120
        {0, {260, 120}, Qt::green}, // its right half
        {2, {50, 230}, Qt::black},  // the sticker at 0.2 s
        {7, {50, 230}, Qt::blue},   // and at 0.7 s
        {12, {50, 230}, Qt::black}, // looping at 1.2 s
    };
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.frame);
        const QColor found = frames[s.frame].pixelColor(s.point);
        // A tolerance of 40 per channel allows for compression and the colour conversion on both
        // sides.
        EXPECT_NEAR(found.red(), s.color.red(), 40);
        EXPECT_NEAR(found.green(), s.color.green(), 40);
        EXPECT_NEAR(found.blue(), s.color.blue(), 40);
    }
}

TEST(VideoOverlay, PreviewIsTheUprightFirstFrame)
{
    TestKit::TemporaryFolder folder;
    const QString video = folder.filePath(QStringLiteral("background.mp4"));
    MediaFixtures::VideoRecipe recipe;
    recipe.stored = QSize(160, 120);
    // The stored 160 × 120 picture carries a display matrix, so its upright form is 120 × 160, and
    // the stored red left half becomes the top.
    recipe.portrait = true;
    MediaFixtures::writeVideo(video, recipe);
    const QImage first = firstVideoFrame(video);
    ASSERT_EQ(first.size(), QSize(120, 160));
    EXPECT_GT(qRed(first.pixel(60, 30)), 200);
    EXPECT_GT(qGreen(first.pixel(60, 130)), 200);

    // The written JPEG preview must be upright as well.
    writeVideoPreview(video, folder.filePath(QStringLiteral("preview.jpg")));
    EXPECT_EQ(QImage(folder.filePath(QStringLiteral("preview.jpg"))).size(), QSize(120, 160));
}

TEST(VideoOverlay, DisplayMatrixOnlyTurns)
{
    // A matrix that also scales a thousandfold would ask for a picture of millions of pixels a side.
    TestKit::TemporaryFolder folder;
    const QString video = folder.filePath(QStringLiteral("scaled.mp4"));
    MediaFixtures::VideoRecipe recipe;
    recipe.stored = QSize(160, 120);
    recipe.seconds = 0.1;
    recipe.portrait = true;
    // A scale of 1000 in the matrix must be ignored: only the turn is applied, so the size stays
    // 120 × 160.
    recipe.portraitScale = 1000;
    MediaFixtures::writeVideo(video, recipe);
    const QImage first = firstVideoFrame(video);
    ASSERT_EQ(first.size(), QSize(120, 160));
    EXPECT_GT(qRed(first.pixel(60, 30)), 200);
}

TEST(VideoOverlay, InputWithoutPicturesFails)
{
    TestKit::TemporaryFolder folder;
    const QString sound = folder.filePath(QStringLiteral("sound.m4a"));
    MediaFixtures::writeSound(sound, {});
    const MemeLayout layout = MemeLayout::make(Domain::MemeStyle::freeform, QSizeF(320, 240), 0);
    const QString output = folder.filePath(QStringLiteral("meme.mp4"));
    // Both the full overlay and the first-frame read are run on an audio-only file, and each must
    // throw noVideoTrack.
    for (const auto& run : std::initializer_list<std::function<void()>>{
             [&] { overlayVideo(sound, layout, stillTimeline(layout.canvasSize), QSize(320, 240), output); },
             [&] { firstVideoFrame(sound); }}) {
        try {
            run();
            ADD_FAILURE() << "no failure";
        } catch (const RenderingError& error) {
            EXPECT_EQ(error, RenderingError::noVideoTrack());
        }
    }
}
