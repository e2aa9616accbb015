#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace Rendering {

// The LZW code stream of one GIF image: variable-width codes starting one bit above `minimumCodeSize` (2 to 8,
// the code size written before the image data), a clear code first and whenever the 4096-entry table is full,
// and the end code last. The bytes are not yet cut into the file's length-prefixed blocks. Every index must be
// below 2^minimumCodeSize.
std::vector<std::uint8_t> encodeGifLzw(std::span<const std::uint8_t> indices, int minimumCodeSize);

} // namespace Rendering
