#include "Rendering/Video/VideoOverlay.h"

#include "Rendering/Media/MediaFixtures.h"
#include "Rendering/QtPrinters.h"
#include "Rendering/RenderingError.h"
#include "Rendering/Video/MediaInput.h"
#include "Rendering/Video/VideoPreview.h"
#include "Support/Kit/TemporaryFolder.h"

#include <gtest/gtest.h>

using namespace Rendering;

namespace {

using MediaFixtures::solid;

OverlayTimeline stillTimeline(QSizeF canvas)
{
    return OverlayTimeline{canvas, {{solid(canvas.toSize(), Qt::transparent)}}};
}

} // namespace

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
    sticker.rect = QRectF(20, 200, 60, 60);
    OverlayTimeline timeline = stillTimeline(layout.canvasSize);
    timeline.slices.append({sticker});
    const QString output = folder.filePath(QStringLiteral("meme.mp4"));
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
    recipe.portrait = true;
    MediaFixtures::writeVideo(video, recipe);
    const QImage first = firstVideoFrame(video);
    ASSERT_EQ(first.size(), QSize(120, 160));
    EXPECT_GT(qRed(first.pixel(60, 30)), 200);
    EXPECT_GT(qGreen(first.pixel(60, 130)), 200);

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
