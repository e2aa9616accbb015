/*
 * Blurs a single float channel with a separable Gaussian. It runs one horizontal pass into a
 * scratch buffer, then one vertical pass back into the caller's values. Both passes share one
 * normalised kernel. Samples beyond an edge take the nearest edge value.
 */
#include "Rendering/Effects/GaussianBlur.h"

#include <algorithm>
#include <cmath>

namespace Rendering {

namespace {
std::vector<float> kernel(double sigma)
{
    // The kernel reaches 3 sigma, and at least 1 tap each side. Sigma 0.7 gives radius 3, which is
    // 7 weights.
    const int radius = std::max(1, int(std::ceil(3 * sigma)));
    std::vector<float> weights(2 * radius + 1);
    double sum = 0;
    for (int i = -radius; i <= radius; ++i) {
        const double w = std::exp(-(i * i) / (2 * sigma * sigma));
        weights[i + radius] = float(w);
        sum += w;
    }
    // The weights sum to 1, so areas of one flat value keep that value.
    for (float& w : weights)
        w = float(w / sum);
    return weights;
}

// One pass along rows (stride 1) or columns (stride = width).
void pass(const std::vector<float>& from, std::vector<float>& to, int length, int lines, int step, int lineStep,
          const std::vector<float>& weights)
{
    // `step` is the distance between neighbouring samples along a line, and `lineStep` is the
    // distance between lines.
    const int radius = int(weights.size() / 2);
    for (int line = 0; line < lines; ++line) {
        const float* in = from.data() + std::size_t(line) * lineStep;
        float* out = to.data() + std::size_t(line) * lineStep;
        for (int i = 0; i < length; ++i) {
            float sum = 0;
            for (int k = -radius; k <= radius; ++k) {
                const int at = std::clamp(i + k, 0, length - 1);
                sum += weights[k + radius] * in[std::size_t(at) * step];
            }
            out[std::size_t(i) * step] = sum;
        }
    }
}
} // namespace

void gaussianBlur(std::vector<float>& values, int width, int height, double sigma)
{
    // The `!(sigma > 0)` form also turns away NaN. Buffers shorter than width × height are left
    // alone.
    if (!(sigma > 0) || !std::isfinite(sigma) || width <= 0 || height <= 0
        || values.size() < std::size_t(width) * std::size_t(height))
        return;
    const std::vector<float> weights = kernel(sigma);
    std::vector<float> scratch(values.size());
    pass(values, scratch, width, height, 1, width, weights);
    // The vertical pass runs over the horizontal result. Together the two 1-D passes give the full
    // 2-D blur.
    pass(scratch, values, height, width, width, 1, weights);
}

} // namespace Rendering
