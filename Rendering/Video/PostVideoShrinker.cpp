/*
 * Runs the posting ladder on the thread pool. shrunk hands local paths to shrink, which reads the
 * source's facts and derives a first video budget and rung. It then encodes attempts, each
 * rescaled from the previous file's size, until one fits or the ladder stops. A single low-quality
 * encode follows when no attempt fit, or when the first budget is already below the floor.
 */
#include "Rendering/Video/PostVideoShrinker.h"

#include "Rendering/Video/VideoTranscoding.h"
#include "Support/Async/InPool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <limits>

namespace Rendering {

namespace {

// The attempts trade a little compression for speed: posting waits for them.
constexpr const char* shrinkerPreset = "faster";

// A size that cannot be read counts as too large.
qint64 shrunkFileSize(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() ? info.size() : std::numeric_limits<qint64>::max();
}

std::optional<QString> shrink(const QString& input, qint64 limit, const QString& folder,
                              const Support::CancelToken& cancel)
{
    const std::optional<VideoSourceFacts> facts = videoSourceFacts(input);
    // The first budget divides by the length, so without readable facts or a positive length
    // nothing is encoded.
    if (!facts || !(facts->duration > 0))
        return std::nullopt;
    const QDir directory(folder);
    const int fps = PostVideoShrinker::frameRate(facts->nominalFrameRate);

    TranscodePlan plan;
    plan.length = facts->duration;
    plan.framesPerSecond = fps;
    // The attempts use stereo at the same 96 kbit/s that firstBudget takes off the budget when the
    // source has sound.
    plan.audio = AacSettings{PostVideoShrinker::audioBitRate, 2};

    PostVideoShrinker::Step step{PostVideoShrinker::firstBudget(limit, facts->duration, facts->hasSound), 0};
    // A first budget under the floor skips the ladder and goes straight to the low-quality encode.
    if (step.budget >= PostVideoShrinker::smallestBudget) {
        step.rung = PostVideoShrinker::rungFor(step.budget);
        for (int attempt = 0; attempt < PostVideoShrinker::attempts; ++attempt) {
            const QString output = directory.filePath(QStringLiteral("posted-%1.mp4").arg(attempt));
            plan.outputSize = PostVideoShrinker::scaledSize(facts->upright, PostVideoShrinker::longSides[step.rung]);
            plan.video = H264Settings{shrinkerPreset, 0, step.budget, 2 * fps};
            transcodeVideo(input, output, plan, QStringLiteral("post encode"), cancel);
            const qint64 size = shrunkFileSize(output);
            // A file exactly at the limit counts as fitting.
            if (size <= limit)
                return output;
            QFile::remove(output);
            const PostVideoShrinker::Step next = PostVideoShrinker::nextStep(step, limit, size);
            // The ladder stops after the fifth attempt, at a budget under 250 kbit/s, or once the
            // rung passes 480.
            if (!PostVideoShrinker::goesOn(attempt, next))
                break;
            step = next;
        }
    }

    const QString low = directory.filePath(QStringLiteral("posted-low.mp4"));
    plan.outputSize = PostVideoShrinker::scaledSize(facts->upright, PostVideoShrinker::lowLongSide);
    // A source already slower than 24 frames per second keeps its rate.
    plan.framesPerSecond = std::min(fps, PostVideoShrinker::lowFrameRate);
    plan.video = H264Settings{shrinkerPreset, 0, PostVideoShrinker::lowVideoBitRate, 2 * plan.framesPerSecond};
    plan.audio = AacSettings{PostVideoShrinker::lowAudioBitRate, 1};
    transcodeVideo(input, low, plan, QStringLiteral("post export"), cancel);
    if (shrunkFileSize(low) <= limit)
        return low;
    QFile::remove(low);
    return std::nullopt;
}

// The first rung not longer than the cap: 1280 from 1.2 Mbit/s, 960 from 700 kbit/s, 640 from 400 kbit/s,
// else 480.
int shrinkerCap(qint64 budget)
{
    if (budget >= 1200000)
        return 1280;
    if (budget >= 700000)
        return 960;
    if (budget >= 400000)
        return 640;
    return 480;
}

} // namespace

qint64 PostVideoShrinker::firstBudget(qint64 limit, double seconds, bool hasSound)
{
    // Example: a 10,000,000-byte limit over 60 s gives 10,000,000 × 8 × 0.85 / 60 = 1,133,333
    // bit/s. With sound, 96,000 less leaves 1,037,333.
    const qint64 budget = qint64(double(limit) * 8 * 0.85 / seconds);
    return hasSound ? budget - audioBitRate : budget;
}

int PostVideoShrinker::rungFor(qint64 budget)
{
    // Example: a budget of 1,037,333 gets cap 960, so rung 1 is chosen.
    const int cap = shrinkerCap(budget);
    for (std::size_t i = 0; i < longSides.size(); ++i)
        if (longSides[i] <= cap)
            return int(i);
    return int(longSides.size()) - 1;
}

PostVideoShrinker::Step PostVideoShrinker::nextStep(Step previous, qint64 limit, qint64 size)
{
    // The budget is scaled by limit/size with a further 10 % margin. Example: 1,037,333 with a
    // 12,000,000-byte file against a 10,000,000 limit gives 1,037,333 × 10/12 × 0.9 ≈ 778,000.
    const qint64 budget = qint64(double(previous.budget) * double(limit) / double(size) * 0.9);
    // A miss by more than a quarter moves down a rung at once. In the example, 12 MB is not over
    // 12.5 MB, so the rung stays.
    const int candidate = double(size) > 1.25 * double(limit) ? previous.rung + 1 : previous.rung;
    // Taking the larger index means the rung never moves back up to a longer side.
    return Step{budget, std::max(candidate, rungFor(budget))};
}

bool PostVideoShrinker::goesOn(int attempt, Step next)
{
    // After a large miss on rung 3 the rung becomes 4; that ends the ladder before longSides is
    // read past its end.
    return attempt < attempts - 1 && next.budget >= smallestBudget && next.rung < int(longSides.size());
}

QSize PostVideoShrinker::scaledSize(QSize upright, int longSide)
{
    const double longest = std::max(upright.width(), upright.height());
    // Example: 1920×1080 to long side 640 scales by 1/3 to 640×360. A source already shorter than
    // the long side keeps its size.
    const double scale = longest > 0 ? std::min(longSide / longest, 1.0) : 1.0;
    const auto side = [scale](int length) {
        const qint64 scaled = std::lround(length * scale);
        // An odd side is rounded down, so 853 becomes 852.
        return int(std::max<qint64>(2, scaled - scaled % 2));
    };
    return QSize(side(upright.width()), side(upright.height()));
}

int PostVideoShrinker::frameRate(double nominal)
{
    if (!(nominal > 0) || !std::isfinite(nominal))
        return 30;
    // Example: 29.97 gives 30, 23.976 gives 24, and 60 gives 30.
    return int(std::round(std::min(nominal, 30.0)));
}

Support::Task<std::optional<QUrl>> PostVideoShrinker::shrunk(QUrl video, qint64 budget, QUrl folder,
                                                             Support::CancelToken cancel)
{
    // The URLs become local paths before the job starts, and the lambda holds copies of them and
    // of the token.
    auto shrinking = [input = video.toLocalFile(), budget, folder = folder.toLocalFile(), cancel] {
        return shrink(input, budget, folder, cancel);
    };
    Support::Task<std::optional<QString>> job = Support::inPool(std::move(shrinking));
    const std::optional<QString> output = co_await std::move(job);
    if (!output)
        co_return std::nullopt;
    co_return QUrl::fromLocalFile(*output);
}

} // namespace Rendering
