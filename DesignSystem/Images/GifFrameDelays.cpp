/*
 * Walks a GIF's block structure with a cursor that checks bounds before each move. After the
 * signature, screen descriptor and any global colour table, it loops over extensions and image
 * descriptors. A graphic control block's delay waits as pending and goes to the next image, one
 * entry per image. The trailer or a short or unknown block ends the walk, keeping the delays found
 * so far.
 */
#include "DesignSystem/Images/GifFrameDelays.h"

namespace DesignSystem::GifFrameDelays {

namespace {

class Cursor {
public:
    explicit Cursor(const QByteArray& data) : m_data(data) {}

    // byte() and peek() do no checking of their own, so each caller checks has() first.
    bool has(qsizetype count) const { return m_position + count <= m_data.size(); }
    quint8 byte() { return quint8(m_data.at(m_position++)); }
    quint8 peek(qsizetype offset) const { return quint8(m_data.at(m_position + offset)); }
    bool skip(qsizetype count)
    {
        if (!has(count))
            return false;
        m_position += count;
        return true;
    }
    // Data sub-blocks up to their zero terminator.
    bool skipSubBlocks()
    {
        while (has(1)) {
            const quint8 size = byte();
            if (size == 0)
                return true;
            if (!skip(size))
                return false;
        }
        return false;
    }

private:
    const QByteArray& m_data;
    qsizetype m_position = 0;
};

qsizetype colourTableSize(quint8 packed)
{
    // A set 0x80 bit means a table of 2^(n+1) three-byte entries for low bits n: packed 0x87 gives
    // 3 × 256 = 768 bytes.
    return (packed & 0x80) ? 3 * (qsizetype(1) << ((packed & 0x07) + 1)) : 0;
}

} // namespace

QList<std::optional<int>> read(const QByteArray& gif)
{
    QList<std::optional<int>> delays;
    if (!gif.startsWith("GIF87a") && !gif.startsWith("GIF89a"))
        return delays;
    Cursor cursor(gif);
    if (!cursor.skip(6) || !cursor.has(7))
        return delays;
    cursor.skip(4);
    const quint8 screenPacked = cursor.byte();
    cursor.skip(2);
    if (!cursor.skip(colourTableSize(screenPacked)))
        return delays;

    std::optional<int> pending;
    while (cursor.has(1)) {
        const quint8 introducer = cursor.byte();
        if (introducer == 0x3B)
            break;
        if (introducer == 0x21) {
            if (!cursor.has(1))
                break;
            const quint8 label = cursor.byte();
            // peek(0) is the block's size byte, and the delay is the little-endian pair after the
            // packed byte: bytes 0x0A 0x00 give 10. The cursor is not moved, so the block is then
            // skipped as sub-blocks.
            if (label == 0xF9 && cursor.has(5) && cursor.peek(0) >= 4) {
                pending = int(cursor.peek(2)) | (int(cursor.peek(3)) << 8);
            }
            if (!cursor.skipSubBlocks())
                break;
        } else if (introducer == 0x2C) {
            if (!cursor.has(9))
                break;
            cursor.skip(8);
            const quint8 imagePacked = cursor.byte();
            if (!cursor.skip(colourTableSize(imagePacked)) || !cursor.skip(1) || !cursor.skipSubBlocks())
                break;
            delays.append(pending);
            pending.reset();
        } else {
            break;
        }
    }
    return delays;
}

double seconds(std::optional<int> centiseconds)
{
    if (!centiseconds)
        return 0.1;
    const double value = *centiseconds / 100.0;
    // A stated 1 gives 0.01 s, under 0.02, so 0.1; a stated 5 gives 0.05.
    return value < 0.02 ? 0.1 : value;
}

} // namespace DesignSystem::GifFrameDelays
