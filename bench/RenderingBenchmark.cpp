// Times the renderer's branches and the post video shrinker and reports each one's peak memory (resident set high-water mark, reset before
// every benchmark). Run: build/<dir>/bench/RenderingBenchmark [--benchmark_filter=...]
#include "Domain/Memes/MemeDocument.h"
#include "Platform/Http.h"
#include "Rendering/Media/MediaFixtures.h"
#include "Rendering/MemeRenderer.h"
#include "Rendering/Video/PostVideoShrinker.h"
#include "PeakMemory.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <string>
#include <sys/resource.h>

using namespace Rendering;
using Domain::MemeLayer;
using Domain::MemeStyle;
using Domain::PreparedMedia;

namespace {

// Serves one GIF sticker from memory, so the benchmark measures rendering rather than a network.
class StickerHttp final : public Platform::Http {
public:
    // Keeps the bytes it is given; run passes an empty array when a benchmark has no sticker, so
    // every answer then has an empty body.
    explicit StickerHttp(QByteArray gif) : m_gif(std::move(gif)) {}
    // Every request gets status 200, the same bytes and its own URL echoed back. The cancel token
    // and everything else in the request are ignored, and the coroutine returns without waiting on
    // anything.
    Support::Task<Platform::HttpResponse> send(Platform::HttpRequest request, Support::CancelToken) override
    {
        Platform::HttpResponse response;
        response.status = 200;
        response.body = m_gif;
        response.url = request.url;
        co_return response;
    }

private:
    QByteArray m_gif;
};

// Runs a task to its end from plain synchronous code. A wrapper coroutine stores the value or the
// exception, sets a flag and quits a nested event loop. This is how each benchmark waits for the
// renderer and the shrinker.
template<typename T>
T finish(Support::Task<T> task)
{
    std::optional<T> value;
    std::exception_ptr failure;
    bool done = false;
    QEventLoop loop;
    auto drive = [](Support::Task<T> job, std::optional<T>* out, std::exception_ptr* error, bool* ended,
                    QEventLoop* owner) -> Support::Task<void> {
        try {
            // Catching everything here keeps an exception inside the coroutine, so the caller can
            // rethrow it.
            out->emplace(co_await std::move(job));
        } catch (...) {
            *error = std::current_exception();
        }
        *ended = true;
        owner->quit();
    };
    // The driver has to live until the loop ends, because it owns the coroutine that writes into
    // these locals.
    Support::Task<void> driver = drive(std::move(task), &value, &failure, &done, &loop);
    // If the work finished while the driver was being created, quit() has already run before
    // exec(). exec() would then wait forever, so the flag skips the loop in that case.
    if (!done)
        loop.exec();
    if (failure)
        std::rethrow_exception(failure);
    // With no failure the wrapper must have reached emplace, so the optional holds a value here.
    return std::move(*value);
}

Domain::MemeLayer layer(Domain::MemeLayer::Content content, Domain::MemeLayer::Placement placement)
{
    return {QUuid::createUuid(), std::move(content), std::move(placement), std::nullopt};
}

// Every document uses background.jpg, the file Fixtures saves into the assets folder that run
// passes to the renderer.
Domain::MemeDocument document(MemeStyle style, QList<Domain::MemeLayer> layers)
{
    return {QUuid::createUuid(), Domain::MemeBackground::photo(QStringLiteral("background.jpg")), style,
            std::move(layers), Support::Date{}, std::nullopt, std::nullopt};
}

Domain::MemeLayer caption(const QString& text, Domain::MemeLayer::Placement placement)
{
    return layer(Domain::MemeLayer::Content::text(text, Domain::TextStyle::classic()), std::move(placement));
}

// The seconds value only goes into the URL, giving for example .../0.5.gif. The bytes always come
// from StickerHttp, so the sticker's real length is set by the gifOf call in each benchmark. The
// transform centres the sticker at 0.5, 0.5 with width 0.4.
Domain::MemeLayer giphySticker(double seconds)
{
    Domain::LayerTransform transform;
    transform.centerX = 0.5;
    transform.centerY = 0.5;
    transform.width = 0.4;
    const QUrl url(QStringLiteral("https://stickers.invalid/%1.gif").arg(seconds));
    return layer(Domain::MemeLayer::Content::sticker(Domain::StickerSource::giphy({QStringLiteral("s"), url, url})),
                 Domain::MemeLayer::Placement::free(transform));
}

// Frame i gets hue (i * 37) % 360, so frame 10 has hue 10. Every frame shares one delay, so the
// length is frames × centiseconds / 100 s: 20 frames of 10 cs last 2 s.
QByteArray gifOf(QSize size, int frames, int centiseconds)
{
    QList<QColor> colors;
    for (int i = 0; i < frames; ++i)
        colors.append(QColor::fromHsv((i * 37) % 360, 220, 230));
    return MediaFixtures::gifBytes(size, colors, QList<int>(frames, centiseconds));
}

// The media every benchmark draws from, made once.
struct Fixtures {
    // Deleted together with Fixtures, which as a function-local static means at process exit.
    QTemporaryDir folder;
    // This initialiser reads folder, so folder must stay declared above assets.
    QString assets = folder.filePath(QStringLiteral("assets"));
    PreparedMedia photo;
    // The size bench/compare.sh times against other tools, with detail to decode.
    PreparedMedia largePhoto;
    PreparedMedia gif;
    PreparedMedia video;

    // Writes every medium once and records its URL with the pixel size the renderer is told.
    Fixtures()
    {
        QDir().mkpath(assets);
        QImage picture(400, 300, QImage::Format_RGB32);
        picture.fill(QColor(70, 120, 180));
        picture.save(QDir(assets).filePath(QStringLiteral("background.jpg")));
        photo = {PreparedMedia::Kind::still, QUrl::fromLocalFile(QDir(assets).filePath(QStringLiteral("background.jpg"))),
                 {400, 300}};

        QImage large(1280, 960, QImage::Format_RGB32);
        for (int y = 0; y < large.height(); ++y)
            for (int x = 0; x < large.width(); ++x)
                large.setPixel(x, y, qRgb((x * 7 + y) % 256, (y * 5) % 256, (x ^ y) % 256));
        large.save(QDir(assets).filePath(QStringLiteral("large.png")));
        largePhoto = {PreparedMedia::Kind::still, QUrl::fromLocalFile(QDir(assets).filePath(QStringLiteral("large.png"))),
                      {1280, 960}};

        QFile file(QDir(assets).filePath(QStringLiteral("background.gif")));
        file.open(QIODevice::WriteOnly);
        // 20 frames of 10 cs make a 2 s animation at 480 × 270.
        file.write(gifOf(QSize(480, 270), 20, 10));
        file.close();
        gif = {PreparedMedia::Kind::animated, QUrl::fromLocalFile(file.fileName()), {480, 270}};

        MediaFixtures::VideoRecipe recipe;
        // The frames are stored at 1920 × 1080 with the portrait flag, so the size declared below
        // is the upright 1080 × 1920.
        recipe.stored = QSize(1920, 1080);
        recipe.framesPerSecond = 30;
        recipe.seconds = 2;
        recipe.portrait = true;
        recipe.audio = {{440, 0.3, 2}};
        const QString videoPath = QDir(assets).filePath(QStringLiteral("background.mp4"));
        MediaFixtures::writeVideo(videoPath, recipe);
        video = {PreparedMedia::Kind::video, QUrl::fromLocalFile(videoPath), {1080, 1920}};

        // PhotoWithSound's soundtrack names this file.
        MediaFixtures::writeSound(QDir(assets).filePath(QStringLiteral("sound.m4a")), {440, 0.5, 5});
    }

    static Fixtures& shared()
    {
        // Built on the first call, and main makes that call before any benchmark, so writing the
        // media is never inside a timed loop.
        static Fixtures fixtures;
        return fixtures;
    }
};

// Each benchmark gets its own renderer and output folder, and every iteration renders into that
// same folder. The sticker defaults to empty for documents without a Giphy layer.
void run(benchmark::State& state, const Domain::MemeDocument& document, const PreparedMedia& media, QByteArray sticker = {})
{
    Fixtures& fixtures = Fixtures::shared();
    MemeRenderer renderer(std::nullopt, std::nullopt, std::make_shared<StickerHttp>(std::move(sticker)));
    QTemporaryDir output;
    // Resetting after the renderer and folder exist keeps their setup out of the measured peak.
    // The returned base is reported beside the peak.
    const double base = PeakMemory::reset();
    for (auto _ : state) {
        const Domain::RenderedMeme rendered = finish(renderer.render(
            document, media, QUrl::fromLocalFile(fixtures.assets), false, QUrl::fromLocalFile(output.path())));
        // Keeps the compiler from dropping the render result as unused.
        benchmark::DoNotOptimize(rendered);
    }
    state.counters["base_MiB"] = base;
    state.counters["peak_MiB"] = PeakMemory::peak();
}

void StillPhotoWithCaptions(benchmark::State& state)
{
    run(state,
        document(MemeStyle::topAndBottom, {caption(QStringLiteral("when the build passes"), MemeLayer::Placement::top()),
                                           caption(QStringLiteral("first try"), MemeLayer::Placement::bottom())}),
        Fixtures::shared().photo);
}

void LargeStillPhotoWithCaptions(benchmark::State& state)
{
    run(state,
        document(MemeStyle::topAndBottom, {caption(QStringLiteral("when the build passes"), MemeLayer::Placement::top()),
                                           caption(QStringLiteral("first try"), MemeLayer::Placement::bottom())}),
        Fixtures::shared().largePhoto);
}

// 5 frames of 10 cs make the 0.5 s sticker the name promises.
void PhotoWithHalfSecondSticker(benchmark::State& state)
{
    run(state, document(MemeStyle::freeform, {giphySticker(0.5)}), Fixtures::shared().photo,
        gifOf(QSize(120, 120), 5, 10));
}

// 10 frames of 50 cs make 5 s, over a 2 s GIF background.
void GifBackgroundUnderFiveSecondSticker(benchmark::State& state)
{
    run(state, document(MemeStyle::bottomOnly, {giphySticker(5)}), Fixtures::shared().gif, gifOf(QSize(120, 120), 10, 50));
}

void PhotoWithSound(benchmark::State& state)
{
    // A document with no layers, so only the soundtrack differs from a plain photo.
    Domain::MemeDocument doc = document(MemeStyle::freeform, {});
    doc.soundtrack = Domain::MemeSoundtrack(
        Domain::MemeSoundtrack::Source::file(QStringLiteral("sound.m4a"), QStringLiteral("Tone")), 5, 1, 0.5);
    run(state, doc, Fixtures::shared().photo);
}

void PortraitVideoWithCaption(benchmark::State& state)
{
    run(state,
        document(MemeStyle::topAndBottom, {caption(QStringLiteral("upright"), MemeLayer::Placement::top()),
                                           caption(QString(), MemeLayer::Placement::bottom())}),
        Fixtures::shared().video);
}

// A 30 s portrait recording (1080 × 1920 upright, stored turned) with moving content and a sound, made once.
const QString& thirtySecondPortraitClip()
{
    // Made on the first call and shared by both clip benchmarks, so they read the same file. Both
    // call this before their timed loop, so writing the clip is not measured.
    static const QString path = [] {
        const QString file = QDir(Fixtures::shared().assets).filePath(QStringLiteral("portrait-30s.mp4"));
        MediaFixtures::VideoRecipe recipe;
        recipe.stored = QSize(1920, 1080);
        recipe.framesPerSecond = 30;
        recipe.seconds = 30;
        recipe.portrait = true;
        recipe.audio = {{440, 0.3, 30}};
        // Each frame shifts the background hue by 3 and moves 12 circles by 7 px across and 5 px
        // down per frame. Positions wrap by the frame size, so the content keeps changing for the
        // whole 30 s.
        recipe.draw = [](int index, QSize size) {
            QImage image(size, QImage::Format_RGB32);
            image.fill(QColor::fromHsv((index * 3) % 360, 120, 200));
            QPainter painter(&image);
            for (int i = 0; i < 12; ++i) {
                painter.setBrush(QColor::fromHsv((i * 30 + index) % 360, 220, 230));
                painter.drawEllipse(QPoint((i * 160 + index * 7) % size.width(), (i * 90 + index * 5) % size.height()),
                                    120, 120);
            }
            return image;
        };
        MediaFixtures::writeVideo(file, recipe);
        return file;
    }();
    return path;
}

// Byte limit for the shrinker's output; output_MB divides by 1e6, so the two read in the same
// units.
constexpr qint64 postLimit = 13'500'000;

void ShrinkThirtySecondPortraitClip(benchmark::State& state)
{
    const QString& clip = thirtySecondPortraitClip();
    PostVideoShrinker shrinker;
    QTemporaryDir output;
    const double base = PeakMemory::reset();
    qint64 bytes = 0;
    for (auto _ : state) {
        const std::optional<QUrl> shrunk =
            finish(shrinker.shrunk(QUrl::fromLocalFile(clip), postLimit, QUrl::fromLocalFile(output.path())));
        // If the shrinker gives up, the benchmark reports an error and returns before any counter
        // is set.
        if (!shrunk) {
            state.SkipWithError("the clip did not come under the limit");
            return;
        }
        // Only the last iteration's file size is kept; with Iterations(1) there is one.
        bytes = QFileInfo(shrunk->toLocalFile()).size();
    }
    state.counters["base_MiB"] = base;
    state.counters["peak_MiB"] = PeakMemory::peak();
    state.counters["output_MB"] = bytes / 1e6;
}

// The same clip through the ffmpeg program with libx264 at the shrinker's first attempt: the same long side,
// frame rate and bit rates. Its peak memory is the child's high-water mark.
void PlainFfmpegLibx264(benchmark::State& state)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (program.isEmpty()) {
        state.SkipWithError("no ffmpeg program on the PATH");
        return;
    }
    const QString& clip = thirtySecondPortraitClip();
    QTemporaryDir output;
    const QString out = QDir(output.path()).filePath(QStringLiteral("plain.mp4"));
    // The shrinker's own first budget is used as ffmpeg's video bit rate, so the two runs aim at
    // the same size.
    const qint64 budget = PostVideoShrinker::firstBudget(postLimit, 30, true);
    const QSize size = PostVideoShrinker::scaledSize(QSize(1080, 1920), 1280);
    for (auto _ : state) {
        QProcess ffmpeg;
        // -y lets ffmpeg overwrite the output left by an earlier iteration. -v error keeps its
        // console output down to errors.
        ffmpeg.start(program, {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-i"),
                               clip, QStringLiteral("-vf"),
                               QStringLiteral("scale=%1:%2").arg(size.width()).arg(size.height()),
                               QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-c:v"),
                               QStringLiteral("libx264"), QStringLiteral("-b:v"), QString::number(budget),
                               QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"),
                               QStringLiteral("96k"), QStringLiteral("-movflags"), QStringLiteral("+faststart"), out});
        // -1 waits with no time limit. A program that fails to start also lands here, through
        // waitForFinished returning false.
        if (!ffmpeg.waitForFinished(-1) || ffmpeg.exitCode() != 0) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
    }
    rusage children{};
    // ru_maxrss for children is the largest resident peak among the finished child processes this
    // process has waited for. On Linux it is in kilobytes, so dividing by 1024 gives MiB.
    getrusage(RUSAGE_CHILDREN, &children);
    state.counters["peak_MiB"] = children.ru_maxrss / 1024.0;
    state.counters["output_MB"] = QFileInfo(out).size() / 1e6;
}

} // namespace

// Wall-clock time, since a child process's CPU time never shows up in this process's CPU time.
BENCHMARK(StillPhotoWithCaptions)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LargeStillPhotoWithCaptions)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PhotoWithHalfSecondSticker)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(GifBackgroundUnderFiveSecondSticker)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PhotoWithSound)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PortraitVideoWithCaption)->Unit(benchmark::kMillisecond)->UseRealTime();
// A single pass each, because each pass encodes 30 s of video.
BENCHMARK(ShrinkThirtySecondPortraitClip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(PlainFfmpegLibx264)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int main(int argc, char** argv)
{
    // Set before the QGuiApplication is made so that no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    // benchmark::Initialize removes the flags it knows, and anything left over ends the run with
    // status 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Fixtures::shared();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
