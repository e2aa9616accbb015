/*
 * Measures a sound file's length from its container header alone. inspect opens the file and
 * requires at least one audio track. It then takes the container's duration, or else the longest
 * duration a track states. duration runs inspect on the thread pool, for local URLs only.
 */
#include "Rendering/Video/SoundInspector.h"

#include "Rendering/Video/MediaInput.h"
#include "Support/Async/InPool.h"

#include <cmath>
#include <exception>

extern "C" {
#include <libavformat/avformat.h>
}

namespace Rendering {

std::optional<double> AVSoundInspector::inspect(const QString& path)
{
    try {
        // Opening throws for a file that is not accepted media, and the catch below turns that
        // into no answer.
        const MediaInput input(path);
        if (input.audioStreams().isEmpty())
            return std::nullopt;
        const AVFormatContext* context = input.context();
        std::optional<double> seconds;
        // A container length of 0 is kept here, and track lengths are consulted only when the
        // container gives none.
        if (context->duration != AV_NOPTS_VALUE) {
            seconds = double(context->duration) / AV_TIME_BASE;
        } else {
            // Without the container's length, the longest track that states its own.
            for (unsigned i = 0; i < context->nb_streams; ++i) {
                const AVStream* stream = context->streams[i];
                if (stream->duration != AV_NOPTS_VALUE)
                    seconds = std::max(seconds.value_or(0), stream->duration * av_q2d(stream->time_base));
            }
        }
        // No stated length at all, or a non-finite one, gives no answer.
        if (!seconds || !std::isfinite(*seconds))
            return std::nullopt;
        return seconds;
    } catch (const std::exception&) {
        // A file that cannot be read as media has no sound to measure.
        return std::nullopt;
    }
}

Support::Task<std::optional<double>> AVSoundInspector::duration(QUrl file)
{
    // A non-local URL is answered at once, without using the pool.
    if (!file.isLocalFile())
        co_return std::nullopt;
    auto inspecting = [path = file.toLocalFile()] { return inspect(path); };
    Support::Task<std::optional<double>> job = Support::inPool(std::move(inspecting));
    co_return co_await std::move(job);
}

} // namespace Rendering
