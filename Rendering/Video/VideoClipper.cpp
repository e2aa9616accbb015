#include "Rendering/Video/VideoClipper.h"

#include "Rendering/RenderingError.h"
#include "Rendering/Video/VideoTranscoding.h"
#include "Support/Async/InPool.h"
#include "Support/Ids.h"

#include <QDir>
#include <QUuid>
#include <algorithm>
#include <cmath>

namespace Rendering::VideoClipper {

namespace {

// Stands in for the platform's highest-quality export preset: x264's "slow" preset at constant quality 18,
// visually lossless for phone video at a moderate encoding cost.
constexpr H264Settings clipHighestQuality{"slow", 18, std::nullopt, std::nullopt};

// Media times of the cut are whole 1/600 s.
double clipMediaTime(double seconds)
{
    return std::round(seconds * 600) / 600;
}

int clipEvenSide(qint64 side)
{
    return int(std::max<qint64>(2, side - side % 2));
}

QString writeClip(const QString& input, const Domain::VideoEdit& edit, const QString& folder,
                  const Support::CancelToken& cancel)
{
    const std::optional<VideoSourceFacts> facts = videoSourceFacts(input);
    if (!facts)
        throw RenderingError::cannotEncode(QStringLiteral("no video track"));
    // An edit may come from another copy of the video; the range must lie in this one.
    const double start = clipMediaTime(std::clamp(edit.start, 0.0, facts->duration));
    const double end = clipMediaTime(std::clamp(edit.end, 0.0, facts->duration));
    if (!(end > start))
        throw RenderingError::cannotEncode(QStringLiteral("clip range"));
    const Domain::PixelRect crop =
        edit.crop.pixelRect(Domain::PixelSize{facts->upright.width(), facts->upright.height()});
    const QSize size = renderSize(crop);

    TranscodePlan plan;
    plan.start = start;
    plan.length = end - start;
    // The render size may be a pixel narrower than the crop: the last column or row is left out, not squeezed.
    plan.crop = QRect(int(crop.x), int(crop.y), size.width(), size.height());
    plan.outputSize = size;
    plan.framesPerSecond = frameRate(facts->nominalFrameRate);
    plan.video = clipHighestQuality;
    const QString name = QStringLiteral("clip-%1.mp4").arg(Support::Ids::text(QUuid::createUuid()));
    const QString output = QDir(folder).filePath(name);
    transcodeVideo(input, output, plan, QStringLiteral("clip export"), cancel);
    return output;
}

} // namespace

int frameRate(double nominal)
{
    if (!(nominal > 0) || !std::isfinite(nominal))
        return 30;
    return int(std::min(60.0, std::round(nominal)));
}

QSize renderSize(const Domain::PixelRect& crop)
{
    return QSize(clipEvenSide(crop.width), clipEvenSide(crop.height));
}

Support::Task<QUrl> clip(QUrl video, Domain::VideoEdit edit, QUrl folder, Support::CancelToken cancel)
{
    if (edit.keepsEverything())
        co_return video;
    auto clipping = [input = video.toLocalFile(), edit, folder = folder.toLocalFile(), cancel] {
        return writeClip(input, edit, folder, cancel);
    };
    Support::Task<QString> job = Support::inPool(std::move(clipping));
    const QString output = co_await std::move(job);
    co_return QUrl::fromLocalFile(output);
}

} // namespace Rendering::VideoClipper
