/*
 * Walks a GIF's blocks with a bounds-checked cursor, recording the logical screen, where the
 * header ends and, for each image block, its rectangle, byte range and graphic control, without
 * decoding any picture data. The cursor only moves forward, and `has` is checked before each read
 * the walk makes, so a truncated file ends the walk instead of reading past the end. A graphic
 * control block is held until the next image block takes it and is then dropped, so a frame gets
 * only the control just before it. canvas and seconds are separate helpers over the result.
 */
#include "Imaging/GifStructure.h"

namespace Imaging {

namespace {

// Reads little-endian values from the bytes at a position: byte advances, while peek and word look
// ahead without moving. Callers check has first, because peek and word make no bounds check of
// their own.
class GifCursor {
public:
    explicit GifCursor(const QByteArray& data) : m_data(data) {}

    qsizetype position() const { return m_position; }
    // False for a negative count, so a bad size can never move the cursor backwards.
    bool has(qsizetype count) const { return count >= 0 && m_position + count <= m_data.size(); }
    quint8 byte() { return quint8(m_data.at(m_position++)); }
    quint8 peek(qsizetype offset) const { return quint8(m_data.at(m_position + offset)); }
    // Low byte first: the bytes 0x10 then 0x01 give 0x0110, which is 272.
    int word(qsizetype offset) const { return int(peek(offset)) | (int(peek(offset + 1)) << 8); }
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
        // Running out of bytes before the zero-size block counts as damage.
        return false;
    }

private:
    const QByteArray& m_data;
    qsizetype m_position = 0;
};

qsizetype gifPaletteSize(quint8 packed)
{
    // A palette is present when the top bit is set, and it holds 2^(n+1) RGB entries for the low
    // three bits n: n = 7 gives 256 entries, which is 768 bytes. With the bit clear, 0 bytes are
    // skipped.
    return (packed & 0x80) ? 3 * (qsizetype(1) << ((packed & 0x07) + 1)) : 0;
}

GifStructure::Disposal gifDisposal(quint8 packed)
{
    // Bits 2 to 4 hold the disposal method. Only 2 and 3 map to clear and restore; every other
    // value keeps the frame.
    switch ((packed >> 2) & 0x07) {
    case 2:
        return GifStructure::Disposal::clear;
    case 3:
        return GifStructure::Disposal::restorePrevious;
    default:
        return GifStructure::Disposal::keep;
    }
}

} // namespace

std::optional<GifStructure> GifStructure::read(const QByteArray& bytes)
{
    // Once the signature matches, a result is returned even when nothing after it could be read.
    if (!bytes.startsWith("GIF87a") && !bytes.startsWith("GIF89a"))
        return std::nullopt;
    GifStructure result;
    GifCursor cursor(bytes);
    // Too short for the screen descriptor: the result has no frames and headerLength 0.
    if (!cursor.skip(6) || !cursor.has(7))
        return result;
    result.screen = QSize(cursor.word(0), cursor.word(2));
    const quint8 screenPacked = cursor.peek(4);
    cursor.skip(7);
    if (!cursor.skip(gifPaletteSize(screenPacked)))
        return result;
    // Not reached when the global palette runs past the end, so headerLength then stays 0.
    result.headerLength = cursor.position();

    // The graphic control block that applies to the next image.
    std::optional<Frame> control;
    while (cursor.has(1)) {
        const qsizetype start = cursor.position();
        const quint8 introducer = cursor.byte();
        // 0x3B is the trailer that ends the file.
        if (introducer == 0x3B)
            break;
        if (introducer == 0x21) {
            if (!cursor.has(1))
                break;
            const quint8 label = cursor.byte();
            // A graphic control block whose first sub-block holds at least 4 bytes: flags at
            // offset 1, delay at 2 and transparent index at 4. A shorter one is only skipped.
            if (label == 0xF9 && cursor.has(5) && cursor.peek(0) >= 4) {
                Frame frame;
                frame.delay = cursor.word(2);
                frame.disposal = gifDisposal(cursor.peek(1));
                // Bit 0 of the flags says whether a transparent index is given.
                frame.transparentIndex = (cursor.peek(1) & 0x01) ? int(cursor.peek(4)) : -1;
                control = frame;
            }
            // Every extension, control or not, is passed over through its sub-blocks.
            if (!cursor.skipSubBlocks())
                break;
        } else if (introducer == 0x2C) {
            if (!cursor.has(9))
                break;
            // Without a preceding control block the frame has no delay, keeps its area and has no
            // transparency.
            Frame frame = control.value_or(Frame{});
            frame.rect = QRect(cursor.word(0), cursor.word(2), cursor.word(4), cursor.word(6));
            const quint8 imagePacked = cursor.peek(8);
            cursor.skip(9);
            // The palette, the code size byte, then the picture data.
            if (!cursor.skip(gifPaletteSize(imagePacked)) || !cursor.skip(1) || !cursor.skipSubBlocks())
                break;
            // blockStart is the separator byte itself, so the range covers the whole image block.
            frame.blockStart = start;
            frame.blockEnd = cursor.position();
            result.frames.append(frame);
            // A control applies to one image only.
            control.reset();
        } else {
            // An unknown introducer ends the walk with the frames found so far.
            break;
        }
    }
    return result;
}

QSize GifStructure::canvas() const
{
    if (screen.width() > 0 && screen.height() > 0)
        return screen;
    if (frames.isEmpty())
        return {};
    // With no usable screen, the first frame's right and bottom edges are used: a frame at (10, 5)
    // of 100 × 50 gives 110 × 55.
    const QRect& first = frames.first().rect;
    return QSize(first.x() + first.width(), first.y() + first.height());
}

double GifStructure::seconds(std::optional<int> centiseconds)
{
    if (!centiseconds)
        return 0.1;
    const double value = *centiseconds / 100.0;
    // 1 centisecond gives 0.01 s, which is played as 0.1; 0 and negative delays also become 0.1.
    return value < 0.02 ? 0.1 : value;
}

} // namespace Imaging
