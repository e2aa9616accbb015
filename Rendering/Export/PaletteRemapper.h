#pragma once

#include <QImage>
#include <QList>
#include <QRgb>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace Rendering {

// Maps opaque pictures onto a palette of up to 256 colours with Floyd–Steinberg error diffusion (serpentine, in
// whole numbers). A pixel whose colour is in the palette takes that entry as it is and passes no error on, so a
// picture drawn from the palette's colours comes out unchanged, without dither noise. The nearest entry of
// other colours is found among the few that can be nearest within a small cube of colours, and remembered.
class PaletteRemapper {
public:
    // Opaque colours (alpha is ignored); at least one, at most 256.
    explicit PaletteRemapper(const QList<QRgb>& palette);
    ~PaletteRemapper();

    // `picture` must be Format_RGBA8888 and opaque; `indices` holds width × height entries, row after row.
    void remap(const QImage& picture, std::span<std::uint8_t> indices);

    // The nearest entry to a colour (squared distance in RGB, the lower index on ties).
    std::uint8_t nearest(int red, int green, int blue);

private:
    struct Cells;
    std::uint8_t search(int red, int green, int blue);
    int exactIndex(std::uint32_t rgb) const;

    std::vector<int> m_red, m_green, m_blue;
    // The palette's colours (0xRRGGBB) and entries, open addressing; empty slots hold -1.
    std::vector<std::int64_t> m_exact;
    std::unique_ptr<Cells> m_cells;
    // Recent answers of nearest(), direct-mapped by colour: 0xRRGGBB | index << 24, or ~0u.
    std::vector<std::uint32_t> m_memo;
};

} // namespace Rendering
