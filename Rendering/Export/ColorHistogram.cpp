/*
 * Counts the pixels of each colour across one or more RGBA8888 pictures, with at most colorLimit
 * distinct colours. It uses an open-addressing hash table that grows while it is under half full.
 * When the colours pass the limit, count drops one more low bit per channel and rebuilds the
 * table, merging colours that become equal. A slot with a count of zero is empty, so key 0 can
 * still be stored.
 */
#include "Rendering/Export/ColorHistogram.h"

#include <QtGlobal>
#include <algorithm>
#include <bit>

namespace Rendering {

namespace {

constexpr std::size_t histogramFirstSlots = std::size_t(1) << 12;

std::uint32_t histogramSlot(std::uint32_t key, int shift)
{
    // Multiplicative hashing: the top bits of the 32-bit product pick the slot. With 4096 slots
    // the shift is 20, which leaves 12 bits.
    return (key * 0x9E3779B1u) >> shift;
}

// Alpha is the last byte of a pixel in memory.
std::uint32_t histogramAlpha(std::uint32_t rgba)
{
    return Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? rgba >> 24 : rgba & 0xFFu;
}

} // namespace

ColorHistogram::ColorHistogram(std::size_t colorLimit) : m_colorLimit(std::max<std::size_t>(colorLimit, 1))
{
    rebuild(histogramFirstSlots);
}

void ColorHistogram::add(const QImage& picture)
{
    // The caller must pass RGBA8888, which add reads as one 32-bit word per pixel.
    Q_ASSERT(picture.format() == QImage::Format_RGBA8888);
    // Runs of one colour (flat areas, the usual case in a meme) are counted once.
    std::uint32_t run = 0;
    std::uint64_t length = 0;
    const int width = picture.width(), height = picture.height();
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(picture.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const std::uint32_t pixel = row[x];
            // `length` tells a real run apart from the initial zero value. Runs also carry on from
            // the end of one row into the next.
            if (pixel == run && length > 0) {
                ++length;
                continue;
            }
            if (length > 0)
                count(run, length);
            run = pixel;
            length = 1;
        }
    }
    if (length > 0)
        count(run, length);
}

std::vector<ColorHistogram::Entry> ColorHistogram::entries() const
{
    std::vector<Entry> result;
    result.reserve(m_size);
    for (std::size_t i = 0; i < m_keys.size(); ++i)
        if (m_counts[i] != 0)
            result.push_back({m_keys[i], m_counts[i]});
    return result;
}

std::uint32_t ColorHistogram::normalized(std::uint32_t rgba) const
{
    // Every fully transparent pixel becomes key 0, whatever its colour bytes.
    if (histogramAlpha(rgba) == 0)
        return 0;
    if (m_droppedBits == 0)
        return rgba;
    const std::uint32_t low = 0x01010101u * ((1u << m_droppedBits) - 1);
    const std::uint32_t high = 0x01010101u * (0xFFu & ~(0xFFu >> m_droppedBits));
    // The kept high bits are copied into the dropped low bits, so each channel still spans 0–255.
    // With 2 dropped bits, 0xB5 becomes 0xB4 | 0x02 = 0xB6, and 0xFF stays 0xFF.
    return (rgba & ~low) | ((rgba & high) >> (8 - m_droppedBits));
}

void ColorHistogram::count(std::uint32_t rgba, std::uint64_t pixels)
{
    insert(normalized(rgba), pixels);
    // Past the limit: keep fewer bits per channel, merging the colours that become one.
    while (m_size > m_colorLimit && m_droppedBits < 7) {
        ++m_droppedBits;
        // The slot count stays the same. Merging only lowers m_size, and with 7 bits dropped the
        // loop stops even if the colours are still over the limit.
        rebuild(m_keys.size());
    }
}

void ColorHistogram::insert(std::uint32_t key, std::uint64_t pixels)
{
    const std::size_t mask = m_keys.size() - 1;
    std::size_t slot = histogramSlot(key, m_shift);
    // Linear probing with wrap-around. It stops at the key itself or at the first empty slot.
    while (m_counts[slot] != 0 && m_keys[slot] != key)
        slot = (slot + 1) & mask;
    if (m_counts[slot] != 0) {
        m_counts[slot] += pixels;
        return;
    }
    m_keys[slot] = key;
    m_counts[slot] = pixels;
    ++m_size;
    // Past the limit the table stays as it is: count() merges colours next.
    if (m_size * 2 > m_keys.size() && m_size <= m_colorLimit)
        rebuild(m_keys.size() * 2);
}

void ColorHistogram::rebuild(std::size_t slotCount)
{
    std::vector<std::uint32_t> keys(slotCount, 0);
    std::vector<std::uint64_t> counts(slotCount, 0);
    // The old table is swapped into locals, so the fields are clear before the entries are
    // reinserted.
    keys.swap(m_keys);
    counts.swap(m_counts);
    m_shift = 32 - std::countr_zero(slotCount);
    m_size = 0;
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (counts[i] != 0)
            insert(normalized(keys[i]), counts[i]);
}

} // namespace Rendering
