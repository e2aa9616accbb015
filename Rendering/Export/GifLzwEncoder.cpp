#include "Rendering/Export/GifLzwEncoder.h"

#include <QtGlobal>
#include <algorithm>
#include <array>
#include <memory>

namespace Rendering {

namespace {

constexpr unsigned lzwMaximumCodes = 4096; // 12-bit codes
constexpr int lzwMaximumWidth = 12;

// Codes are packed least significant bit first.
class LzwBitWriter {
public:
    explicit LzwBitWriter(std::vector<std::uint8_t>& out) : m_out(out) {}
    void put(unsigned code, int width)
    {
        m_bits |= std::uint64_t(code) << m_count;
        m_count += width;
        while (m_count >= 8) {
            m_out.push_back(std::uint8_t(m_bits));
            m_bits >>= 8;
            m_count -= 8;
        }
    }
    void finish()
    {
        if (m_count > 0)
            m_out.push_back(std::uint8_t(m_bits));
        m_bits = 0;
        m_count = 0;
    }

private:
    std::vector<std::uint8_t>& m_out;
    std::uint64_t m_bits = 0;
    int m_count = 0;
};

// The string table as (prefix code, next index) -> code, open addressing at most half full. Clearing it costs
// 32 KiB of stores, small beside the thousands of pixels that fill it.
class LzwStringTable {
public:
    static constexpr unsigned slotCount = 2 * lzwMaximumCodes;
    static constexpr std::uint32_t empty = 0xFFFFFFFFu;

    LzwStringTable() { clear(); }
    void clear() { m_keys.fill(empty); }

    // The slot holding `key`, or the empty slot where it belongs.
    unsigned find(std::uint32_t key) const
    {
        unsigned slot = (key * 0x9E3779B1u) >> (32 - 13);
        while (m_keys[slot] != empty && m_keys[slot] != key)
            slot = (slot + 1) & (slotCount - 1);
        return slot;
    }
    bool holds(unsigned slot) const { return m_keys[slot] != empty; }
    std::uint16_t code(unsigned slot) const { return m_codes[slot]; }
    void insert(unsigned slot, std::uint32_t key, unsigned code)
    {
        m_keys[slot] = key;
        m_codes[slot] = std::uint16_t(code);
    }

private:
    static_assert(slotCount == 1u << 13);
    std::array<std::uint32_t, slotCount> m_keys;
    std::array<std::uint16_t, slotCount> m_codes;
};

} // namespace

std::vector<std::uint8_t> encodeGifLzw(std::span<const std::uint8_t> indices, int minimumCodeSize)
{
    Q_ASSERT(minimumCodeSize >= 2 && minimumCodeSize <= 8);
    const unsigned clearCode = 1u << minimumCodeSize;
    const unsigned endCode = clearCode + 1;

    std::vector<std::uint8_t> out;
    out.reserve(indices.size() / 2 + 16);
    LzwBitWriter writer(out);
    auto table = std::make_unique<LzwStringTable>();

    int width = minimumCodeSize + 1;
    unsigned nextCode = endCode + 1;
    writer.put(clearCode, width);
    if (!indices.empty()) {
        unsigned prefix = indices[0];
        for (std::size_t i = 1; i < indices.size(); ++i) {
            const unsigned index = indices[i];
            const std::uint32_t key = (prefix << 8) | index;
            const unsigned slot = table->find(key);
            if (table->holds(slot)) {
                prefix = table->code(slot);
                continue;
            }
            writer.put(prefix, width);
            if (nextCode < lzwMaximumCodes) {
                table->insert(slot, key, nextCode++);
                // A decoder adds each entry one code later than we do, so it widens its codes when the table
                // holds one more entry than the width can name.
                if (nextCode > (1u << width) && width < lzwMaximumWidth)
                    ++width;
            } else {
                writer.put(clearCode, width);
                table->clear();
                width = minimumCodeSize + 1;
                nextCode = endCode + 1;
            }
            prefix = index;
        }
        writer.put(prefix, width);
        // The decoder adds its last entry on reading that code and may widen before the end code.
        if (nextCode >= (1u << width) && width < lzwMaximumWidth && nextCode < lzwMaximumCodes)
            ++width;
    }
    writer.put(endCode, width);
    writer.finish();
    return out;
}

} // namespace Rendering
