/*
 * Turns RGBA pictures into palette indices. remap walks the rows in serpentine order and looks
 * each pixel up in the exact-colour table first. For any other pixel it adds the diffused error,
 * asks nearest for the closest entry and spreads fifteen sixteenths of the miss onto neighbours.
 * nearest checks a direct-mapped memo before calling search, which builds each cube's candidate
 * list on first use and then scans only that list. The constructor fills the exact table, while
 * the cube lists and the memo are filled during use, so nearest and remap change the object's
 * state.
 */
#include "Rendering/Export/PaletteRemapper.h"

#include <QtGlobal>
#include <algorithm>
#include <array>
#include <limits>

namespace Rendering {

namespace {

constexpr int remapCellBits = 4; // cubes of 16 levels a side: 4096 of them
// 16 cubes per channel, and a channel value's cube is value >> remapCellBits.
constexpr int remapCellsPerSide = 256 >> remapCellBits;
// With at most 256 entries the table is never more than a quarter full, so every probe sequence
// reaches an empty slot and the probing loops end.
constexpr std::size_t remapExactSlots = 1024;
// Indexed by the top 16 bits of the hashed colour, one remembered answer per slot.
constexpr std::size_t remapMemoSlots = std::size_t(1) << 16;

int remapSquare(int value)
{
    return value * value;
}

// How far a colour channel value lies outside [low, high].
int remapOutside(int value, int low, int high)
{
    return value < low ? low - value : value > high ? value - high : 0;
}

// A multiplicative hash: the 32-bit product wraps, and its top bits choose the slot, so the result
// always lies in [0, remapExactSlots).
std::size_t remapExactSlot(std::uint32_t rgb)
{
    return (rgb * 0x9E3779B1u) >> 22; // 10 bits: remapExactSlots
}

std::size_t remapMemoSlot(std::uint32_t rgb)
{
    return (rgb * 0x9E3779B1u) >> 16;
}

} // namespace

// For each cube of colours, made when first needed: the entries that can be nearest to some colour in it.
struct PaletteRemapper::Cells {
    std::array<std::int32_t, remapCellsPerSide * remapCellsPerSide * remapCellsPerSide> start;
    std::array<std::uint16_t, remapCellsPerSide * remapCellsPerSide * remapCellsPerSide> count;
    std::vector<std::uint8_t> candidates;
};

// Each occupied slot packs the colour into the low 24 bits and the entry above them; for example,
// entry 5 with colour 0x102030 is stored as 0x05102030.
PaletteRemapper::PaletteRemapper(const QList<QRgb>& palette)
    : m_exact(remapExactSlots, -1), m_cells(std::make_unique<Cells>()), m_memo(remapMemoSlots, ~0u)
{
    // The 256 limit also keeps every index within a uint8_t.
    Q_ASSERT(!palette.isEmpty() && palette.size() <= 256);
    for (qsizetype i = 0; i < palette.size(); ++i) {
        m_red.push_back(qRed(palette[i]));
        m_green.push_back(qGreen(palette[i]));
        m_blue.push_back(qBlue(palette[i]));
        const std::uint32_t rgb = palette[i] & 0xFFFFFFu;
        std::size_t slot = remapExactSlot(rgb);
        // Linear probing stops at an empty slot or at a slot that already holds this colour.
        while (m_exact[slot] >= 0 && std::uint32_t(m_exact[slot] & 0xFFFFFF) != rgb)
            slot = (slot + 1) % remapExactSlots;
        if (m_exact[slot] < 0) // a repeated colour keeps its first entry
            m_exact[slot] = std::int64_t(rgb) | (std::int64_t(i) << 24);
    }
    // A start of -1 marks a cube whose candidate list has not been built yet.
    m_cells->start.fill(-1);
    m_cells->count.fill(0);
}

PaletteRemapper::~PaletteRemapper() = default;

int PaletteRemapper::exactIndex(std::uint32_t rgb) const
{
    std::size_t slot = remapExactSlot(rgb);
    while (m_exact[slot] >= 0) {
        if (std::uint32_t(m_exact[slot] & 0xFFFFFF) == rgb)
            return int(m_exact[slot] >> 24);
        slot = (slot + 1) % remapExactSlots;
    }
    return -1;
}

// The empty marker ~0u has the low bits 0xFFFFFF, so white would match an unfilled slot, and the
// second test rejects that case. White stored with index 255 equals the marker, so it is just
// searched again.
std::uint8_t PaletteRemapper::nearest(int red, int green, int blue)
{
    const std::uint32_t rgb = std::uint32_t(red << 16 | green << 8 | blue);
    std::uint32_t& memo = m_memo[remapMemoSlot(rgb)];
    if ((memo & 0xFFFFFFu) == rgb && memo != ~0u)
        return std::uint8_t(memo >> 24);
    const std::uint8_t index = search(red, green, blue);
    // The memo is direct-mapped: a colour that hashes to the same slot replaces the answer held
    // there.
    memo = rgb | std::uint32_t(index) << 24;
    return index;
}

std::uint8_t PaletteRemapper::search(int red, int green, int blue)
{
    // For example, (200, 17, 5) lies in cube (12, 1, 0), which gives cell (12 × 16 + 1) × 16 + 0 =
    // 3088.
    const int cr = red >> remapCellBits, cg = green >> remapCellBits, cb = blue >> remapCellBits;
    const int cell = (cr * remapCellsPerSide + cg) * remapCellsPerSide + cb;
    if (m_cells->start[cell] < 0) {
        // An entry can be nearest somewhere in the cube only if its closest approach to the cube is no farther
        // than the best entry's farthest corner.
        const int size = 1 << remapCellBits;
        const int lowR = cr * size, lowG = cg * size, lowB = cb * size;
        int bestFarthest = std::numeric_limits<int>::max();
        std::vector<int> closest(m_red.size());
        for (std::size_t i = 0; i < m_red.size(); ++i) {
            // For each channel the farther of the cube's two faces is taken; for example, lowR 192
            // and red 200 give max(8, 7) = 8. The summed squares are the distance to the farthest
            // corner.
            const int farthest = remapSquare(std::max(std::abs(m_red[i] - lowR), std::abs(m_red[i] - lowR - size + 1)))
                                 + remapSquare(std::max(std::abs(m_green[i] - lowG), std::abs(m_green[i] - lowG - size + 1)))
                                 + remapSquare(std::max(std::abs(m_blue[i] - lowB), std::abs(m_blue[i] - lowB - size + 1)));
            bestFarthest = std::min(bestFarthest, farthest);
            // The squared distance to the nearest point of the cube, which is 0 when the entry
            // lies inside it.
            closest[i] = remapSquare(remapOutside(m_red[i], lowR, lowR + size - 1))
                         + remapSquare(remapOutside(m_green[i], lowG, lowG + size - 1))
                         + remapSquare(remapOutside(m_blue[i], lowB, lowB + size - 1));
        }
        m_cells->start[cell] = std::int32_t(m_cells->candidates.size());
        for (std::size_t i = 0; i < m_red.size(); ++i)
            if (closest[i] <= bestFarthest)
                m_cells->candidates.push_back(std::uint8_t(i));
        // The count fits a uint16_t because there are at most 256 entries.
        m_cells->count[cell] = std::uint16_t(m_cells->candidates.size() - std::size_t(m_cells->start[cell]));
    }
    const std::uint8_t* candidate = m_cells->candidates.data() + m_cells->start[cell];
    const int count = m_cells->count[cell];
    // The list is never empty, because the entry that sets bestFarthest has a closest distance no
    // larger than its farthest one.
    int best = candidate[0];
    int bestDistance = std::numeric_limits<int>::max();
    for (int k = 0; k < count; ++k) {
        const int i = candidate[k];
        const int distance = remapSquare(m_red[i] - red) + remapSquare(m_green[i] - green) + remapSquare(m_blue[i] - blue);
        if (distance < bestDistance) { // candidates are in index order: the lower index wins ties
            bestDistance = distance;
            best = i;
        }
    }
    return std::uint8_t(best);
}

void PaletteRemapper::remap(const QImage& picture, std::span<std::uint8_t> indices)
{
    Q_ASSERT(picture.format() == QImage::Format_RGBA8888);
    const int width = picture.width(), height = picture.height();
    Q_ASSERT(indices.size() == std::size_t(width) * std::size_t(height));
    // Errors in 1/16 of a level for the current and the next row, with a spare column either side.
    std::vector<int> errors(std::size_t(width + 2) * 3 * 2, 0);
    int* current = errors.data();
    int* next = errors.data() + std::size_t(width + 2) * 3;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = picture.constScanLine(y);
        std::uint8_t* out = indices.data() + std::size_t(y) * width;
        std::fill(next, next + std::size_t(width + 2) * 3, 0);
        // Even rows run left to right and odd rows right to left, and step always points ahead.
        const bool forward = (y % 2) == 0;
        const int step = forward ? 1 : -1;
        for (int n = 0; n < width; ++n) {
            const int x = forward ? n : width - 1 - n;
            const std::uint8_t* pixel = row + std::size_t(x) * 4;
            const int red = pixel[0], green = pixel[1], blue = pixel[2];
            const int exact = exactIndex(std::uint32_t(red << 16 | green << 8 | blue));
            // A palette colour takes its entry without the error that reached it, and it passes no
            // error on.
            if (exact >= 0) {
                out[x] = std::uint8_t(exact);
                continue;
            }
            int* here = current + std::size_t(x + 1) * 3;
            // Slightly less than the whole error goes on, so that it cannot build up over a flat area.
            const int wantR = std::clamp(red + here[0] / 16, 0, 255);
            const int wantG = std::clamp(green + here[1] / 16, 0, 255);
            const int wantB = std::clamp(blue + here[2] / 16, 0, 255);
            const int index = nearest(wantR, wantG, wantB);
            out[x] = std::uint8_t(index);
            // The miss times 15 is fifteen sixteenths of it, in sixteenths of a level. For
            // example, wanting 100 and getting 96 gives 60, and the 7/16 share ahead is 60 × 7 /
            // 16 = 26.
            const int errorR = (wantR - m_red[std::size_t(index)]) * 15;
            const int errorG = (wantG - m_green[std::size_t(index)]) * 15;
            const int errorB = (wantB - m_blue[std::size_t(index)]) * 15;
            // 7/16 ahead, 3/16 behind below, 5/16 below, 1/16 ahead below; in units of 1/16 level.
            const auto spread = [&](int* cell, int weight) {
                cell[0] += errorR * weight / 16;
                cell[1] += errorG * weight / 16;
                cell[2] += errorB * weight / 16;
            };
            spread(current + std::size_t(x + 1 + step) * 3, 7);
            spread(next + std::size_t(x + 1 - step) * 3, 3);
            spread(next + std::size_t(x + 1) * 3, 5);
            spread(next + std::size_t(x + 1 + step) * 3, 1);
        }
        // The next row's gathered error becomes the current row's, and the old buffer is cleared
        // at the top of the following row.
        std::swap(current, next);
    }
}

} // namespace Rendering
