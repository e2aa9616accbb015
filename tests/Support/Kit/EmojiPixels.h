#pragma once

#include <QImage>
#include <QObject>
#include <functional>

namespace TestKit {

// Pixels of `image` that have a colour rather than a grey: their channels lie further apart than `spread`.
int colouredPixels(const QImage& image, int spread = 24);

// What a text item's colour glyphs draw on their own. The item's colour is made almost transparent, so that
// outline glyphs (which take the text colour) vanish while glyphs of a colour font keep their own colours;
// `grab` pictures the window with the item shown that way and then hidden. The item's colour and visibility
// are put back. `changed`: pixels that differ between the two pictures; `coloured`: those of them that are
// not grey.
struct ColourGlyphs {
    int changed = 0;
    int coloured = 0;
};
ColourGlyphs colourGlyphs(QObject& textItem, const std::function<QImage()>& grab);

} // namespace TestKit
