/*
 * Tests three media tools. VideoClipper cuts, crops and turns upright, and picks the frame rate
 * and render size. PostVideoShrinker computes budgets, rungs and scaled sizes, shrinks a real file
 * under a byte limit, cleans up its attempts and can be cancelled. AVSoundInspector reads
 * durations. Tasks are run to completion by runSync with time limits, and renderingFailure turns a
 * thrown RenderingError into a value to compare. postedFiles lists what the tools left in the
 * temporary folder.
 */
#include "Rendering/Video/PostVideoShrinker.h"
#include "Rendering/Video/SoundInspector.h"
#include "Rendering/Video/VideoClipper.h"

#include "Rendering/Media/MediaFixtures.h"
#include "Rendering/QtPrinters.h"
#include "Rendering/RenderingError.h"
#include "Support/Kit/RunSync.h"
#include "Support/Kit/TemporaryFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

using namespace Rendering;
using MediaFixtures::Tone;

namespace {

// Stored frames: left half red, right half green, with a blue level that steps up every second, so a frame
// tells which second of the source it shows.
QImage secondsMarked(int index, QSize size)
{
    // The blue step is 25 per 30 frames. At 30 frames per second, frame 75 gets (75 / 30) × 25 =
    // 50, which marks the third second.
    const int blue = (index / 30) * 25;
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0, 200, blue));
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width() / 2; ++x)
            image.setPixel(x, y, qRgb(200, 0, blue));
    return image;
}

// Frames that barely compress, so that a video is large for its length.
QImage noise(int index, QSize size)
{
    // The generator is seeded from the frame index, so each run writes the same frames while each
    // frame differs from the others.
    QRandomGenerator random(quint32(index + 1));
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = 0xff000000u | (random.generate() & 0xffffffu);
    }
    return image;
}

QStringList postedFiles(const TestKit::TemporaryFolder& folder)
{
    // Only the tools' outputs match these patterns; the sources and fixtures in the folder have
    // other names.
    return folder.dir().entryList({QStringLiteral("posted-*"), QStringLiteral("clip-*")}, QDir::Files);
}

Domain::VideoEdit editOf(double start, double end, Domain::CropRegion crop, double duration)
{
    Domain::VideoEdit edit;
    edit.start = start;
    edit.end = end;
    edit.crop = crop;
    edit.duration = duration;
    // Every edit built here allows 60 as its maximum.
    edit.maximum = 60;
    return edit;
}

// Returns the RenderingError if the task throws one, and nullopt if it finishes. Any other
// exception passes through. The task is given at most 2 minutes.
template<typename T>
std::optional<RenderingError> renderingFailure(Support::Task<T> task)
{
    try {
        TestKit::runSync(std::move(task), std::chrono::minutes(2));
    } catch (const RenderingError& error) {
        return error;
    }
    return std::nullopt;
}

} // namespace

TEST(VideoClipper, CutsAndCropsAPortraitVideoUpright)
{
    TestKit::TemporaryFolder folder;
    MediaFixtures::VideoRecipe recipe;
    recipe.stored = QSize(320, 240);
    recipe.seconds = 10;
    recipe.portrait = true;
    recipe.audio = {Tone{440, 0.3, 10}};
    recipe.draw = secondsMarked;
    const QString video = folder.filePath(QStringLiteral("portrait.mp4"));
    MediaFixtures::writeVideo(video, recipe);

    // The crop is taken in upright coordinates: the centre half of 240 × 320 is 120 × 160. The cut
    // from 2 s to 5 s lasts 3 s, which is 90 frames at 30 frames per second.
    const Domain::VideoEdit edit = editOf(2, 5, Domain::CropRegion{0.25, 0.25, 0.5, 0.5}, 10);
    const QUrl clip = TestKit::runSync(VideoClipper::clip(QUrl::fromLocalFile(video), edit,
                                                          QUrl::fromLocalFile(folder.path())),
                                       std::chrono::minutes(2));
    EXPECT_TRUE(QFileInfo(clip.toLocalFile()).fileName().startsWith("clip-"));

    const MediaFixtures::Probe probe = MediaFixtures::probe(clip.toLocalFile());
    ASSERT_EQ(probe.videoTracks().size(), 1);
    const MediaFixtures::Track picture = probe.videoTracks().first();
    // The upright picture is 240 × 320; its centre half is 120 × 160, written upright.
    EXPECT_EQ(picture.size, QSize(120, 160));
    // The turn is applied to the pixels themselves, so the clip carries no display matrix.
    EXPECT_FALSE(picture.hasDisplayMatrix);
    EXPECT_NEAR(picture.duration, 3, 1.0 / 30);
    EXPECT_EQ(picture.packets, 90);
    ASSERT_EQ(probe.audioTracks().size(), 1);
    EXPECT_NEAR(probe.audioTracks().first().duration, 3, 0.05);
    EXPECT_GT(MediaFixtures::audioLevel(clip.toLocalFile(), 0.5, 2.5), 0.1);

    const QList<QImage> frames = MediaFixtures::videoFrames(clip.toLocalFile());
    ASSERT_EQ(frames.size(), 90);
    // Stored left (red) is the upright top: the crop's upper half is red, its lower half green.
    const QColor top = frames.first().pixelColor(60, 30);
    const QColor bottom = frames.first().pixelColor(60, 130);
    EXPECT_GT(top.red(), 150);
    EXPECT_LT(top.green(), 60);
    EXPECT_GT(bottom.green(), 150);
    EXPECT_LT(bottom.red(), 60);
    // The first frame is of the source's third second, the last of its fifth.
    EXPECT_NEAR(frames.first().pixelColor(60, 30).blue(), 50, 8);
    EXPECT_NEAR(frames.last().pixelColor(60, 30).blue(), 100, 8);
}

TEST(VideoClipper, KeepsEverythingWithoutWriting)
{
    TestKit::TemporaryFolder folder;
    const QUrl video = QUrl::fromLocalFile(folder.filePath(QStringLiteral("missing.mp4")));
    // An edit made with starting(10, 60) asks for no change. The source URL comes back as it is,
    // without the missing file being read and without anything written.
    const QUrl answer = TestKit::runSync(
        VideoClipper::clip(video, Domain::VideoEdit::starting(10, 60), QUrl::fromLocalFile(folder.path())));
    EXPECT_EQ(answer, video);
    EXPECT_TRUE(folder.dir().isEmpty());
}

TEST(VideoClipper, BringsTheRangeIntoTheVideoAndRefusesAnEmptyOne)
{
    TestKit::TemporaryFolder folder;
    MediaFixtures::VideoRecipe recipe;
    recipe.seconds = 2;
    recipe.framesPerSecond = 15;
    const QString video = folder.filePath(QStringLiteral("short.mp4"));
    MediaFixtures::writeVideo(video, recipe);
    const QUrl source = QUrl::fromLocalFile(video);
    const QUrl out = QUrl::fromLocalFile(folder.path());
    const Domain::CropRegion left{0, 0, 0.5, 1};

    // Beyond both ends: the whole video, cropped.
    const QUrl clamped = TestKit::runSync(VideoClipper::clip(source, editOf(-3, 50, left, 2), out));
    const MediaFixtures::Probe probe = MediaFixtures::probe(clamped.toLocalFile());
    ASSERT_EQ(probe.videoTracks().size(), 1);
    EXPECT_NEAR(probe.videoTracks().first().duration, 2, 1.0 / 15);
    EXPECT_EQ(probe.videoTracks().first().size, QSize(160, 240));
    EXPECT_TRUE(probe.audioTracks().isEmpty());
    QFile::remove(clamped.toLocalFile());

    const struct {
        const char* name;
        double start;
        double end;
    } empty[] = {{"empty", 1, 1}, {"inverted", 1.5, 0.5}, {"past the end", 3, 4}, {"before the start", -2, -1}};
    for (const auto& c : empty) {
        EXPECT_EQ(renderingFailure(VideoClipper::clip(source, editOf(c.start, c.end, left, 2), out)),
                  RenderingError::cannotEncode("clip range"))
            << c.name;
        EXPECT_TRUE(postedFiles(folder).isEmpty()) << c.name;
    }
    // Not a video at all.
    const QString text = folder.filePath(QStringLiteral("notes.mp4"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a movie");
    file.close();
    EXPECT_EQ(renderingFailure(VideoClipper::clip(QUrl::fromLocalFile(text), editOf(0, 1, left, 2), out)),
              RenderingError::cannotRead(QUrl::fromLocalFile(text)));
}

TEST(VideoClipper, KeepsTheFirstEnabledSoundOnly)
{
    const struct {
        const char* name;
        QList<Tone> audio;
        qsizetype tracks;
    } cases[] = {
        {"no sound", {}, 0},
        {"two enabled after a disabled one", {Tone{220, 0.3, 1, 0, false}, Tone{660, 0.3, 1}, Tone{880, 0.3, 1}}, 1},
    };
    for (const auto& c : cases) {
        TestKit::TemporaryFolder folder;
        MediaFixtures::VideoRecipe recipe;
        recipe.framesPerSecond = 15;
        recipe.audio = c.audio;
        const QString video = folder.filePath(QStringLiteral("sounds.mp4"));
        MediaFixtures::writeVideo(video, recipe);
        const Domain::VideoEdit edit = editOf(0.2, 1, Domain::CropRegion::whole(), 1);
        const QUrl first = TestKit::runSync(
            VideoClipper::clip(QUrl::fromLocalFile(video), edit, QUrl::fromLocalFile(folder.path())));
        const QUrl second = TestKit::runSync(
            VideoClipper::clip(QUrl::fromLocalFile(video), edit, QUrl::fromLocalFile(folder.path())));
        // Two clips of the same source get distinct names, so the second does not overwrite the
        // first.
        EXPECT_NE(first, second) << c.name;
        // After a disabled track, two enabled tracks still give a single audio track in the clip.
        EXPECT_EQ(MediaFixtures::probe(first.toLocalFile()).audioTracks().size(), c.tracks) << c.name;
    }
}

TEST(VideoClipper, FrameRateAndRenderSize)
{
    // Rates are rounded and capped at 60, and 0, NaN and negative rates fall back to 30. For
    // example, 29.97 gives 30 and 120 gives 60.
    const std::pair<double, int> rates[] = {{120, 60}, {29.97, 30}, {24, 24}, {0, 30}, {NAN, 30}, {-5, 30}};
    for (const auto& [nominal, fps] : rates)
        EXPECT_EQ(VideoClipper::frameRate(nominal), fps) << nominal;
    // An odd width of 641 becomes 640, and a 1 × 1 region grows to 2 × 2.
    EXPECT_EQ(VideoClipper::renderSize({0, 0, 641, 360}), QSize(640, 360));
    EXPECT_EQ(VideoClipper::renderSize({0, 0, 1, 1}), QSize(2, 2));
}

TEST(PostVideoShrinker, BudgetsAndRungs)
{
    using S = PostVideoShrinker;
    // The numbers fit bytes × 8 / seconds × 0.85, less 96,000 when the flag is true. For
    // 10,000,000 bytes over 20 s: 4,000,000 × 0.85 = 3,400,000, and less 96,000 gives 3,304,000.
    // For 1,000,000 bytes over 60 s: 113,333 − 96,000 = 17,333.
    EXPECT_EQ(S::firstBudget(10'000'000, 20, true), 3'304'000);
    EXPECT_EQ(S::firstBudget(10'000'000, 20, false), 3'400'000);
    EXPECT_EQ(S::firstBudget(1'000'000, 60, true), 17'333);
    EXPECT_EQ(S::rungFor(3'304'000), 0);

    const struct {
        const char* name;
        S::Step previous;
        double sizeOverLimit;
        S::Step next;
    } steps[] = {
        // 1.3 × the limit: a rung lower at once although the new budget still affords 1280.
        {"more than a quarter over", {2'000'000, 0}, 1.3, {1'384'615, 1}},
        // 1.1 × the limit: the new budget's cap alone lowers the rung.
        {"cap lowers the rung", {1'300'000, 0}, 1.1, {1'063'636, 1}},
        {"close enough keeps the rung", {1'600'000, 0}, 1.05, {1'371'428, 0}},
        {"past the smallest rung", {500'000, 3}, 2, {225'000, 4}},
    };
    const qint64 limit = 10'000'000;
    for (const auto& c : steps)
        EXPECT_EQ(S::nextStep(c.previous, limit, qint64(limit * c.sizeOverLimit)), c.next) << c.name;

    // Attempt 4, a budget under 250,000 or rung 4 each stop the attempts.
    EXPECT_TRUE(S::goesOn(0, {300'000, 3}));
    EXPECT_FALSE(S::goesOn(4, {3'000'000, 0}));
    EXPECT_FALSE(S::goesOn(1, {249'999, 2}));
    EXPECT_FALSE(S::goesOn(1, {3'000'000, 4}));
}

TEST(PostVideoShrinker, SizesAndFrameRates)
{
    using S = PostVideoShrinker;
    // The longer side is capped at the rung, the aspect is kept and both sides are made even. 1921
    // × 1081 gives 1280 × 720.3, rounded to 720. 721 × 400 is under the cap but its odd width
    // becomes 720. 3000 × 1 gets a height of at least 2.
    EXPECT_EQ(S::scaledSize(QSize(1080, 1920), 1280), QSize(720, 1280));
    EXPECT_EQ(S::scaledSize(QSize(1921, 1081), 1280), QSize(1280, 720));
    EXPECT_EQ(S::scaledSize(QSize(721, 400), 1280), QSize(720, 400));
    EXPECT_EQ(S::scaledSize(QSize(3000, 1), 1280), QSize(1280, 2));
    // Here rates are capped at 30 rather than 60: 59.94 gives 30 and 23.976 gives 24.
    const std::pair<double, int> rates[] = {{0, 30}, {59.94, 30}, {23.976, 24}, {30, 30}, {NAN, 30}};
    for (const auto& [nominal, fps] : rates)
        EXPECT_EQ(S::frameRate(nominal), fps) << nominal;
}

// Each test gets a fresh folder holding a 4 s, 800 × 600 noise video with a 4 s tone, large for
// its length. The folder member must come before video, whose initializer uses it.
class PostVideoShrinkerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MediaFixtures::VideoRecipe recipe;
        recipe.stored = QSize(800, 600);
        recipe.seconds = 4;
        recipe.audio = {Tone{440, 0.3, 4}};
        recipe.draw = noise;
        MediaFixtures::writeVideo(video, recipe);
    }

    TestKit::TemporaryFolder folder;
    QString video = folder.filePath(QStringLiteral("large.mp4"));
    PostVideoShrinker shrinker;
};

TEST_F(PostVideoShrinkerTest, BringsAVideoUnderTheLimit)
{
    const qint64 limit = 400'000;
    // The source is more than twice the limit, so real shrinking is needed.
    ASSERT_GT(QFileInfo(video).size(), 2 * limit);
    const std::optional<QUrl> shrunk =
        TestKit::runSync(shrinker.shrunk(QUrl::fromLocalFile(video), limit, QUrl::fromLocalFile(folder.path())),
                         std::chrono::minutes(3));
    ASSERT_TRUE(shrunk);
    EXPECT_LE(QFileInfo(shrunk->toLocalFile()).size(), limit);
    const MediaFixtures::Probe probe = MediaFixtures::probe(shrunk->toLocalFile());
    ASSERT_EQ(probe.videoTracks().size(), 1);
    // 584 kbit/s affords the 640 rung: 800 × 600 becomes 640 × 480, the aspect kept.
    EXPECT_EQ(probe.videoTracks().first().size, QSize(640, 480));
    EXPECT_NEAR(probe.duration, 4, 0.1);
    EXPECT_EQ(probe.audioTracks().size(), 1);
    // 120 frames means the 4 s kept at 30 frames per second.
    EXPECT_EQ(MediaFixtures::videoFrames(shrunk->toLocalFile()).size(), 120);
    // Only the answer is left of the attempts.
    EXPECT_EQ(postedFiles(folder), QStringList{QFileInfo(shrunk->toLocalFile()).fileName()});
}


TEST(PostVideoShrinker, RemovesAnAttemptThatCameOutTooLarge)
{
    // Half a second of noise cannot be held to the first attempt's bit rate: it comes out ten times too large,
    // and the low-quality encode follows.
    TestKit::TemporaryFolder folder;
    MediaFixtures::VideoRecipe recipe;
    recipe.stored = QSize(800, 600);
    recipe.seconds = 0.5;
    recipe.draw = noise;
    const QString video = folder.filePath(QStringLiteral("burst.mp4"));
    MediaFixtures::writeVideo(video, recipe);
    const qint64 limit = 60'000;
    PostVideoShrinker shrinker;
    const std::optional<QUrl> shrunk =
        TestKit::runSync(shrinker.shrunk(QUrl::fromLocalFile(video), limit, QUrl::fromLocalFile(folder.path())),
                         std::chrono::minutes(3));
    // Either outcome is accepted, but on success it must be the low-quality file at 320 × 240 and
    // nothing else may be left.
    if (shrunk) {
        EXPECT_EQ(shrunk->fileName(), "posted-low.mp4");
        EXPECT_LE(QFileInfo(shrunk->toLocalFile()).size(), limit);
        EXPECT_EQ(MediaFixtures::probe(shrunk->toLocalFile()).videoTracks().first().size, QSize(320, 240));
    }
    EXPECT_EQ(postedFiles(folder), shrunk ? QStringList{"posted-low.mp4"} : QStringList{});
}

TEST_F(PostVideoShrinkerTest, AnswersNothingWhenEvenTheLowQualityFileIsTooLarge)
{
    const std::optional<QUrl> shrunk = TestKit::runSync(
        shrinker.shrunk(QUrl::fromLocalFile(video), 1000, QUrl::fromLocalFile(folder.path())), std::chrono::minutes(3));
    // No encode fits 1000 bytes, so the answer is nothing and every attempt's file is removed.
    EXPECT_EQ(shrunk, std::nullopt);
    EXPECT_TRUE(postedFiles(folder).isEmpty());
}

TEST_F(PostVideoShrinkerTest, CancellingStopsTheEncodeAndLeavesNoFile)
{
    Support::CancelSource cancel;
    auto job = shrinker.shrunk(QUrl::fromLocalFile(video), 400'000, QUrl::fromLocalFile(folder.path()), cancel.token());
    // Waits for the first attempt's file to appear, that is for its encode to be under way.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !postedFiles(folder).isEmpty(); }, 60'000));
    cancel.cancel();
    // Awaiting a cancelled job throws CancellationError, and the partly written file must be gone.
    EXPECT_THROW(TestKit::runSync(std::move(job), std::chrono::minutes(1)), Support::CancellationError);
    EXPECT_TRUE(postedFiles(folder).isEmpty());
}

TEST(PostVideoShrinker, NothingForAVideoWithoutPictures)
{
    TestKit::TemporaryFolder folder;
    const QString sound = folder.filePath(QStringLiteral("sound.m4a"));
    MediaFixtures::writeSound(sound, Tone{440, 0.3, 1});
    PostVideoShrinker shrinker;
    // A file without a picture gives no answer and no file.
    EXPECT_EQ(TestKit::runSync(shrinker.shrunk(QUrl::fromLocalFile(sound), 1000, QUrl::fromLocalFile(folder.path()))),
              std::nullopt);
    EXPECT_TRUE(postedFiles(folder).isEmpty());
}

TEST(AVSoundInspector, MeasuresSoundAndNothingElse)
{
    TestKit::TemporaryFolder folder;
    const QString sound = folder.filePath(QStringLiteral("sound.m4a"));
    MediaFixtures::writeSound(sound, Tone{440, 0.3, 1.5});
    MediaFixtures::VideoRecipe withSound;
    withSound.seconds = 2;
    withSound.audio = {Tone{440, 0.3, 1}};
    const QString talking = folder.filePath(QStringLiteral("talking.mp4"));
    MediaFixtures::writeVideo(talking, withSound);
    const QString silent = folder.filePath(QStringLiteral("silent.mp4"));
    MediaFixtures::writeVideo(silent, MediaFixtures::VideoRecipe{});
    const QString text = folder.filePath(QStringLiteral("notes.m4a"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();

    AVSoundInspector inspector;
    const auto measured = [&](const QString& path) {
        return TestKit::runSync(inspector.duration(QUrl::fromLocalFile(path)));
    };
    ASSERT_TRUE(measured(sound));
    EXPECT_NEAR(*measured(sound), 1.5, 0.05);
    // The whole file's length, not the sound track's.
    ASSERT_TRUE(measured(talking));
    EXPECT_NEAR(*measured(talking), 2, 0.1);
    // Only files with sound get a duration. A silent video, a file that is no media, a missing
    // file and a remote URL all give nullopt.
    EXPECT_EQ(measured(silent), std::nullopt);
    EXPECT_EQ(measured(text), std::nullopt);
    EXPECT_EQ(measured(folder.filePath(QStringLiteral("missing.m4a"))), std::nullopt);
    EXPECT_EQ(TestKit::runSync(inspector.duration(QUrl(QStringLiteral("https://example.com/a.m4a")))), std::nullopt);
}
