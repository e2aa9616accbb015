#pragma once

#include <QByteArray>
#include <cstdint>
#include <vector>

namespace Rendering {

// One H.264 video track as an MP4 file stores it: its samples' times and sizes, in decode order, and the
// parameter sets the decoder needs before the first sample. Colours are tagged BT.709, limited range.
struct Mp4Track {
    struct Sample {
        int64_t pts = 0;   // when it is shown, in 1/timeScale s
        int64_t dts = 0;   // when it is decoded; strictly increasing from sample to sample, never after pts
        uint64_t size = 0; // bytes: its NAL units, each after its length in 4 bytes
        bool key = false;  // decodes on its own (an IDR picture)
    };

    int width = 0;
    int height = 0;
    int timeScale = 600;
    QByteArray sps; // one sequence parameter set, a NAL unit without its length
    QByteArray pps; // one picture parameter set, likewise
    std::vector<Sample> samples;
    // When the last shown sample stops being shown: the end of the video.
    int64_t end = 0;
};

// The start of an MP4 file of `track` (ISO base media; brands isom, iso2, avc1, mp41): its file type, its index
// (moov) and the header of its media data (mdat). The samples' bytes follow it in decode order, back to back, so
// the index comes first and a player can start before it has the whole file.
// Presentation starts at time 0 however late B-frames make the first sample's decoding; the last sample in decode
// order lasts until `end`, or as long as readers take a sample to last (2^31 - 1 ticks: about 41 days at 600
// ticks a second).
// Throws RenderingError::cannotEncode("mp4") for a track that no file can hold: no samples, empty parameter sets,
// sizes out of range, decode times not increasing or after presentation times.
QByteArray mp4Header(const Mp4Track& track);

} // namespace Rendering
