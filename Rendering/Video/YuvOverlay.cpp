#include "Rendering/Video/YuvOverlay.h"

#include "Rendering/RenderingError.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

namespace Rendering {

namespace {

// BT.709 luma weights, and the limited range's offsets and spans.
constexpr double redWeight = 0.2126, blueWeight = 0.0722, greenWeight = 1 - redWeight - blueWeight;
constexpr double lumaSpan = 219.0 / 255, chromaSpan = 224.0 / 255;
// Weights are fixed point with this many parts to one.
constexpr int weightUnit = 4096;

// What one premultiplied overlay pixel gives to the blend of luma, blue and red difference: for source over,
// sample = (1 - alpha) × sample + give, with alpha and give here in parts of one and of a level.
struct YuvGift {
    double alpha = 0;
    double luma = 0, blue = 0, red = 0;

    explicit YuvGift(QRgb pixel)
    {
        alpha = qAlpha(pixel) / 255.0;
        const double r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
        const double light = redWeight * r + greenWeight * g + blueWeight * b;
        luma = 16 * alpha + lumaSpan * light;
        blue = 128 * alpha + chromaSpan * (b - light) / (2 * (1 - blueWeight));
        red = 128 * alpha + chromaSpan * (r - light) / (2 * (1 - redWeight));
    }
};

// The first and one past the last pixel of a row that is not fully transparent; an empty range for none.
std::pair<int, int> coveredRange(const QRgb* row, int width)
{
    int first = 0;
    while (first < width && row[first] == 0)
        ++first;
    int end = width;
    while (end > first && row[end - 1] == 0)
        --end;
    return {first, end};
}

} // namespace

YuvOverlay::YuvOverlay(const QImage& overlay, QSize frameSize)
    : m_size(frameSize)
{
    const QImage pixels = overlay.format() == QImage::Format_ARGB32_Premultiplied
                              ? overlay
                              : overlay.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = std::min(pixels.width(), frameSize.width());
    const int height = std::min(pixels.height(), frameSize.height());
    const auto row = [&](int y) { return reinterpret_cast<const QRgb*>(pixels.constScanLine(y)); };
    const auto keep = [](double alpha) { return uint16_t(std::lround((1 - alpha) * weightUnit)); };
    const auto add = [](double give) { return int32_t(std::lround(give * weightUnit)); };

    std::vector<std::pair<int, int>> ranges(size_t(std::max(0, height)));
    for (int y = 0; y < height; ++y) {
        ranges[size_t(y)] = coveredRange(row(y), width);
        const auto [first, end] = ranges[size_t(y)];
        if (first == end)
            continue;
        m_spans.push_back({0, y, first, end - first, m_keep.size()});
        for (int x = first; x < end; ++x) {
            const YuvGift gift(row(y)[x]);
            m_keep.push_back(keep(gift.alpha));
            m_add.push_back(add(gift.luma));
        }
    }

    // A chroma sample covers up to 2 × 2 pixels of the frame; those the overlay does not reach count as clear.
    const int chromaWidth = (frameSize.width() + 1) / 2;
    for (int cy = 0; 2 * cy < height; ++cy) {
        int first = width, end = 0;
        for (int y = 2 * cy; y < std::min(2 * cy + 2, height); ++y)
            if (ranges[size_t(y)].first < ranges[size_t(y)].second) {
                first = std::min(first, ranges[size_t(y)].first);
                end = std::max(end, ranges[size_t(y)].second);
            }
        if (first >= end)
            continue;
        const int cx0 = first / 2, cx1 = std::min(chromaWidth, (end + 1) / 2);
        // The red differences follow the blue ones; both weigh the block's coverage alike.
        std::vector<uint16_t> keepRed;
        std::vector<int32_t> addRed;
        const size_t start = m_keep.size();
        for (int cx = cx0; cx < cx1; ++cx) {
            double alpha = 0, blue = 0, red = 0;
            int samples = 0;
            for (int y = 2 * cy; y < std::min(2 * cy + 2, frameSize.height()); ++y)
                for (int x = 2 * cx; x < std::min(2 * cx + 2, frameSize.width()); ++x) {
                    ++samples;
                    if (y >= height || x >= width)
                        continue;
                    const YuvGift gift(row(y)[x]);
                    alpha += gift.alpha;
                    blue += gift.blue;
                    red += gift.red;
                }
            m_keep.push_back(keep(alpha / samples));
            m_add.push_back(add(blue / samples));
            keepRed.push_back(m_keep.back());
            addRed.push_back(add(red / samples));
        }
        m_spans.push_back({1, cy, cx0, cx1 - cx0, start});
        m_spans.push_back({2, cy, cx0, cx1 - cx0, m_keep.size()});
        m_keep.insert(m_keep.end(), keepRed.begin(), keepRed.end());
        m_add.insert(m_add.end(), addRed.begin(), addRed.end());
    }
}

void YuvOverlay::blendInto(AVFrame& frame) const
{
    // The spans were cut to this size: any other frame would be written out of bounds.
    if (frame.format != AV_PIX_FMT_YUV420P || frame.width != m_size.width() || frame.height != m_size.height())
        throw RenderingError::cannotEncode(QStringLiteral("pixel buffer"));
    for (const Span& span : m_spans) {
        uint8_t* samples = frame.data[span.plane] + ptrdiff_t(span.row) * frame.linesize[span.plane] + span.x;
        const uint16_t* keep = m_keep.data() + span.first;
        const int32_t* add = m_add.data() + span.first;
        for (int i = 0; i < span.count; ++i) {
            const int32_t value = (add[i] + int32_t(keep[i]) * samples[i] + weightUnit / 2) / weightUnit;
            samples[i] = uint8_t(std::clamp(value, 0, 255));
        }
    }
}

} // namespace Rendering
