#include "Platform/ContentDecoder.h"

#include <zlib.h>

namespace Platform {

struct ContentDecoder::Stream {
    z_stream zlib{};
    bool initialised = false;
    // The first byte of a deflate body, kept until the second shows which form it has.
    QByteArray head;
    // Whether the last member (gzip) or the stream (deflate) has reached its end.
    bool ended = false;

    ~Stream()
    {
        if (initialised)
            inflateEnd(&zlib);
    }
};

namespace {

// A zlib header: compression method 8, a window of at most 32 KiB, and the check bits that make the first two
// bytes a multiple of 31.
bool startsWithZlibHeader(QByteArrayView bytes)
{
    if (bytes.size() < 2)
        return false;
    const unsigned cmf = quint8(bytes[0]);
    const unsigned flg = quint8(bytes[1]);
    return (cmf & 0x0F) == 8 && (cmf >> 4) <= 7 && (cmf * 256 + flg) % 31 == 0;
}

constexpr int contentDecoderPiece = 64 * 1024;

} // namespace

std::optional<ContentDecoder::Coding> ContentDecoder::codingOf(QByteArrayView contentEncoding)
{
    const QByteArray name = contentEncoding.trimmed().toByteArray().toLower();
    if (name.isEmpty() || name == "identity")
        return Coding::identity;
    if (name == "gzip" || name == "x-gzip")
        return Coding::gzip;
    if (name == "deflate")
        return Coding::deflate;
    return std::nullopt;
}

ContentDecoder::ContentDecoder(Coding coding) : m_coding(coding), m_stream(std::make_unique<Stream>()) {}

ContentDecoder::~ContentDecoder() = default;

bool ContentDecoder::decode(QByteArrayView input, const std::function<bool(QByteArrayView)>& take)
{
    if (m_failed)
        return false;
    if (input.isEmpty())
        return true;
    if (m_coding == Coding::identity) {
        m_fedAny = true;
        for (qsizetype at = 0; at < input.size(); at += contentDecoderPiece) {
            if (!take(input.sliced(at, std::min<qsizetype>(contentDecoderPiece, input.size() - at))))
                return !(m_failed = true);
        }
        return true;
    }

    m_fedAny = true;
    Stream& stream = *m_stream;
    QByteArray head;
    if (!stream.initialised) {
        // "deflate" is meant to be a zlib stream; some servers send bare deflate data, which is read as well.
        // Telling them apart takes the first two bytes.
        if (m_coding == Coding::deflate && stream.head.size() + input.size() < 2) {
            stream.head.append(input);
            return true;
        }
        head = stream.head + input.toByteArray();
        input = head;
        const int windowBits = m_coding == Coding::gzip ? 15 + 16 : startsWithZlibHeader(input) ? 15 : -15;
        if (inflateInit2(&stream.zlib, windowBits) != Z_OK)
            return !(m_failed = true);
        stream.initialised = true;
    }

    QByteArray piece(contentDecoderPiece, Qt::Uninitialized);
    stream.zlib.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream.zlib.avail_in = uInt(input.size());
    while (stream.zlib.avail_in > 0) {
        if (stream.ended) {
            // Only gzip may go on after its end: another member follows.
            if (m_coding != Coding::gzip || inflateReset(&stream.zlib) != Z_OK)
                return !(m_failed = true);
            stream.ended = false;
        }
        stream.zlib.next_out = reinterpret_cast<Bytef*>(piece.data());
        stream.zlib.avail_out = uInt(piece.size());
        const int result = inflate(&stream.zlib, Z_NO_FLUSH);
        const qsizetype produced = piece.size() - qsizetype(stream.zlib.avail_out);
        if (result != Z_OK && result != Z_STREAM_END && !(result == Z_BUF_ERROR && produced > 0))
            return !(m_failed = true);
        if (produced > 0 && !take(QByteArrayView(piece.constData(), produced)))
            return !(m_failed = true);
        if (result == Z_STREAM_END)
            stream.ended = true;
    }
    // Output still held back by zlib comes out with the next input, or is drained here.
    while (!stream.ended) {
        stream.zlib.next_out = reinterpret_cast<Bytef*>(piece.data());
        stream.zlib.avail_out = uInt(piece.size());
        const int result = inflate(&stream.zlib, Z_NO_FLUSH);
        const qsizetype produced = piece.size() - qsizetype(stream.zlib.avail_out);
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
            return !(m_failed = true);
        if (produced > 0 && !take(QByteArrayView(piece.constData(), produced)))
            return !(m_failed = true);
        if (result == Z_STREAM_END)
            stream.ended = true;
        if (produced == 0)
            break;
    }
    return true;
}

bool ContentDecoder::isComplete() const
{
    if (m_failed)
        return false;
    if (!m_fedAny || m_coding == Coding::identity)
        return true;
    return m_stream->ended;
}

} // namespace Platform
