// Pictures the design system shows (remote pictures, local files): bounded decoding, animations kept animated.
#include "FuzzTarget.h"

#include "DesignSystem/Images/Image.h"
#include "DesignSystem/Images/ImageDecoding.h"
#include "DesignSystem/Images/LoadedImage.h"

#include <cstdlib>

// Decodes with a 300-pixel bound. Input that does not decode counts as a pass, and a picture over
// the bound is a finding.
DADUZED_FUZZ_TARGET(ds_image)
{
    constexpr int bound = 300;
    const QByteArray bytes = Fuzz::bytes(data, size);
    const DesignSystem::LoadedImage loaded{DesignSystem::decodeImage(bytes, bound)};
    if (!loaded.image)
        return 0;
    (void)DesignSystem::memoryCost(loaded);
    const auto within = [](const DesignSystem::ImageRef& image) {
        const QSize pixels = image->bitmap().size();
        return pixels.width() <= bound && pixels.height() <= bound;
    };
    // Each frame of an animation is checked, not only the first.
    if (loaded.isAnimated()) {
        for (const DesignSystem::ImageRef& frame : loaded.image->frames()) {
            // Abort turns an oversized frame into a crash that the fuzzer records.
            if (!within(frame))
                std::abort();
        }
    } else if (!within(loaded.image)) {
        std::abort();
    }
    return 0;
}
