#pragma once

#include <vector>

namespace Rendering {

// Blurs one channel of `width` × `height` values in place with a Gaussian of standard deviation `sigma`
// (pixels); edges repeat the border value. Nothing happens for a sigma that is not positive.
void gaussianBlur(std::vector<float>& values, int width, int height, double sigma);

} // namespace Rendering
