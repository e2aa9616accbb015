/*
 * Tests addSoundtrack, which writes a new video from a video file and a sound file, given a start
 * offset and a volume for the sound. Each test writes fixture media into its own temporary folder,
 * composes the output and then probes it. The probe checks the length, where the index is placed,
 * the tracks and their codec, the display matrix and the audio level measured over time windows.
 * Inputs that cannot be used must throw a RenderingError equal to the expected one.
 */
#include "Rendering/Video/SoundtrackComposition.h"

#include "Rendering/Media/MediaFixtures.h"
#include "Rendering/QtPrinters.h"
#include "Rendering/RenderingError.h"
#include "Support/Kit/TemporaryFolder.h"

#include <QFile>
#include <cmath>
#include <gtest/gtest.h>

using namespace Rendering;
using MediaFixtures::Tone;

namespace {

// Root mean square levels of the fixtures' tones: the video's own at 0.2, the added sound's at 0.4.
const double own = 0.2 / std::sqrt(2.0);
const double added = 0.4 / std::sqrt(2.0);

// Tones of different frequencies add in power, so their levels combine as the root of the sum of
// squares: together(0.141, 0.283) is about 0.316.
double together(double ownLevel, double addedLevel)
{
    return std::sqrt(ownLevel * ownLevel + addedLevel * addedLevel);
}

// A span of output time in seconds and the level the audio must measure over it.
struct Window {
    double from;
    double to;
    double level;
};

// With ownSound set, the video gets a 220 Hz tone of its own, and portrait gives it a display
// matrix. The sound is written as the sound file, and start and volume are passed to
// addSoundtrack.
struct Case {
    const char* name;
    bool ownSound;
    bool portrait;
    Tone sound;
    double start;
    double volume;
    QList<Window> windows;
};

} // namespace

TEST(SoundtrackComposition, SoundLiesUnderTheVideoForExactlyItsLength)
{
    // Worked cases: the 1 s sound is heard only up to about 1 s and is not repeated, so the window
    // at 1.2 to 1.9 holds the video's own tone alone. A start of 1.5 s lies past the 1 s sound, so
    // nothing is added. Volume 0.5 halves the amplitude and therefore the level.
    const Case cases[] = {
        {"a longer sound is cut at the video's end", true, true, {660, 0.4, 5}, 0, 1, {{0.2, 1.8, together(own, added)}}},
        {"a shorter sound plays once from the first frame", true, false, {660, 0.4, 1}, 0, 1,
         {{0.1, 0.8, together(own, added)}, {1.2, 1.9, own}}},
        {"the sound plays from its start", true, false, {660, 0.4, 3, 1}, 1, 1, {{0.1, 1.9, together(own, added)}}},
        {"a start past the sound leaves it out", true, false, {660, 0.4, 1}, 1.5, 1, {{0.1, 1.9, own}}},
        {"the volume scales the added sound alone", true, false, {660, 0.4, 5}, 0, 0.5,
         {{0.2, 1.8, together(own, added / 2)}}},
        {"a silent video gets the sound alone", false, false, {660, 0.4, 5}, 1, 1, {{0.2, 1.8, added}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestKit::TemporaryFolder folder;
        MediaFixtures::VideoRecipe recipe;
        // Two seconds at 15 frames per second gives the 30 packets expected below.
        recipe.framesPerSecond = 15;
        recipe.seconds = 2;
        recipe.portrait = c.portrait;
        if (c.ownSound)
            recipe.audio = {{220, 0.2, 2}};
        const QString video = folder.filePath(QStringLiteral("meme.mp4"));
        const QString sound = folder.filePath(QStringLiteral("sound.m4a"));
        const QString output = folder.filePath(QStringLiteral("meme-sound.mp4"));
        MediaFixtures::writeVideo(video, recipe);
        MediaFixtures::writeSound(sound, c.sound);

        addSoundtrack(video, sound, c.start, c.volume, output);

        const MediaFixtures::Probe probe = MediaFixtures::probe(output);
        // The output keeps the video's 2 s length even when the sound runs for 5 s.
        EXPECT_NEAR(probe.duration, 2, 0.05);
        // The probe must report the output's index placed before the media data.
        EXPECT_TRUE(probe.indexFirst);
        ASSERT_EQ(probe.videoTracks().size(), 1);
        // The video track is carried over as it is.
        EXPECT_EQ(probe.videoTracks().first().packets, 30);
        EXPECT_EQ(probe.videoTracks().first().hasDisplayMatrix, c.portrait);
        ASSERT_EQ(probe.audioTracks().size(), 1);
        EXPECT_EQ(probe.audioTracks().first().codec, QStringLiteral("aac"));
        // The audio track may not outlast the picture beyond the tolerance.
        EXPECT_LE(probe.audioTracks().first().duration, 2.05);
        for (const Window& window : c.windows)
            EXPECT_NEAR(MediaFixtures::audioLevel(output, window.from, window.to), window.level, 0.025)
                << window.from << "..." << window.to;
    }
}

// The sound switches its channel layout and sample rate partway through, and it must still be
// encoded to the end rather than stop at the switch.
TEST(SoundtrackComposition, ASoundThatChangesItsLayoutAndRateMidwayPlaysThrough)
{
    TestKit::TemporaryFolder folder;
    MediaFixtures::VideoRecipe recipe;
    recipe.framesPerSecond = 15;
    recipe.seconds = 2;
    const QString video = folder.filePath(QStringLiteral("meme.mp4"));
    const QString sound = folder.filePath(QStringLiteral("sound.mp3"));
    const QString output = folder.filePath(QStringLiteral("meme-sound.mp4"));
    MediaFixtures::writeVideo(video, recipe);
    // Stereo at 48 kHz, then mono at 32 kHz.
    MediaFixtures::writeSwitchingSound(sound, {{48000, 2, {660, 0.4, 1}}, {32000, 1, {440, 0.4, 1}}});

    addSoundtrack(video, sound, 0, 1, output);

    const MediaFixtures::Probe probe = MediaFixtures::probe(output);
    EXPECT_NEAR(probe.duration, 2, 0.05);
    ASSERT_EQ(probe.audioTracks().size(), 1);
    // Audio past 1.9 s shows that the part after the switch was encoded too.
    EXPECT_GT(probe.audioTracks().first().duration, 1.9);
    // Both parts are heard (the mono part spread over both channels).
    EXPECT_NEAR(MediaFixtures::audioLevel(output, 0.2, 0.8), added, 0.04);
    // The mono 440 Hz part is only required to be clearly audible, not to match an exact level.
    EXPECT_GT(MediaFixtures::audioLevel(output, 1.2, 1.8), 0.15);
}

TEST(SoundtrackComposition, UnusableInputsFail)
{
    TestKit::TemporaryFolder folder;
    const QString video = folder.filePath(QStringLiteral("meme.mp4"));
    const QString sound = folder.filePath(QStringLiteral("sound.m4a"));
    const QString text = folder.filePath(QStringLiteral("notes.m4a"));
    MediaFixtures::writeVideo(video, {});
    MediaFixtures::writeSound(sound, {});
    QFile notes(text);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("no sound in here");
    notes.close();

    struct Failure {
        const char* name;
        QString video;
        QString sound;
        RenderingError error;
    };
    // Each case feeds the wrong kind of file. The sound file used as the video has no picture. The
    // video written from an empty recipe has no audio, so used as the sound it gives cannotEncode
    // with that text. The text file is no media at all and gives cannotRead with its own URL.
    const Failure failures[] = {
        {"video without a picture", sound, sound, RenderingError::noVideoTrack()},
        {"sound without audio", video, video, RenderingError::cannotEncode(QStringLiteral("the sound has no audio"))},
        {"sound that is no media", video, text, RenderingError::cannotRead(QUrl::fromLocalFile(text))},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.name);
        try {
            addSoundtrack(f.video, f.sound, 0, 1, folder.filePath(QStringLiteral("out.mp4")));
            // Reaching this line means nothing was thrown, which fails the case.
            ADD_FAILURE() << "composed";
        } catch (const RenderingError& error) {
            EXPECT_EQ(error, f.error);
        }
    }
}

// The output path already holds 100,000 bytes of junk, and the composition must still leave a
// readable video with one audio track there.
TEST(SoundtrackComposition, ReplacesAnExistingOutput)
{
    TestKit::TemporaryFolder folder;
    const QString video = folder.filePath(QStringLiteral("meme.mp4"));
    const QString sound = folder.filePath(QStringLiteral("sound.m4a"));
    const QString output = folder.filePath(QStringLiteral("meme-sound.mp4"));
    MediaFixtures::writeVideo(video, {});
    MediaFixtures::writeSound(sound, {});
    QFile old(output);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(100000, 'x'));
    old.close();

    addSoundtrack(video, sound, 0, 1, output);
    EXPECT_EQ(MediaFixtures::probe(output).audioTracks().size(), 1);
}
