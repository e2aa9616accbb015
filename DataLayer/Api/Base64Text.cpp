/*
 * Encodes bytes as padded Base64 straight into a preallocated QString, with a coroutine wrapper
 * that runs the encoding on the thread pool.
 */
#include "DataLayer/Api/Base64Text.h"

#include "Support/Async/InPool.h"

namespace DataLayer {

QString base64Text(const QByteArray& bytes)
{
    static constexpr char16_t alphabet[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype size = bytes.size();
    // Four characters per started group of three bytes: 5 bytes give (5 + 2) / 3 * 4 = 8.
    QString text((size + 2) / 3 * 4, Qt::Uninitialized);
    auto* out = reinterpret_cast<char16_t*>(text.data());
    qsizetype i = 0;
    for (; i + 2 < size; i += 3) {
        const quint32 group = quint32(in[i]) << 16 | quint32(in[i + 1]) << 8 | in[i + 2];
        *out++ = alphabet[group >> 18 & 63];
        *out++ = alphabet[group >> 12 & 63];
        *out++ = alphabet[group >> 6 & 63];
        *out++ = alphabet[group & 63];
    }
    // Leftovers: 2 bytes give three characters and "=", and 1 byte gives two characters and "==".
    if (i < size) {
        const bool two = i + 1 < size;
        const quint32 group = quint32(in[i]) << 16 | (two ? quint32(in[i + 1]) << 8 : 0);
        *out++ = alphabet[group >> 18 & 63];
        *out++ = alphabet[group >> 12 & 63];
        *out++ = two ? alphabet[group >> 6 & 63] : u'=';
        *out++ = u'=';
    }
    return text;
}

Support::Task<QString> base64TextInPool(QByteArray bytes)
{
    // The job owns the moved bytes while the pool runs it.
    auto job = Support::inPool([bytes = std::move(bytes)] { return base64Text(bytes); });
    co_return co_await std::move(job);
}

} // namespace DataLayer
