#pragma once

#include <QImage>
#include <cstdint>
#include <vector>

namespace Rendering {

// Counts the colours of a series of pictures exactly, as non-premultiplied RGBA, in bounded memory: when more
// distinct colours turn up than the limit, the low bits of every channel are dropped (each channel's top bits
// repeated into them, so that black and white stay exact), one more bit each time, until they fit. Every fully
// transparent pixel counts as one colour, transparent black.
class ColorHistogram {
public:
    struct Entry {
        std::uint32_t rgba; // the bytes of a Format_RGBA8888 pixel, in memory order
        std::uint64_t count;
    };

    explicit ColorHistogram(std::size_t colorLimit = std::size_t(1) << 17);

    // `picture` must be Format_RGBA8888.
    void add(const QImage& picture);

    std::size_t size() const { return m_size; }
    // How many low bits of each channel were dropped: 0 while every colour was kept exactly.
    int droppedBits() const { return m_droppedBits; }
    std::vector<Entry> entries() const;

private:
    void count(std::uint32_t rgba, std::uint64_t pixels);
    std::uint32_t normalized(std::uint32_t rgba) const;
    void insert(std::uint32_t key, std::uint64_t pixels);
    void rebuild(std::size_t slotCount);

    std::size_t m_colorLimit;
    std::size_t m_size = 0;
    int m_droppedBits = 0;
    int m_shift = 0; // 32 - log2(slotCount)
    std::vector<std::uint32_t> m_keys;
    std::vector<std::uint64_t> m_counts; // 0: an empty slot
};

} // namespace Rendering
