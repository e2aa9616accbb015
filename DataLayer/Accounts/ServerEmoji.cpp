#include "DataLayer/Accounts/ServerEmoji.h"

namespace DataLayer {

namespace {

// Returns -1 for a non-hex character, which the caller treats as a malformed escape.
int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

bool isOctal(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'7';
}

// Every high surrogate followed by a low one, and no low one alone.
bool isWellFormed(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate()) {
            if (i + 1 >= text.size() || !text[i + 1].isLowSurrogate())
                return false;
            ++i;
        } else if (text[i].isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

std::optional<QString> unescaped(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Any unit at or above 0x80 means the text is not in escaped form, for example an emoji
        // that is already decoded.
        if (c.unicode() >= 0x80)
            return std::nullopt;
        if (c != u'\\') {
            out += c;
            continue;
        }
        // A trailing lone backslash is malformed.
        if (i + 1 >= text.size())
            return std::nullopt;
        const QChar kind = text[i + 1];
        if (kind == u'\\') {
            out += u'\\';
            i += 1;
        } else if (kind == u'u' || kind == u'U') {
            if (i + 5 >= text.size())
                return std::nullopt;
            int unit = 0;
            for (int k = 2; k < 6; ++k) {
                const int digit = hexValue(text[i + k]);
                if (digit < 0)
                    return std::nullopt;
                unit = unit * 16 + digit;
            }
            // Each escape yields one UTF-16 unit; pairing of surrogates is checked only at the
            // end, by isWellFormed.
            out += QChar(char16_t(unit));
            i += 5;
        } else if (i + 3 < text.size() && isOctal(text[i + 1]) && isOctal(text[i + 2]) && isOctal(text[i + 3])) {
            // Example: "\351" gives 3*64 + 5*8 + 1 = 233, which is U+00E9.
            const int unit = (text[i + 1].unicode() - u'0') * 64 + (text[i + 2].unicode() - u'0') * 8
                + (text[i + 3].unicode() - u'0');
            // Example: "\777" gives 511 and is rejected.
            if (unit > 0xFF)
                return std::nullopt;
            out += QChar(char16_t(unit));
            i += 3;
        } else {
            // Any other escape, such as "\n", is malformed.
            return std::nullopt;
        }
    }
    if (!isWellFormed(out))
        return std::nullopt;
    return out;
}

} // namespace

std::optional<QString> decodeServerEmoji(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    if (auto decoded = unescaped(*text))
        return decoded;
    return text;
}

// For any non-empty well-formed text, decoding the result gives the text back; lowercase hex is
// written, and the decoder accepts either case.
QString encodeServerEmoji(const QString& text)
{
    if (!isWellFormed(text))
        return text;
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // The backslash is doubled so the decoder does not read it as the start of an escape.
        if (u == u'\\')
            out += QStringLiteral("\\\\");
        else if (u < 0x80)
            out += c;
        else if (u <= 0xFF)
            out += QString::asprintf("\\%03o", unsigned(u));
        else
            out += QString::asprintf("\\u%04x", unsigned(u));
    }
    return out;
}

} // namespace DataLayer
