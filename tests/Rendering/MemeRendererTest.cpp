/*
 * Drives MemeRenderer end to end against real files. The fixture writes backgrounds and sounds
 * into a temporary asset folder, serves GIF stickers from a loopback HTTP server, and runs each
 * render synchronously into a second temporary folder. Results are then checked from the outside:
 * which files were written, their pixel sizes, GIF frame counts, container duration, tracks and
 * layout, audio loudness, and counts of near-white or near-dark pixels where captions should or
 * should not be. The failure test requires that a failed or cancelled render leaves the output
 * folder empty.
 */
#include "Rendering/MemeRenderer.h"

#include "Rendering/Media/DocumentFixtures.h"
#include "Rendering/Media/MediaFixtures.h"
#include "Rendering/QtPrinters.h"
#include "Rendering/RenderingError.h"
#include "Support/Kit/LoopbackServer.h"
#include "Support/Kit/RunSync.h"
#include "Support/Kit/TemporaryFolder.h"

#include <QDir>
#include <QImageReader>
#include <cmath>
#include <gtest/gtest.h>

using namespace Rendering;
using namespace DocumentFixtures;
using Domain::MemeLayer;
using Domain::MemeSoundtrack;
using Domain::MemeStyle;
using Domain::PreparedMedia;
using Domain::RenderedMeme;

namespace {

// Upper bound handed to runSync for each render, since encoding video and sound can take several
// seconds.
constexpr std::chrono::seconds mediaLimit{120};

class MemeRendererTest : public ::testing::Test {
protected:
    // Builds a fresh renderer for each call and passes the fixture's asset and output folders as
    // file URLs; soundDirectory decides whether library sounds can be found.
    RenderedMeme render(const Domain::MemeDocument& document, const PreparedMedia& media,
                        std::optional<QString> soundDirectory = std::nullopt, bool watermark = false)
    {
        MemeRenderer renderer(std::nullopt, std::move(soundDirectory), std::make_shared<Platform::NetworkHttp>());
        return TestKit::runSync(renderer.render(document, media, QUrl::fromLocalFile(assets.path()), watermark,
                                                QUrl::fromLocalFile(output.path())),
                                mediaLimit);
    }

    // Uniform mid-grey (128) falls outside both isWhite (above 235) and isDark (below 50), so any
    // pixel those tests find in a rendered photo comes from the overlay. The returned media
    // reports the size the file was written at.
    PreparedMedia photo(const QString& name = QStringLiteral("background.jpg"), QSize size = QSize(400, 300))
    {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(QColor(128, 128, 128));
        const QString path = assets.filePath(name);
        EXPECT_TRUE(picture.save(path, "JPEG", 95));
        return {PreparedMedia::Kind::still, QUrl::fromLocalFile(path), {size.width(), size.height()}};
    }

    // A GIF sticker served at `path` with `frames` frames of `centiseconds` each.
    QUrl servedGif(const QByteArray& path, int frames, int centiseconds)
    {
        // Even frames are yellow and odd frames red, so frame 0 is yellow, which the preview check
        // in the sticker test relies on.
        QList<QColor> colors;
        for (int i = 0; i < frames; ++i)
            colors.append(i % 2 ? Qt::red : Qt::yellow);
        TestKit::ServedAnswer answer;
        answer.body = MediaFixtures::gifBytes(QSize(40, 40), colors, QList<int>(frames, centiseconds));
        // Each test scripts its own path, so stickers from different tests on the same server do
        // not collide.
        server.script("GET", path, answer);
        return server.url(path);
    }

    MemeSoundtrack importedSound(double seconds, double start, double volume)
    {
        // A 440 Hz tone at amplitude 0.5 lasting `seconds`, stored under the name the soundtrack
        // then refers to relative to the asset folder.
        MediaFixtures::writeSound(assets.filePath(QStringLiteral("sound-1.m4a")), {440, 0.5, seconds});
        // Arguments follow this helper's order: the clip length, the start offset into the sound,
        // and the volume factor.
        return MemeSoundtrack(MemeSoundtrack::Source::file(QStringLiteral("sound-1.m4a"), QStringLiteral("Tone")),
                              seconds, start, volume);
    }

    QUrl out(const QString& name) const { return QUrl::fromLocalFile(output.filePath(name)); }
    QStringList written() const { return output.dir().entryList(QDir::Files, QDir::Name); }

    // Counts the images Qt can read from the file, used as the number of frames in a rendered GIF.
    static int gifFrames(const QUrl& file)
    {
        QImageReader reader(file.toLocalFile());
        return reader.imageCount();
    }

    TestKit::TemporaryFolder assets;
    TestKit::TemporaryFolder output;
    TestKit::LoopbackServer server;
};

// Thresholds instead of exact colours, because JPEG and video compression shift caption pixels
// away from pure white and black.
bool isWhite(QRgb pixel)
{
    return qRed(pixel) > 235 && qGreen(pixel) > 235 && qBlue(pixel) > 235;
}

bool isDark(QRgb pixel)
{
    return qRed(pixel) < 50 && qGreen(pixel) < 50 && qBlue(pixel) < 50;
}

int count(const QImage& image, const QRect& area, bool (*test)(QRgb))
{
    int found = 0;
    // Clipping the area to the image keeps pixel() within bounds when a test rectangle reaches
    // past an edge.
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            found += test(image.pixel(x, y)) ? 1 : 0;
    return found;
}

} // namespace

TEST_F(MemeRendererTest, CaptionedPhotoBecomesOneJpeg)
{
    const Domain::MemeDocument doc =
        document(MemeStyle::topAndBottom, {caption(QStringLiteral("top words"), MemeLayer::Placement::top()),
                                           caption(QStringLiteral("bottom words"), MemeLayer::Placement::bottom())});
    const RenderedMeme rendered = render(doc, photo());

    EXPECT_EQ(rendered.fileURL, out(QStringLiteral("meme.jpg")));
    EXPECT_EQ(rendered.format, RenderedMeme::Format::jpeg);
    EXPECT_EQ(rendered.previewURL, rendered.fileURL);
    EXPECT_FALSE(rendered.gifURL);
    // The 400 × 300 photo comes out doubled, like the first still case of the layout's output
    // sizes.
    EXPECT_EQ(rendered.pixelSize, (Domain::PixelSize{800, 600}));
    EXPECT_EQ(written(), QStringList{QStringLiteral("meme.jpg")});

    const QImage jpeg(rendered.fileURL.toLocalFile());
    ASSERT_EQ(jpeg.size(), QSize(800, 600));
    // The top caption's frame starts at the 24-pixel margin and is at most 180 pixels high: white letters with
    // dark outlines there, and none in the middle of the picture.
    const QRect topFrame(24, 24, 752, 180);
    EXPECT_GT(count(jpeg, topFrame, isWhite), 200);
    EXPECT_GT(count(jpeg, topFrame, isDark), 200);
    EXPECT_EQ(count(jpeg, QRect(0, 250, 800, 100), isWhite), 0);
    // The bottom caption frame begins at 600 − 24 − 180 = 396.
    EXPECT_GT(count(jpeg, QRect(24, 396, 752, 180), isWhite), 200);
}

TEST_F(MemeRendererTest, StillOutcomeDependsOnMotionAndSound)
{
    struct Case {
        const char* name;
        std::function<void(Domain::MemeDocument&)> change;
        QString main;
        QStringList files;
        Domain::PixelSize size;
    };
    // Served once before the cases are built; the sticker case captures it by reference.
    const QUrl sticker = servedGif("/top.gif", 2, 10);
    const Case cases[] = {
        {"library sound without a sound folder",
         [](Domain::MemeDocument& doc) {
             doc.soundtrack = MemeSoundtrack(MemeSoundtrack::Source::library(QStringLiteral("bruh")), 2, 0, 1);
         },
         QStringLiteral("meme.jpg"), {QStringLiteral("meme.jpg")}, {800, 600}},
        {"GIF sticker placed on top is not drawn but sizes the picture",
         [&](Domain::MemeDocument& doc) { doc.layers.append(DocumentFixtures::sticker(giphy(sticker), MemeLayer::Placement::top())); },
         QStringLiteral("meme.jpg"), {QStringLiteral("meme.jpg")}, {400, 300}},
        {"imported sound whose file is missing",
         [](Domain::MemeDocument& doc) {
             doc.soundtrack = MemeSoundtrack(MemeSoundtrack::Source::file(QStringLiteral("gone.m4a"), QString()), 5, 0, 1);
         },
         QStringLiteral("meme.mp4"), {QStringLiteral("meme.mp4"), QStringLiteral("preview.jpg")}, {400, 300}},
        {"imported sound named outside the folder",
         [](Domain::MemeDocument& doc) {
             doc.soundtrack = MemeSoundtrack(MemeSoundtrack::Source::file(QStringLiteral("../sound.m4a"), QString()), 5, 0, 1);
         },
         QStringLiteral("meme.mp4"), {QStringLiteral("meme.mp4"), QStringLiteral("preview.jpg")}, {400, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case renders into the same output folder, and written() must list only this case's
        // files.
        for (const QString& name : written())
            QFile::remove(output.filePath(name));
        Domain::MemeDocument doc = document(MemeStyle::freeform);
        c.change(doc);
        const RenderedMeme rendered = render(doc, photo());
        EXPECT_EQ(rendered.fileURL, out(c.main));
        EXPECT_EQ(rendered.pixelSize, c.size);
        EXPECT_FALSE(rendered.gifURL);
        EXPECT_EQ(written(), c.files);
        // Only cases whose result is a video are probed; the JPEG cases were fully checked above.
        if (rendered.isVideo()) {
            const MediaFixtures::Probe probe = MediaFixtures::probe(rendered.fileURL.toLocalFile());
            // A silent video of one picture, at least 3 seconds long.
            EXPECT_GE(probe.duration, 2.99);
            EXPECT_TRUE(probe.audioTracks().isEmpty());
            EXPECT_EQ(QImage(rendered.previewURL.toLocalFile()).size(), QSize(400, 300));
        }
    }
}

TEST_F(MemeRendererTest, GifStickerOnAPhotoGivesGifMp4AndPreview)
{
    const QUrl sticker = servedGif("/sticker.gif", 5, 10);
    const Domain::MemeDocument doc = document(
        MemeStyle::freeform, {DocumentFixtures::sticker(giphy(sticker), MemeLayer::Placement::free(placed(0.5, 0.5, 0.4)))});
    const RenderedMeme rendered = render(doc, photo());

    EXPECT_EQ(rendered.fileURL, out(QStringLiteral("meme.mp4")));
    EXPECT_EQ(rendered.format, RenderedMeme::Format::mp4);
    EXPECT_EQ(rendered.previewURL, out(QStringLiteral("preview.jpg")));
    EXPECT_EQ(rendered.gifURL, out(QStringLiteral("meme.gif")));
    EXPECT_EQ(rendered.pixelSize, (Domain::PixelSize{400, 300}));
    EXPECT_EQ(written(), (QStringList{QStringLiteral("meme.gif"), QStringLiteral("meme.mp4"), QStringLiteral("preview.jpg")}));

    // The expected count is 15 frames for a five-frame, 0.1 s-per-frame sticker on a still photo.
    EXPECT_EQ(gifFrames(*rendered.gifURL), 15);
    const MediaFixtures::Probe probe = MediaFixtures::probe(rendered.fileURL.toLocalFile());
    EXPECT_GE(probe.duration, 2.99);
    ASSERT_EQ(probe.videoTracks().size(), 1);
    EXPECT_EQ(probe.videoTracks().first().size, QSize(400, 300));
    const QImage preview(rendered.previewURL.toLocalFile());
    EXPECT_EQ(preview.size(), QSize(400, 300));
    // The sticker's first frame (yellow) sits in the middle of the preview.
    const QColor middle = preview.pixelColor(200, 150);
    EXPECT_GT(middle.red(), 200);
    EXPECT_GT(middle.green(), 200);
    EXPECT_LT(middle.blue(), 80);
}

TEST_F(MemeRendererTest, GifBackgroundLoopsUnderALongerStickerAtAnOddCanvas)
{
    // A 2 s background (20 frames of 0.1 s) under a 5 s sticker (10 frames of 0.5 s). 324 pixels wide with a
    // band of round(0.12 × 324) = 39 pixels: an odd canvas height.
    QList<QColor> colors;
    for (int i = 0; i < 20; ++i)
        colors.append(QColor::fromHsv(i * 18, 255, 255));
    const QString path = assets.filePath(QStringLiteral("background.gif"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(MediaFixtures::gifBytes(QSize(324, 240), colors, QList<int>(20, 10)));
    file.close();
    const QUrl sticker = servedGif("/long.gif", 10, 50);
    const Domain::MemeDocument doc = document(
        MemeStyle::bottomOnly, {DocumentFixtures::sticker(giphy(sticker), MemeLayer::Placement::free(placed(0.3, 0.3, 0.2)))});
    const RenderedMeme rendered =
        render(doc, {PreparedMedia::Kind::animated, QUrl::fromLocalFile(path), {324, 240}});

    EXPECT_EQ(rendered.gifURL, out(QStringLiteral("meme.gif")));
    EXPECT_EQ(gifFrames(*rendered.gifURL), 60);
    // The 39-pixel band added to 240 makes 279 rows for the still size and the GIF.
    EXPECT_EQ(rendered.pixelSize, (Domain::PixelSize{324, 279}));
    const MediaFixtures::Probe probe = MediaFixtures::probe(rendered.fileURL.toLocalFile());
    ASSERT_EQ(probe.videoTracks().size(), 1);
    // The MP4 drops to 278 rows, since the video keeps an even height while the GIF keeps the odd
    // 279.
    EXPECT_EQ(probe.videoTracks().first().size, QSize(324, 278));
    // The expected length is 6 seconds for a 2-second background loop under a 5-second sticker.
    EXPECT_NEAR(probe.duration, 6, 0.05);
}

TEST_F(MemeRendererTest, SoundUnderAStillPlaysFromItsStart)
{
    struct Case {
        double volume;
    };
    double loudest = 0;
    // Volume 1 must run first, because the half-volume case measures itself against the level
    // stored in `loudest`.
    for (const Case& c : {Case{1}, Case{0.5}}) {
        SCOPED_TRACE(c.volume);
        Domain::MemeDocument doc = document(MemeStyle::freeform);
        doc.soundtrack = importedSound(5, 1, c.volume);
        const RenderedMeme rendered = render(doc, photo());

        EXPECT_EQ(rendered.fileURL, out(QStringLiteral("meme-sound.mp4")));
        EXPECT_EQ(rendered.format, RenderedMeme::Format::mp4);
        EXPECT_EQ(rendered.previewURL, out(QStringLiteral("preview.jpg")));
        EXPECT_FALSE(rendered.gifURL);
        EXPECT_EQ(rendered.pixelSize, (Domain::PixelSize{400, 300}));
        const MediaFixtures::Probe probe = MediaFixtures::probe(rendered.fileURL.toLocalFile());
        // A 5-second sound started 1 second in leaves 4 seconds of output.
        EXPECT_NEAR(probe.duration, 4, 0.1);
        ASSERT_EQ(probe.audioTracks().size(), 1);
        EXPECT_EQ(probe.audioTracks().first().codec, QStringLiteral("aac"));
        EXPECT_EQ(probe.videoTracks().size(), 1);
        EXPECT_TRUE(probe.indexFirst);

        const double level = MediaFixtures::audioLevel(rendered.fileURL.toLocalFile(), 0.5, 3.5);
        if (c.volume == 1) {
            // The RMS of a sine of amplitude 0.5 is 0.5 / √2 ≈ 0.354.
            EXPECT_NEAR(level, 0.5 / std::sqrt(2.0), 0.03);
            loudest = level;
        } else {
            // Half the amplitude is 20 × log10(0.5) ≈ −6.02 dB relative to the full-volume render.
            EXPECT_NEAR(20 * std::log10(level / loudest), -6.02, 0.5);
        }
    }
}

TEST_F(MemeRendererTest, PortraitVideoBecomesAnUprightVideoWithItsOwnSound)
{
    // Stored 1920 × 1080 with the left half red, turned a quarter clockwise for display: upright 1080 × 1920
    // with red on top.
    const QString path = assets.filePath(QStringLiteral("background.mp4"));
    MediaFixtures::VideoRecipe recipe;
    // Stored landscape; the portrait flag writes the quarter-turn matrix, so the media passed to
    // render gives the displayed 1080 × 1920.
    recipe.stored = QSize(1920, 1080);
    recipe.framesPerSecond = 30;
    recipe.seconds = 1;
    recipe.portrait = true;
    recipe.audio = {{440, 0.3, 1}};
    MediaFixtures::writeVideo(path, recipe);
    const Domain::MemeDocument doc =
        document(MemeStyle::topAndBottom, {caption(QStringLiteral("upright"), MemeLayer::Placement::top()),
                                           caption(QString(), MemeLayer::Placement::bottom())});
    Domain::MemeDocument withEffect = doc;
    withEffect.effect = Domain::MemeEffect::inverted;
    const RenderedMeme rendered = render(withEffect, {PreparedMedia::Kind::video, QUrl::fromLocalFile(path), {1080, 1920}});

    EXPECT_EQ(rendered.fileURL, out(QStringLiteral("meme.mp4")));
    EXPECT_EQ(rendered.previewURL, out(QStringLiteral("preview.jpg")));
    EXPECT_FALSE(rendered.gifURL);
    // 1080 × 1920 reduced to the video limit gives 720 × 1280, as in the layout's video output
    // case.
    EXPECT_EQ(rendered.pixelSize, (Domain::PixelSize{720, 1280}));
    EXPECT_EQ(written(), (QStringList{QStringLiteral("meme.mp4"), QStringLiteral("preview.jpg")}));

    const MediaFixtures::Probe probe = MediaFixtures::probe(rendered.fileURL.toLocalFile());
    ASSERT_EQ(probe.videoTracks().size(), 1);
    EXPECT_EQ(probe.videoTracks().first().size, QSize(720, 1280));
    // The turn is applied to the pixels, so the output carries no display matrix for players to
    // apply again.
    EXPECT_FALSE(probe.videoTracks().first().hasDisplayMatrix);
    // 30 frames per second for 1 second: every source frame is kept once.
    EXPECT_EQ(probe.videoTracks().first().packets, 30);
    EXPECT_NEAR(probe.duration, 1, 0.05);
    ASSERT_EQ(probe.audioTracks().size(), 1);
    // Samples the middle of the clip, away from the edges, expecting the source tone's level 0.3 /
    // √2.
    EXPECT_NEAR(MediaFixtures::audioLevel(rendered.fileURL.toLocalFile(), 0.2, 0.8), 0.3 / std::sqrt(2.0), 0.03);
    EXPECT_TRUE(probe.indexFirst);

    const QList<QImage> frames = MediaFixtures::videoFrames(rendered.fileURL.toLocalFile());
    ASSERT_EQ(frames.size(), 30);
    for (int index : {0, 15, 29}) {
        SCOPED_TRACE(index);
        const QImage& frame = frames[index];
        // Red on top, green below: the stored frame turned clockwise, the effect not applied.
        EXPECT_GT(qRed(frame.pixel(360, 500)), 200);
        EXPECT_LT(qGreen(frame.pixel(360, 500)), 60);
        EXPECT_GT(qGreen(frame.pixel(360, 900)), 200);
        EXPECT_LT(qRed(frame.pixel(360, 900)), 60);
        // The caption lies over every frame, in the top caption frame (margin round(0.03 × 720) = 22).
        EXPECT_GT(count(frame, QRect(22, 22, 676, 384), isWhite), 100);
    }
    const QImage preview(rendered.previewURL.toLocalFile());
    EXPECT_EQ(preview.size(), QSize(720, 1280));
    EXPECT_GT(qRed(preview.pixel(360, 500)), 200);
}

TEST_F(MemeRendererTest, FailuresLeaveNoAnswer)
{
    QFile notAPicture(assets.filePath(QStringLiteral("background.jpg")));
    ASSERT_TRUE(notAPicture.open(QIODevice::WriteOnly));
    // A file that exists under a picture's name but holds plain text, so reading rather than
    // finding it fails.
    notAPicture.write("this is not a picture");
    notAPicture.close();
    const QUrl file = QUrl::fromLocalFile(notAPicture.fileName());

    const QUrl folder = QUrl::fromLocalFile(assets.path());
    // An HTTPS URL stands for an asset location that is not a local folder.
    const QUrl remoteAssets(QStringLiteral("https://example.com/assets/"));
    struct Case {
        const char* name;
        PreparedMedia media;
        QUrl assets;
        QUrl output;
        RenderingError error;
    };
    const Case cases[] = {
        {"photo that is no picture", {PreparedMedia::Kind::still, file, {400, 300}}, folder,
         QUrl::fromLocalFile(output.path()), RenderingError::cannotRead(file)},
        {"GIF that is no picture", {PreparedMedia::Kind::animated, file, {400, 300}}, folder,
         QUrl::fromLocalFile(output.path()), RenderingError::cannotRead(file)},
        {"video that is no video", {PreparedMedia::Kind::video, file, {400, 300}}, folder,
         QUrl::fromLocalFile(output.path()), RenderingError::cannotRead(file)},
        {"output that is no folder", photo(QStringLiteral("real.jpg")), folder,
         QUrl(QStringLiteral("https://example.com/out/")), RenderingError::cannotEncode(QStringLiteral("output folder"))},
        // Names of imported pictures and sounds would otherwise be looked up in the working directory.
        {"assets that are no folder", photo(QStringLiteral("real.jpg")), remoteAssets,
         QUrl::fromLocalFile(output.path()), RenderingError::cannotRead(remoteAssets)},
        {"assets not given", photo(QStringLiteral("real.jpg")), QUrl(), QUrl::fromLocalFile(output.path()),
         RenderingError::cannotRead(QUrl())},
    };
    // Each case uses a new renderer; a render that returns at all counts as a failure, and the
    // thrown error must equal the expected one exactly.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemeRenderer renderer(std::nullopt, std::nullopt, std::make_shared<Platform::NetworkHttp>());
        try {
            TestKit::runSync(renderer.render(document(MemeStyle::freeform), c.media, c.assets, false, c.output));
            ADD_FAILURE() << "rendered";
        } catch (const RenderingError& error) {
            EXPECT_EQ(error, c.error);
        }
        // The output folder must stay empty after every failure, with no partial files.
        EXPECT_TRUE(written().isEmpty());
    }

    Support::CancelSource cancelled;
    // The token is cancelled before render is called, so the render must stop without writing
    // anything.
    cancelled.cancel();
    MemeRenderer renderer(std::nullopt, std::nullopt, std::make_shared<Platform::NetworkHttp>());
    EXPECT_THROW(TestKit::runSync(renderer.render(document(MemeStyle::freeform), photo(), QUrl::fromLocalFile(assets.path()),
                                                  false, QUrl::fromLocalFile(output.path()), cancelled.token())),
                 Support::CancellationError);
    EXPECT_TRUE(written().isEmpty());
    // The background is decoded while the overlay is drawn; when both fail, the overlay's failure is the answer.
    EXPECT_THROW(TestKit::runSync(renderer.render(document(MemeStyle::freeform), {PreparedMedia::Kind::still, file, {400, 300}},
                                                  folder, false, QUrl::fromLocalFile(output.path()), cancelled.token())),
                 Support::CancellationError);
    EXPECT_TRUE(written().isEmpty());
}
