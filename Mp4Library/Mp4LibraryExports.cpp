// What the MP4 library exports; everything else in it stays hidden, so that its copies of shared code never stand
// in for the program's.
#include "Rendering/Export/Mp4Writer.h"

#include <mutex>

extern "C" {
#include <libavutil/log.h>
}

// The same function as Rendering::encodeMP4 with a frame provider; it throws what that throws. The library and its
// caller are built from the same sources, so the exceptions' types and the provider's std::function match on both
// sides.
extern "C" __attribute__((visibility("default"))) void daduzedEncodeMP4(const Rendering::FrameProvider& frames,
                                                                        const QList<double>& delays, const QUrl& file,
                                                                        double width, double height, double seconds)
{
    // swscale would print its warnings on the console; the app prints nothing of the kind.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
    Rendering::encodeMP4(frames, delays, file, width, height, seconds);
}
