/*
 * Exercises decoding of picture bytes into frames scaled to a bound: GIF delays, halving of long
 * GIFs, composition of partial frames over the GIF screen, a pixel budget and EXIF orientation. It
 * also checks that a frame stream decoding on demand yields the same frames as a full decode. Then
 * it tests where a layer loader takes its bytes from: a sticker folder, a document's asset folder,
 * and remote addresses fetched through an Http implementation. The helpers below build every
 * fixture in memory; RecordingHttp is used where no request may be sent, and a loopback server
 * where real downloads are needed.
 */
#include "Rendering/Layers/LayerImageLoader.h"

#include "Platform/Files.h"
#include "Rendering/RenderingError.h"

#include "Rendering/QtPrinters.h"
#include "Support/Kit/GifFixture.h"
#include "Support/Kit/LoopbackServer.h"
#include "Support/Kit/RunSync.h"
#include "Support/Kit/TemporaryFolder.h"

#include <QBuffer>
#include <functional>
#include <QFile>
#include <QImageWriter>
#include <gtest/gtest.h>

using namespace Rendering;

namespace {

QByteArray encoded(const QImage& image, const char* format)
{
    // Encodes into a QByteArray through a QBuffer, so the fixtures never touch the disk.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.write(image);
    return bytes;
}

QImage picture(QSize size, QColor color = QColor(20, 120, 220))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// A JPEG whose stored pixels have a red square at the top-left corner, tagged with an EXIF orientation.
QByteArray orientedJpeg(QSize stored, int orientation)
{
    QImage image = picture(stored, Qt::white);
    // The red square is always 200 × 200 stored pixels at the top-left corner, whatever the stored
    // size, so later checks can find it after rotation and scaling.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    const QByteArray jpeg = encoded(image, "jpeg");
    // APP1 "Exif" with a big-endian TIFF header and one entry: Orientation (0x0112), SHORT, count 1.
    QByteArray exif = QByteArray::fromHex("FFE10022"
                                          "457869660000"
                                          "4D4D002A00000008"
                                          "0001"
                                          "011200030000000100000000"
                                          "00000000");
    // The sums step over the hex groups above (4, 6, 8 and 2 bytes) and the first 8 bytes of the
    // entry to reach its value field, where the orientation goes as a big-endian SHORT.
    exif[4 + 6 + 8 + 2 + 8] = char(orientation >> 8);
    exif[4 + 6 + 8 + 2 + 9] = char(orientation & 0xFF);
    // The segment goes right after the first two bytes, the JPEG start-of-image marker, so it
    // comes before everything the writer produced.
    return jpeg.left(2) + exif + jpeg.mid(2);
}

// A GIF of solid frames (red, green, blue, red...) with the given delays in centiseconds.
QByteArray gifWithDelays(const QList<int>& centiseconds, QSize size = {40, 30})
{
    QList<TestKit::GifFixtureFrame> frames;
    // Each frame covers the whole screen, and i % 3 cycles through the first three palette
    // colours: frame 0 is red, 1 green, 2 blue, 3 red again. White is never drawn.
    for (int i = 0; i < centiseconds.size(); ++i)
        frames.append({QRect(QPoint(0, 0), size), i % 3, centiseconds[i]});
    return TestKit::gif(size, frames, {Qt::red, Qt::green, Qt::blue, Qt::white});
}

// Records requests and answers nothing useful: a refused address must never get here.
class RecordingHttp final : public Platform::Http {
public:
    // Records every URL and answers 200 with bytes that are not a picture, so a request that
    // slipped through leaves a trace in requests instead of passing silently.
    Support::Task<Platform::HttpResponse> send(Platform::HttpRequest request, Support::CancelToken) override
    {
        requests.append(request.url);
        co_return Platform::HttpResponse{200, {}, QByteArray("not a picture"), request.url};
    }
    QList<QUrl> requests;
};

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // An ASSERT here ends only this helper; the calling test carries on even if the file could not
    // be created.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(LayerImageLoader, LongGifsKeepEveryOtherFrameWithDoubledDelays)
{
    struct Case {
        int frames;
        int kept;
        double delay;
    };
    // 121 frames of 5 cs keep indices 0, 2, …, 120, which gives 61 frames of 2 × 0.05 = 0.1 s
    // each. 120 frames stay whole at 0.05 s, so halving starts above 120 frames.
    for (const Case& c : {Case{121, 61, 0.1}, Case{120, 120, 0.05}}) {
        const AnimatedPicture gif = LayerImageLoader::frames(gifWithDelays(QList<int>(c.frames, 5)), QUrl(), 20);
        EXPECT_EQ(gif.frames.size(), c.kept);
        ASSERT_EQ(gif.delays.size(), c.kept);
        for (double delay : gif.delays)
            EXPECT_DOUBLE_EQ(delay, c.delay);
        // The 40 × 30 screen bounded to 20 scales by one half, giving 20 × 15.
        EXPECT_EQ(gif.frames.first().size(), QSize(20, 15)); // decoded bounded
    }
    // Kept frames are those at even indices: the second kept frame is frame 2 (blue), not frame 1 (green).
    const AnimatedPicture halved = LayerImageLoader::frames(gifWithDelays(QList<int>(121, 5)), QUrl(), 40);
    // Kept frame 1 is source frame 2, and 2 % 3 picks blue from the palette.
    EXPECT_EQ(QColor(halved.frames[1].pixel(5, 5)), QColor(0, 0, 255));
}

TEST(LayerImageLoader, TooShortOrMissingDelaysBecomeATenth)
{
    const AnimatedPicture gif = LayerImageLoader::frames(gifWithDelays({0, 1, 2, 7}), QUrl(), 100);
    // Delays of 0 and 1 cs become 0.1 s, while 2 and 7 cs are kept as 0.02 and 0.07 s, so the
    // cut-off lies between 1 and 2 cs.
    EXPECT_EQ(gif.delays, (QList<double>{0.1, 0.1, 0.02, 0.07}));
    // A still picture has no frame properties at all.
    const AnimatedPicture still = LayerImageLoader::frames(encoded(picture({30, 20}), "png"), QUrl(), 100);
    EXPECT_EQ(still.delays, QList<double>{0.1});
}

TEST(LayerImageLoader, GifFramesStatingNoDelayPlayATenthAndDamagedFramesAreLeftOut)
{
    const QSize size(20, 20);
    const QRect all(QPoint(0, 0), size);
    const QByteArray bytes = TestKit::gif(size, {{all, 0, 50}, {all, 1, std::nullopt}, {all, 2, 30, 0, -1, true},
                                                  {all, 3, 7}});
    const AnimatedPicture gif = LayerImageLoader::frames(bytes, QUrl(), 100);
    // The frame without a delay does not take the one before it; the damaged frame goes, the one after it stays.
    EXPECT_EQ(gif.delays, (QList<double>{0.5, 0.1, 0.07}));
    ASSERT_EQ(gif.frames.size(), 3);
    // Frame 1 shows shade 1 and the next kept frame shows shade 3, so the shade-2 frame is the one
    // that was dropped.
    EXPECT_EQ(QColor(gif.frames[1].pixel(5, 5)), TestKit::gifShade(1));
    EXPECT_EQ(QColor(gif.frames[2].pixel(5, 5)), TestKit::gifShade(3));
}

TEST(LayerImageLoader, GifsAreBoundedByTheirScreenNotTheirFirstFrame)
{
    // A one-pixel first frame on a large screen: every frame is the whole screen, scaled to the bound.
    const QByteArray bytes =
        TestKit::gif({4000, 2000}, {{QRect(0, 0, 1, 1), 1}, {QRect(2000, 1000, 2000, 1000), 2}, {QRect(0, 0, 1, 1), 3}});
    // The 4000 × 2000 screen scales by 240 / 4000 = 0.06 to give 240 × 120, even though the first
    // frame is a single pixel.
    const std::optional<QImage> thumbnail = PictureDecoding::thumbnail(bytes, 240);
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->size(), QSize(240, 120));

    const AnimatedPicture gif = LayerImageLoader::frames(bytes, QUrl(), 240);
    ASSERT_EQ(gif.frames.size(), 3);
    for (const QImage& frame : gif.frames)
        EXPECT_EQ(frame.size(), QSize(240, 120));
    // Frames are composed over the ones before them: the bottom-right quarter stays once drawn, the rest of the
    // screen stays transparent.
    EXPECT_EQ(QColor(gif.frames[2].pixel(200, 100)), TestKit::gifShade(2));
    // Scaled back by 0.06, pixel (200, 100) sits near (3333, 1667), inside the rectangle that the
    // second frame drew from (2000, 1000). Pixel (200, 10) sits near (3333, 167), which no frame
    // covers.
    EXPECT_EQ(qAlpha(gif.frames[2].pixel(200, 10)), 0);
}

TEST(LayerImageLoader, GifsWhoseFramesPassThePixelBudgetCannotBeRead)
{
    // 130 frames of a 1024 × 1024 screen keep 65 frames: 65 Mi pixels, just past the budget at full size.
    const QSize screen(1024, 1024);
    QList<TestKit::GifFixtureFrame> frames{{QRect(QPoint(0, 0), screen), 1}};
    // Every later frame draws a single pixel, yet each kept frame is a full screen, so the budget
    // counts whole screens rather than drawn rectangles.
    for (int i = 1; i < 130; ++i)
        frames.append({QRect(i, i, 1, 1), 2});
    const QByteArray bytes = TestKit::gif(screen, frames);
    const QUrl url = QUrl::fromLocalFile(QStringLiteral("/memes/background.gif"));
    try {
        // More than 120 frames halves 130 to 65. At bound 1024 that is 65 × 1024 × 1024 pixels,
        // which is refused with cannotRead carrying the URL that was passed in.
        LayerImageLoader::frames(bytes, url, 1024);
        ADD_FAILURE() << "decoded past the budget";
    } catch (const RenderingError& error) {
        EXPECT_EQ(error, RenderingError::cannotRead(url));
    }
    // At half the size the same frames fit.
    const AnimatedPicture smaller = LayerImageLoader::frames(bytes, url, 512);
    // At 512 the kept frames hold 65 × 512 × 512 = 16.25 Mi pixels, a quarter of the refused
    // amount.
    EXPECT_EQ(smaller.frames.size(), 65);
    EXPECT_EQ(smaller.frames.first().size(), QSize(512, 512));
}

TEST(LayerImageLoader, FilesWithoutFramesCannotBeRead)
{
    TestKit::TemporaryFolder folder;
    const QString text = folder.filePath("background.gif");
    writeFile(text, "GIF89a but not really");
    for (const QString& path : {text, folder.filePath("missing.gif")}) {
        const QUrl url = QUrl::fromLocalFile(path);
        try {
            // A file that starts with the GIF signature but holds no frames, and a path that does
            // not exist, both end in cannotRead with the file URL.
            LayerImageLoader::frameStream(path, url, 100);
            ADD_FAILURE() << "read " << path.toStdString();
        } catch (const RenderingError& error) {
            EXPECT_EQ(error, RenderingError::cannotRead(url));
        }
    }
}

TEST(LayerImageLoader, StreamedFramesAreTheDecodedFramesInWhateverOrderTheyAreAsked)
{
    const QSize size(20, 20);
    const QRect all(QPoint(0, 0), size);
    struct Case {
        const char* name;
        QByteArray bytes;
        double bound;
    };
    const Case cases[] = {
        {"damaged frame left out", TestKit::gif(size, {{all, 0, 50}, {all, 1, std::nullopt}, {all, 2, 30, 0, -1, true},
                                                       {all, 3, 7}}), 100},
        {"every other frame of a long GIF", gifWithDelays(QList<int>(121, 5)), 40},
        {"small frames composed over the screen",
         TestKit::gif({400, 200}, {{QRect(0, 0, 1, 1), 1}, {QRect(200, 100, 200, 100), 2}, {QRect(0, 0, 1, 1), 3}}), 240},
        {"a still picture", encoded(picture({30, 20}), "png"), 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The full decode is the reference: the stream must match it in delays, in frame count and
        // in each frame's pixels.
        const AnimatedPicture whole = LayerImageLoader::frames(c.bytes, QUrl(), c.bound);
        std::optional<PictureDecoding::FrameStream> stream = PictureDecoding::FrameStream::open(c.bytes, c.bound);
        ASSERT_TRUE(stream);
        EXPECT_EQ(stream->delays(), whole.delays);
        ASSERT_EQ(stream->size(), whole.frames.size());
        // In order, then looping back, then skipping ahead: each frame is the one decoded with all the others.
        QList<qsizetype> order;
        for (qsizetype i = 0; i < stream->size(); ++i)
            order.append(i);
        // Appending 0, the last index and 0 again makes the stream go back, jump forward and go
        // back once more after the ordered pass.
        order.append({0, stream->size() - 1, 0});
        for (qsizetype i : order)
            EXPECT_EQ(stream->frame(i), whole.frames[i]) << "frame " << i;
        // A copy decodes on its own.
        PictureDecoding::FrameStream copy = *stream;
        // After the copy decodes the last frame, the original must still give frame 0 correctly,
        // so decoding through a copy does not disturb the original.
        EXPECT_EQ(copy.frame(stream->size() - 1), whole.frames.last());
        EXPECT_EQ(stream->frame(0), whole.frames.first());
    }
    // Bytes that are not a readable picture, including no bytes at all, give no stream rather than
    // an exception.
    EXPECT_FALSE(PictureDecoding::FrameStream::open(QByteArray("GIF89a but not really"), 100));
    EXPECT_FALSE(PictureDecoding::FrameStream::open(QByteArray(), 100));
}

TEST(LayerImageLoader, PicturesAreTurnedUprightAndDecodedToTheBound)
{
    const std::optional<QImage> upright = PictureDecoding::thumbnail(orientedJpeg({4000, 3000}, 6), 800);
    ASSERT_TRUE(upright);
    // Orientation 6 swaps the sides, so the 4000 × 3000 stored picture stands 3000 × 4000, and the
    // 800 bound scales it to 600 × 800.
    EXPECT_EQ(upright->size(), QSize(600, 800));
    // Orientation 6 turns the stored top-left corner to the top-right.
    EXPECT_GT(qRed(upright->pixel(590, 10)), 200);
    EXPECT_LT(qGreen(upright->pixel(590, 10)), 60);
    // The top-left corner of the upright picture comes from stored white, so its green channel is
    // high.
    EXPECT_GT(qGreen(upright->pixel(10, 10)), 200);

    // Never scaled up; the format comes from the bytes, not a name.
    EXPECT_EQ(PictureDecoding::thumbnail(encoded(picture({30, 20}), "png"), 800)->size(), QSize(30, 20));
    EXPECT_FALSE(PictureDecoding::thumbnail(QByteArray("<html>error</html>"), 800));
}

TEST(LayerImageLoader, BuiltInStickersComeFromTheStickerFolderByPlainName)
{
    TestKit::TemporaryFolder folder;
    writeFile(folder.filePath("smile.png"), encoded(picture({300, 200}), "png"));
    // The first argument is the sticker folder; bundled names are looked up only there.
    const LayerImageLoader loader(folder.path(), std::make_shared<RecordingHttp>());

    const std::optional<QImage> sticker =
        TestKit::runSync(loader.picture(Domain::StickerSource::bundled(QStringLiteral("smile.png")), 150));
    ASSERT_TRUE(sticker);
    // 300 × 200 bounded to 150 halves to 150 × 100.
    EXPECT_EQ(sticker->size(), QSize(150, 100));

    // A parent step, a subfolder path, an empty name and a missing file all raise FileError, so a
    // bundled name must be a plain file name present in the folder.
    for (const QString& name : {QStringLiteral("../smile.png"), QStringLiteral("sub/smile.png"), QString(),
                                QStringLiteral("missing.png")})
        EXPECT_THROW(TestKit::runSync(loader.picture(Domain::StickerSource::bundled(name), 150)), Platform::FileError)
            << name.toStdString();

    const LayerImageLoader withoutFolder(std::nullopt, std::make_shared<RecordingHttp>());
    // With no sticker folder at all, the result is no picture rather than an error.
    EXPECT_FALSE(TestKit::runSync(withoutFolder.picture(Domain::StickerSource::bundled(QStringLiteral("smile.png")), 150)));
}

TEST(LayerImageLoader, ImportedPicturesComeFromTheDocumentFolder)
{
    TestKit::TemporaryFolder assets;
    writeFile(assets.filePath("layer-1.png"), encoded(picture({64, 64}), "png"));
    writeFile(assets.filePath("layer-2.png"), "not a picture");
    // Neither a sticker folder nor an Http is given, because imported pictures are read from the
    // folder passed with each call.
    const LayerImageLoader loader(std::nullopt, nullptr);
    // A readable file gives a scaled picture, unreadable bytes give nothing, and a missing name or
    // one that climbs out of the folder throws FileError.
    EXPECT_EQ(loader.importedPicture(QStringLiteral("layer-1.png"), assets.path(), 32)->size(), QSize(32, 32));
    EXPECT_FALSE(loader.importedPicture(QStringLiteral("layer-2.png"), assets.path(), 32));
    EXPECT_THROW(loader.importedPicture(QStringLiteral("layer-3.png"), assets.path(), 32), Platform::FileError);
    EXPECT_THROW(loader.importedPicture(QStringLiteral("../layer-1.png"), assets.path(), 32), Platform::FileError);
}

TEST(LayerImageLoader, LocalAndInlineAddressesAreRefusedWithoutBeingRead)
{
    TestKit::TemporaryFolder folder;
    const QString file = folder.filePath("secret.png");
    writeFile(file, encoded(picture({10, 10}), "png"));
    const auto http = std::make_shared<RecordingHttp>();
    const LayerImageLoader loader(folder.path(), http);
    // File, qrc and data addresses, plain http and ftp are all in the refused list.
    const QList<QUrl> refused{QUrl::fromLocalFile(file), QUrl(QStringLiteral("qrc:/Rendering/Fonts/Anton-Regular.ttf")),
                              QUrl(QStringLiteral("data:image/png;base64,iVBORw0KGgo=")),
                              QUrl(QStringLiteral("http://example.com/sticker.png")), QUrl(QStringLiteral("ftp://host/x"))};
    for (const QUrl& url : refused) {
        EXPECT_THROW(TestKit::runSync(loader.picture(Domain::StickerSource::remote(url), 100)),
                     Platform::TransportError)
            << url.toString().toStdString();
        // Both entry points must refuse with a TransportError, not a decode failure.
        EXPECT_THROW(TestKit::runSync(loader.gifFrames(Domain::GiphySticker{QStringLiteral("id"), url, url}, 100)),
                     Platform::TransportError)
            << url.toString().toStdString();
    }
    // The recording Http saw no request, so the refusal happens before anything is sent.
    EXPECT_TRUE(http->requests.isEmpty());
}

TEST(LayerImageLoader, RemoteStickersOverLoopback)
{
    TestKit::LoopbackServer server;
    server.script("GET", "/sticker.png", TestKit::ServedAnswer{200, {{"Content-Type", "image/png"}}, encoded(picture({80, 40}), "png")});
    server.script("GET", "/sticker.gif", TestKit::ServedAnswer{200, {{"Content-Type", "image/gif"}}, gifWithDelays({4, 4, 4})});
    server.script("GET", "/gone", TestKit::ServedAnswer{404, {{"Content-Type", "text/html"}}, "<html>not found</html>"});
    // A network Http is used here, so the scripted answers are actually fetched from the loopback
    // server.
    const LayerImageLoader loader(std::nullopt, std::make_shared<Platform::NetworkHttp>());

    const std::optional<QImage> sticker =
        TestKit::runSync(loader.picture(Domain::StickerSource::remote(server.url("/sticker.png")), 40));
    ASSERT_TRUE(sticker);
    // 80 × 40 bounded to 40 gives 40 × 20.
    EXPECT_EQ(sticker->size(), QSize(40, 20));
    // An error page is simply no picture: the layer is skipped.
    EXPECT_FALSE(TestKit::runSync(loader.picture(Domain::StickerSource::remote(server.url("/gone")), 40)));

    // The sticker's third address, /sticker.gif, yields three frames of 4 cs, above the cut-off
    // for short delays, so they stay 0.04 s.
    const AnimatedPicture gif = TestKit::runSync(
        loader.gifFrames(Domain::GiphySticker{QStringLiteral("a"), server.url("/gone"), server.url("/sticker.gif")}, 100));
    EXPECT_EQ(gif.delays, (QList<double>{0.04, 0.04, 0.04}));
    try {
        TestKit::runSync(loader.gifFrames(Domain::GiphySticker{QStringLiteral("b"), server.url("/gone"), server.url("/gone")}, 100));
        ADD_FAILURE() << "an error page decoded";
    } catch (const RenderingError& error) {
        // When both addresses give an error page, the failure names a local sticker.gif URL, not
        // either server address.
        EXPECT_EQ(error, RenderingError::cannotRead(QUrl::fromLocalFile(QStringLiteral("sticker.gif"))));
    }

    // Downloads over the size cap fail like any failed download.
    const LayerImageLoader capped(std::nullopt, std::make_shared<Platform::NetworkHttp>(), 100);
    EXPECT_THROW(TestKit::runSync(capped.picture(Domain::StickerSource::remote(server.url("/sticker.png")), 40)),
                 Platform::TransportError);
}

TEST(LayerImageLoader, StickerDownloadsStopAtTheCapWithoutReadingTheRest)
{
    constexpr qint64 cap = 256 * 1024;
    TestKit::LoopbackServer server;
    // Far more than the cap, and the rest never comes: only a cap checked while reading ends this.
    server.script("GET", "/endless.gif",
                  TestKit::ServedAnswer{.generatedBytes = 400 << 20, .chunked = true, .stallAfterBytes = 2 * cap});
    // The answer is one byte over downloadByteLimit, which applies to the loader built without an
    // explicit cap.
    server.script("GET", "/stated.png", TestKit::ServedAnswer{.generatedBytes = LayerImageLoader::downloadByteLimit + 1});
    const LayerImageLoader capped(std::nullopt, std::make_shared<Platform::NetworkHttp>(), cap);
    const LayerImageLoader standard(std::nullopt, std::make_shared<Platform::NetworkHttp>());
    // Returns the TransportError code, or 0 when nothing was thrown, so a download that succeeds
    // fails the comparison; any other exception leaves the test.
    const auto failureCode = [](const std::function<void()>& run) {
        try {
            run();
        } catch (const Platform::TransportError& error) {
            return error.code();
        }
        return 0;
    };
    EXPECT_EQ(failureCode([&] {
                  // The capped loader must give up on the endless GIF once more than 256 KiB have
                  // come in, well before the server stalls at twice that.
                  TestKit::runSync(capped.gifFrames(
                                       Domain::GiphySticker{QStringLiteral("a"), server.url("/endless.gif"),
                                                            server.url("/endless.gif")},
                                       100),
                                   std::chrono::seconds(5));
              }),
              Platform::TransportError::dataLengthExceedsMaximum);
    EXPECT_EQ(failureCode([&] {
                  TestKit::runSync(standard.picture(Domain::StickerSource::remote(server.url("/stated.png")), 40));
              }),
              Platform::TransportError::dataLengthExceedsMaximum);
}
