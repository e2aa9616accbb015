/*
 * Tests the JPEG, GIF and MP4 writers end to end. Each test writes into a temporary folder and
 * reads the file back with Qt, giflib or libavformat to check pixels, delays, loop counts, stream
 * parameters and errors. Failures go through expectEncodeFailure, which requires a RenderingError
 * equal to cannotEncode with the given format text. PaletteFrames hands out frames on demand and
 * records the indices asked for and how many of its images are still referenced, so the MP4 tests
 * can check the encoding order and how many frames the writer holds at once.
 */
#include "Rendering/Export/GifWriter.h"
#include "Rendering/Export/JpegWriter.h"
#include "Rendering/Export/Mp4Timetable.h"
#include "Rendering/Export/Mp4Writer.h"
#include "Rendering/Media/MediaFixtures.h"
#include "Rendering/RenderingError.h"

#include "Rendering/QtPrinters.h"
#include "Support/Kit/RunSync.h"
#include "Support/Kit/TemporaryFolder.h"

#include <QFile>
#include <QColorSpace>
#include <QImageReader>
#include <QImageWriter>
#include <gif_lib.h>
#include <omp.h>
#include <thread>
#include <gtest/gtest.h>

#include <climits>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

using namespace Rendering;

namespace {

using MediaFixtures::solid;

QList<QImage> frames(int count, QSize size = {64, 48})
{
    QList<QImage> result;
    for (int i = 0; i < count; ++i)
        result.append(solid(size, QColor::fromHsv((i * 37) % 360, 200, 220)));
    return result;
}

template<typename F>
void expectEncodeFailure(F&& f, const QString& text)
{
    // A normal return adds a failure. Any exception other than RenderingError leaves this helper
    // and fails the test through gtest.
    try {
        f();
        ADD_FAILURE() << "no failure";
    } catch (const RenderingError& error) {
        EXPECT_EQ(error, RenderingError::cannotEncode(text));
    }
}

// What giflib reads back from a written GIF.
struct ReadGif {
    // Stays -1 when no NETSCAPE2.0 block is found.
    int loopCount = -1;
    QList<int> delays; // centiseconds
    QList<int> transparentIndexes;
    // The colour at the middle pixel of each frame, looked up in the frame's colour map.
    QList<QRgb> centreColors;
};

ReadGif readGif(const QString& path)
{
    int error = 0;
    GifFileType* gif = DGifOpenFileName(QFile::encodeName(path).constData(), &error);
    EXPECT_NE(gif, nullptr);
    ReadGif result;
    // On a failed open, an empty result is returned, so later field checks fail instead of the
    // test dereferencing null.
    if (!gif)
        return result;
    EXPECT_EQ(DGifSlurp(gif), GIF_OK);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        for (int e = 0; e < image.ExtensionBlockCount; ++e) {
            const ExtensionBlock& block = image.ExtensionBlocks[e];
            // The NETSCAPE2.0 application block is followed by a data sub-block whose bytes 1 and
            // 2 hold the loop count, low byte first; e.g. bytes {1, 0, 0} give 0, which is an
            // endless loop.
            if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11
                && QByteArray(reinterpret_cast<const char*>(block.Bytes), 11) == "NETSCAPE2.0"
                && e + 1 < image.ExtensionBlockCount) {
                const ExtensionBlock& data = image.ExtensionBlocks[e + 1];
                result.loopCount = data.Bytes[1] | (data.Bytes[2] << 8);
            }
        }
        GraphicsControlBlock control;
        DGifSavedExtensionToGCB(gif, i, &control);
        result.delays.append(control.DelayTime);
        result.transparentIndexes.append(control.TransparentColor);
        // A frame's local colour map wins over the screen's global one.
        const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
        const int w = image.ImageDesc.Width, h = image.ImageDesc.Height;
        // For a 40×30 frame this reads raster index 15 × 40 + 20 = 620.
        const GifColorType c = map->Colors[image.RasterBits[(h / 2) * w + w / 2]];
        result.centreColors.append(qRgb(c.Red, c.Green, c.Blue));
    }
    DGifCloseFile(gif, &error);
    return result;
}

// What libavformat reads back from a written MP4.
struct ReadVideo {
    int frames = 0;
    double seconds = 0;
    int width = 0, height = 0;
    int profile = 0;
    // pixelFormat and primaries stay -1 only when the file cannot be opened.
    int pixelFormat = -1;
    int primaries = -1;
};

ReadVideo readVideo(const QString& path)
{
    ReadVideo result;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, QFile::encodeName(path).constData(), nullptr, nullptr) < 0) {
        ADD_FAILURE() << "cannot open " << path.toStdString();
        return result;
    }
    // Stream info is read first, so the codec parameters below hold the values written into the
    // file.
    avformat_find_stream_info(format, nullptr);
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVStream* stream = format->streams[index];
    result.width = stream->codecpar->width;
    result.height = stream->codecpar->height;
    result.profile = stream->codecpar->profile;
    result.pixelFormat = stream->codecpar->format;
    result.primaries = stream->codecpar->color_primaries;
    // The stream's duration is kept in time_base units; multiplying by the time base gives
    // seconds.
    result.seconds = stream->duration * av_q2d(stream->time_base);
    AVPacket* packet = av_packet_alloc();
    // Reads the file packet by packet and counts those of the video stream as frames.
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == index)
            ++result.frames;
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&format);
    return result;
}


// Frames of colours told apart easily, made only when asked for; records what was asked and how many frames were
// alive at once.
class PaletteFrames {
public:
    static QColor color(qsizetype index)
    {
        static const QColor palette[] = {QColor(230, 30, 30),  QColor(30, 200, 30),  QColor(30, 30, 230),
                                         QColor(230, 230, 30), QColor(30, 220, 220), QColor(220, 30, 220),
                                         QColor(240, 240, 240), QColor(20, 20, 20)};
        // Eight colours repeat by index; e.g. index 9 gets palette[1].
        return palette[index % std::size(palette)];
    }

    // The palette index nearest to a decoded colour.
    static qsizetype nearest(QRgb decoded)
    {
        qsizetype best = 0;
        int bestDistance = INT_MAX;
        for (qsizetype i = 0; i < 8; ++i) {
            const QColor c = color(i);
            // Sum of absolute channel differences. On a tie the lower index wins, because only a
            // strictly smaller distance replaces the best.
            const int distance = std::abs(c.red() - qRed(decoded)) + std::abs(c.green() - qGreen(decoded))
                + std::abs(c.blue() - qBlue(decoded));
            if (distance < bestDistance) {
                bestDistance = distance;
                best = i;
            }
        }
        return best;
    }

    FrameProvider provider()
    {
        // The lambda captures this, so the PaletteFrames object must outlive every call to the
        // provider and every image it returns.
        return [this](qsizetype index) {
            asked.append(index);
            // alive counts images not yet released. mostAlive keeps the highest value seen, so 1
            // means the writer never held two frames at once.
            mostAlive = std::max(mostAlive, ++alive);
            // The image's memory is ours: its clean-up tells when the writer let go of the last copy.
            struct Block {
                int* alive;
                std::vector<uchar> bytes;
            };
            // The buffer holds four bytes per pixel; e.g. 64×48 gives 12288 bytes, with a row
            // stride of width × 4.
            auto* block = new Block{&alive, std::vector<uchar>(std::size_t(size.width()) * size.height() * 4)};
            QImage image(
                block->bytes.data(), size.width(), size.height(), size.width() * 4,
                QImage::Format_ARGB32_Premultiplied,
                [](void* info) {
                    auto* owner = static_cast<Block*>(info);
                    --*owner->alive;
                    delete owner;
                },
                block);
            // Fills the block's own buffer, since the image wraps it rather than copying it.
            image.fill(color(index));
            return image;
        };
    }

    // The size of every frame handed out; the writers scale frames of another size.
    QSize size{64, 48};
    QList<qsizetype> asked;
    int alive = 0;
    int mostAlive = 0;
};

QRgb centre(const QImage& image)
{
    return image.pixel(image.width() / 2, image.height() / 2);
}

} // namespace

TEST(JpegWriter, WritesAReadableJpegAndReplacesTheFile)
{
    TestKit::TemporaryFolder folder;
    const QUrl file = QUrl::fromLocalFile(folder.filePath("meme.jpg"));
    QFile old(file.toLocalFile());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // A file named "old" is already at the path, so the reads below show the writer replaced it.
    writeJPEG(solid({120, 80}, QColor(200, 30, 40)), file, 0.9);
    QImageReader reader(file.toLocalFile());
    EXPECT_EQ(reader.format(), "jpeg");
    const QImage back = reader.read();
    EXPECT_EQ(back.size(), QSize(120, 80));
    // JPEG is lossy: red only has to stay within 6 of 200.
    EXPECT_NEAR(qRed(back.pixel(60, 40)), 200, 6);

    // A folder's path cannot be written as a file, and the error carries the text "jpeg".
    expectEncodeFailure([&] { writeJPEG(solid({4, 4}, Qt::red), QUrl::fromLocalFile(folder.path()), 0.9); },
                        QStringLiteral("jpeg"));
}

TEST(JpegWriter, KeepsTheProfileDensityAndPixelsOfQtsOwnWriter)
{
    // An odd size, colour running every way, a colour profile and 72 dots per inch, as the renderer's canvases.
    QImage picture(97, 61, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 255 / 96, y * 255 / 60, (x * y) % 256));
    picture.setColorSpace(QColorSpace::SRgb);
    // 2835 dots per metre is about 72 dots per inch (72 / 0.0254 ≈ 2834.6).
    picture.setDotsPerMeterX(2835);
    picture.setDotsPerMeterY(2835);
    TestKit::TemporaryFolder folder;
    const QString ours = folder.filePath("ours.jpg"), qts = folder.filePath("qt.jpg");
    writeJPEG(picture, QUrl::fromLocalFile(ours), 0.9);
    QImageWriter writer(qts, "jpeg");
    // Quality 90 is Qt's scale for the 0.9 passed to writeJPEG.
    writer.setQuality(90);
    ASSERT_TRUE(writer.write(picture));

    const QImage a(ours), b(qts);
    ASSERT_EQ(a.size(), picture.size());
    ASSERT_EQ(b.size(), picture.size());
    EXPECT_EQ(a.colorSpace(), QColorSpace(QColorSpace::SRgb));
    EXPECT_NEAR(a.dotsPerMeterX(), 2835, 20);
    EXPECT_NEAR(a.dotsPerMeterY(), 2835, 20);
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    // The same encoder with the same settings.
    EXPECT_EQ(worst, 0);
}

TEST(GifWriter, WritesALoopingGifWithPerFrameDelays)
{
    TestKit::TemporaryFolder folder;
    const QString path = folder.filePath("meme.gif");
    const QList<QImage> pictures{solid({40, 30}, QColor(230, 20, 20)), solid({40, 30}, QColor(20, 200, 40)),
                                 solid({40, 30}, QColor(30, 40, 220))};
    // Delays are in seconds and come back in centiseconds: 0.1, 0.2, 0.1 become 10, 20, 10. The
    // loop count of 0 makes the animation repeat forever.
    writeGIF(pictures, {0.1, 0.2, 0.1}, QUrl::fromLocalFile(path));
    const ReadGif gif = readGif(path);
    EXPECT_EQ(gif.loopCount, 0);
    EXPECT_EQ(gif.delays, (QList<int>{10, 20, 10}));
    // Opaque frames need no transparent colour index.
    EXPECT_EQ(gif.transparentIndexes, (QList<int>{NO_TRANSPARENT_COLOR, NO_TRANSPARENT_COLOR, NO_TRANSPARENT_COLOR}));
    ASSERT_EQ(gif.centreColors.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QRgb expected = pictures[i].pixel(20, 15);
        const QRgb actual = gif.centreColors[i];
        // The palette may move a colour slightly, so the channel differences may add up to at most
        // 12.
        EXPECT_LE(std::abs(qRed(expected) - qRed(actual)) + std::abs(qGreen(expected) - qGreen(actual))
                      + std::abs(qBlue(expected) - qBlue(actual)),
                  12)
            << i;
    }
}

TEST(GifWriter, TransparentPixelsStayClearInTheAnimation)
{
    TestKit::TemporaryFolder folder;
    const QString path = folder.filePath("meme.gif");
    QImage holed = solid({40, 30}, QColor(250, 200, 0));
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x < 30; ++x)
            holed.setPixel(x, y, 0);
    // 1/15 s frames keep their pace in whole centiseconds: the running total is rounded.
    QList<QImage> pictures{solid({40, 30}, Qt::blue), holed};
    QList<double> delays{1.0 / 15, 1.0 / 15};
    writeGIF(pictures, delays, QUrl::fromLocalFile(path));
    const ReadGif gif = readGif(path);
    ASSERT_EQ(gif.transparentIndexes.size(), 2);
    EXPECT_NE(gif.transparentIndexes[1], NO_TRANSPARENT_COLOR);
    // Running totals of 6.67 and 13.33 centiseconds round to 7 and 13, so the frames get 7 and 13
    // − 7 = 6.
    EXPECT_EQ(gif.delays, (QList<int>{7, 6}));

    // A decoder shows the hole, not the blue frame before it.
    QImageReader reader(path);
    reader.read();
    const QImage second = reader.read();
    ASSERT_FALSE(second.isNull());
    // The hole's centre is clear in the decoded second frame, and the yellow part outside it stays
    // opaque.
    EXPECT_EQ(qAlpha(second.pixel(20, 15)), 0);
    EXPECT_EQ(qAlpha(second.pixel(2, 2)), 255);
}

TEST(GifWriter, NothingToWriteFails)
{
    TestKit::TemporaryFolder folder;
    const QUrl file = QUrl::fromLocalFile(folder.filePath("meme.gif"));
    // Three cases fail: no frames, two frames with no delays, and a folder that does not exist.
    expectEncodeFailure([&] { writeGIF(QList<QImage>{}, {}, file); }, QStringLiteral("gif"));
    expectEncodeFailure([&] { writeGIF(frames(2), {}, file); }, QStringLiteral("gif"));
    expectEncodeFailure([&] { writeGIF(frames(1), {0.1}, QUrl::fromLocalFile(folder.filePath("no/such/x.gif"))); },
                        QStringLiteral("gif"));
}

TEST(GifWriter, FramesOfAtMostTheirPaletteSizeComeBackExactly)
{
    // 256 colours in blocks, and a second frame of 200 of them scattered at an odd size: the palette holds every
    // colour, so no pixel may change (no dither noise either).
    QImage blocks(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            blocks.setPixel(x, y, qRgb((x / 4) * 16, (y / 4) * 16, ((x / 4) * 16 + (y / 4)) % 256));
    QImage scattered(64, 64, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            scattered.setPixel(x, y, blocks.pixel((x * 7 + y * 13) % 64, (x * 5 + y) % 50));
    TestKit::TemporaryFolder folder;
    const QString path = folder.filePath("meme.gif");
    writeGIF({blocks, scattered}, {0.1, 0.1}, QUrl::fromLocalFile(path));

    int error = 0;
    GifFileType* gif = DGifOpenFileName(QFile::encodeName(path).constData(), &error);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    ASSERT_EQ(gif->ImageCount, 2);
    const QImage sources[] = {blocks, scattered};
    for (int i = 0; i < 2; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
        int changed = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const GifColorType c = map->Colors[image.RasterBits[y * 64 + x]];
                // GIF colours are opaque, so the source pixel is forced to alpha 255 before
                // comparing.
                changed += qRgb(c.Red, c.Green, c.Blue) != (sources[i].pixel(x, y) | 0xFF000000u);
            }
        EXPECT_EQ(changed, 0) << i;
    }
    DGifCloseFile(gif, &error);
}

TEST(GifWriter, AsksForEachFrameOncePerPassInOrderAndFailsOnBadFrames)
{
    TestKit::TemporaryFolder folder;
    const QUrl file = QUrl::fromLocalFile(folder.filePath("meme.gif"));
    QList<qsizetype> asked;
    const FrameProvider provider = [&asked](qsizetype index) {
        asked.append(index);
        // Frames of another size than the first are scaled to it.
        return solid(index == 1 ? QSize(80, 60) : QSize(40, 30), QColor::fromHsv(int(index) * 100, 200, 220));
    };
    writeGIF(provider, {0.1, 0.1, 0.1}, file);
    // Each frame is asked for once in each of two passes, in order.
    EXPECT_EQ(asked, (QList<qsizetype>{0, 1, 2, 0, 1, 2}));
    EXPECT_EQ(readGif(file.toLocalFile()).delays, (QList<int>{10, 10, 10}));
    QImageReader reader(file.toLocalFile());
    // Frame 1 is 80×60 but is scaled to the first frame's 40×30.
    EXPECT_EQ(reader.size(), QSize(40, 30));

    // What the provider throws ends the write as it is; an empty frame cannot be encoded.
    struct Cancelled {};
    // An exception thrown by the provider reaches the caller unchanged, as Cancelled, and is not
    // wrapped in a RenderingError.
    EXPECT_THROW(writeGIF([](qsizetype index) -> QImage { if (index == 1) throw Cancelled{}; return solid({8, 8}, Qt::red); },
                          {0.1, 0.1}, file),
                 Cancelled);
    for (const qsizetype emptyAt : {0, 1})
        expectEncodeFailure([&] { writeGIF([&](qsizetype index) { return index == emptyAt ? QImage() : solid({8, 8}, Qt::red); }, {0.1, 0.1}, file); },
                            QStringLiteral("gif"));
    // An empty FrameProvider fails like an empty frame.
    expectEncodeFailure([&] { writeGIF(FrameProvider(), {0.1}, file); }, QStringLiteral("gif"));
    // Sides beyond what the file's 16-bit fields hold.
    for (const QSize tooLarge : {QSize(65536, 1), QSize(1, 65536)})
        expectEncodeFailure([&] { writeGIF({solid(tooLarge, Qt::red)}, {0.1}, file); }, QStringLiteral("gif"));
}

TEST(GifWriter, LeavesTheThreadCountOfOpenMpAsItWas)
{
    // The writer holds the quantizer to one thread while it runs: on its own thread only, and only meanwhile.
    TestKit::TemporaryFolder folder;
    const int mainThreads = omp_get_max_threads();
    int before = 0, after = 0;
    std::thread writer([&] {
        // omp_set_num_threads changes only the calling thread's setting, so the main thread's
        // value can be compared afterwards.
        omp_set_num_threads(3);
        before = omp_get_max_threads();
        writeGIF(frames(3), {0.1, 0.1, 0.1}, QUrl::fromLocalFile(folder.filePath("meme.gif")));
        after = omp_get_max_threads();
    });
    writer.join();
    EXPECT_EQ(before, 3);
    // The thread's setting of 3 is back in place after writeGIF returns.
    EXPECT_EQ(after, 3);
    EXPECT_EQ(omp_get_max_threads(), mainThreads);
}

TEST(Mp4Writer, LoopsShortAnimationsToTheTargetAndStopsAtThirtySeconds)
{
    struct Case {
        int frames;
        double delay;
        double target;
        int expectedFrames;
        double expectedSeconds;
    };
    const Case cases[] = {
        {15, 1.0 / 15, 3, 45, 3.0},  // three loops
        {1, 10, 10, 1, 10.0},        // one long frame
        {1, 0.5, 0, 6, 3.0},         // at least three seconds
        {12, 1, 40, 30, 30.0},       // four loops asked for; no frame starts at or after 30 s
        {90, 1.0 / 15, 15, 270, 18.0},
    };
    TestKit::TemporaryFolder folder;
    for (const Case& c : cases) {
        const QString path = folder.filePath(QStringLiteral("meme-%1.mp4").arg(c.frames));
        // runSync waits up to two minutes for what writeMP4 returns.
        TestKit::runSync(writeMP4(frames(c.frames), QList<double>(c.frames, c.delay), QUrl::fromLocalFile(path), 64,
                                  48, c.target),
                         std::chrono::minutes(2));
        const ReadVideo video = readVideo(path);
        EXPECT_EQ(video.frames, c.expectedFrames) << c.frames << " frames";
        EXPECT_NEAR(video.seconds, c.expectedSeconds, 0.002) << c.frames << " frames";
    }
}

TEST(Mp4Writer, WritesHighProfileBt709YuvWithTheIndexFirstAndReplacesTheFile)
{
    TestKit::TemporaryFolder folder;
    // A colon in the file name must still work as a local path.
    const QString path = folder.filePath("meme:1.mp4");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(100000, 'x'));
    old.close();
    // Frames of another size are scaled to the whole video.
    TestKit::runSync(writeMP4(frames(3, {100, 100}), {0.5, 0.5, 0.5}, QUrl::fromLocalFile(path), 160, 90, 0));
    const ReadVideo video = readVideo(path);
    EXPECT_EQ(video.width, 160);
    EXPECT_EQ(video.height, 90);
    EXPECT_EQ(video.profile, FF_PROFILE_H264_HIGH);
    EXPECT_EQ(video.pixelFormat, AV_PIX_FMT_YUV420P);
    EXPECT_EQ(video.primaries, AVCOL_PRI_BT709);
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    // The "moov" index must come before the "mdat" media data in the file.
    EXPECT_LT(bytes.indexOf("moov"), bytes.indexOf("mdat"));
}

TEST(Mp4Writer, SizesThatCannotBeEncodedFail)
{
    TestKit::TemporaryFolder folder;
    const QUrl file = QUrl::fromLocalFile(folder.filePath("meme.mp4"));
    // A zero width, a NaN width and a width of 1e9 are rejected with the text "mp4 input", thrown
    // through runSync.
    for (const auto& [w, h] : {std::pair{0.0, 48.0}, std::pair{std::nan(""), 48.0}, std::pair{1e9, 48.0}})
        expectEncodeFailure([&] { TestKit::runSync(writeMP4(frames(2), {0.1, 0.1}, file, w, h, 3)); },
                            QStringLiteral("mp4 input"));
}

TEST(Mp4Writer, EncodesALoopOnceAndShowsEachFrameAtItsTime)
{
    // 29 × 0.07 + 16 × 0.06 = 2.03 + 0.96 = 2.99 s, so a 3 s target needs two loops: 90 frames and
    // 5.98 s.
    QList<double> clip(29, 0.07); // 2.99 s, as a GIF of centisecond delays: two loops
    clip.append(QList<double>(16, 0.06));
    struct Case {
        const char* name;
        QList<double> delays;
        double target;
        int expectedFrames;
        double expectedSeconds;
        QList<qsizetype> asked;
    };
    QList<qsizetype> clipFrames;
    for (qsizetype i = 0; i < 45; ++i)
        clipFrames.append(i);
    const Case cases[] = {
        {"three loops", {0.5, 0.25, 0.25}, 3, 9, 3.0, {0, 1, 2}},
        {"two loops of a clip", clip, 3, 90, 5.98, clipFrames},
        {"a second loop cut after its first frame", {7, 7, 7, 7}, 40, 5, 35.0, {0, 1, 2, 3}},
        // This x264 puts the third loop's cut among B-frames that refer to a frame after it: the loop's packets
        // cannot stand for it, and every frame is encoded after the first loop was.
        {"a last loop cut inside a group of pictures", QList<double>(5, 2.2), 40, 14, 30.8,
         {0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1, 2, 3}},
        // A loop of one frame is one key frame, which is not written twice in a row: every frame is encoded.
        {"six loops of one frame", {0.5}, 0, 6, 3.0, {0, 0, 0, 0, 0, 0}},
        // The last frame lasts under a tick and gives way to the next loop's first: every frame is encoded.
        {"loops that differ", {1, 0.0001}, 3, 4, 1801.0 / 600, {0, 0, 0, 1}},
    };
    TestKit::TemporaryFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.filePath(QStringLiteral("meme.mp4"));
        PaletteFrames frames;
        encodeMP4(frames.provider(), c.delays, QUrl::fromLocalFile(path), 64, 48, c.target);
        EXPECT_EQ(frames.asked, c.asked);
        // At most one frame was referenced at a time, and none is left once encodeMP4 returns.
        EXPECT_EQ(frames.mostAlive, 1);
        EXPECT_EQ(frames.alive, 0);

        const ReadVideo video = readVideo(path);
        EXPECT_EQ(video.frames, c.expectedFrames);
        EXPECT_NEAR(video.seconds, c.expectedSeconds, 0.002);
        const QList<QImage> all = MediaFixtures::videoFrames(path);
        ASSERT_EQ(all.size(), c.expectedFrames);
        // Each frame of the timetable is decoded at its own time, in its own colour.
        const Mp4Timetable timetable = Mp4Timetable::make(c.delays, c.target);
        ASSERT_EQ(qsizetype(timetable.entries.size()), c.expectedFrames);
        for (std::size_t e = 0; e < timetable.entries.size(); ++e) {
            const Mp4Timetable::Entry& entry = timetable.entries[e];
            // Decodes only the span from the entry's start to its end, converted from ticks to
            // seconds, which must hold exactly one frame.
            const QList<QImage> shown = MediaFixtures::videoFrames(path, entry.start / 600.0,
                                                                   (entry.start + entry.duration) / 600.0);
            ASSERT_EQ(shown.size(), 1) << "entry " << e;
            // Each entry's frame must decode nearest to its palette colour, which repeats every 8
            // indices.
            EXPECT_EQ(PaletteFrames::nearest(centre(shown.first())), entry.frame % 8) << "entry " << e;
        }
    }
}

TEST(Mp4Writer, FramesInAnyPixelFormatShowTransparencyAsBlack)
{
    // The colour each frame must show, encoded from an opaque picture, is the reference.
    const QColor colour(200, 120, 40);
    // Each channel of the colour halved, (200,120,40) at alpha 128 over black.
    const QColor overBlack(100, 60, 20);
    TestKit::TemporaryFolder folder;
    const auto encodedCentre = [&](const QImage& picture) {
        const QString path = folder.filePath(QStringLiteral("meme.mp4"));
        encodeMP4(QList<QImage>{picture}, {1.0}, QUrl::fromLocalFile(path), 64, 48, 0);
        const QList<QImage> decoded = MediaFixtures::videoFrames(path);
        // A video with no decoded frame returns 0, which then fails the comparisons.
        return decoded.isEmpty() ? QRgb(0) : centre(decoded.first());
    };
    const QRgb opaque = encodedCentre(solid({64, 48}, colour).convertToFormat(QImage::Format_RGB32));
    const QRgb halfClear = encodedCentre(solid({64, 48}, overBlack).convertToFormat(QImage::Format_RGB32));
    // The references keep red and blue where they were.
    EXPECT_GT(qRed(opaque), qBlue(opaque) + 100);
    EXPECT_GT(qRed(halfClear), qBlue(halfClear) + 50);
    const QColor halfAlpha(200, 120, 40, 128);
    struct Case {
        QImage::Format format;
        QColor fill;
        QRgb expected;
    };
    const Case cases[] = {
        {QImage::Format_RGB32, colour, opaque},
        {QImage::Format_ARGB32_Premultiplied, colour, opaque},
        {QImage::Format_ARGB32_Premultiplied, halfAlpha, halfClear},
        {QImage::Format_ARGB32, halfAlpha, halfClear},
        {QImage::Format_RGBA8888, halfAlpha, halfClear},
        {QImage::Format_RGB888, colour, opaque},
        {QImage::Format_RGBX8888, colour, opaque},
    };
    for (const Case& c : cases) {
        // 100×80 frames are scaled to 64×48 as well.
        QImage picture(100, 80, c.format); // scaled to the video's size as well
        picture.fill(c.fill);
        const QRgb actual = encodedCentre(picture);
        // Every format and alpha must decode within a channel difference sum of 6 of its
        // reference.
        EXPECT_LE(std::abs(qRed(actual) - qRed(c.expected)) + std::abs(qGreen(actual) - qGreen(c.expected))
                      + std::abs(qBlue(actual) - qBlue(c.expected)),
                  6)
            << "format " << int(c.format) << " alpha " << c.fill.alpha() << " gives " << std::hex << actual;
    }
}
