/*
 * Steps through a UTF-16 view one code point at a time in either direction. A valid surrogate pair
 * is joined into one scalar, and an unpaired surrogate is returned as its own value; the index is
 * always a UTF-16 offset.
 */
#pragma once

#include <QStringView>

namespace Support::Text {

// Walks a UTF-16 text by Unicode scalars; a lone surrogate reads as one scalar of its own value.
class ScalarIterator {
public:
    explicit ScalarIterator(QStringView text, qsizetype index = 0) : m_text(text), m_index(index) {}

    qsizetype index() const { return m_index; }
    bool hasNext() const { return m_index < m_text.size(); }
    bool hasPrevious() const { return m_index > 0; }

    char32_t next()
    {
        // Callers must check hasNext first; in "a😀" the index goes 0, 1, 3.
        const char16_t high = m_text[m_index++].unicode();
        if (QChar::isHighSurrogate(high) && m_index < m_text.size() && QChar::isLowSurrogate(m_text[m_index].unicode()))
            return QChar::surrogateToUcs4(high, m_text[m_index++].unicode());
        return high;
    }

    char32_t previous()
    {
        const char16_t low = m_text[--m_index].unicode();
        if (QChar::isLowSurrogate(low) && m_index > 0 && QChar::isHighSurrogate(m_text[m_index - 1].unicode()))
            return QChar::surrogateToUcs4(m_text[--m_index].unicode(), low);
        return low;
    }

private:
    QStringView m_text;
    qsizetype m_index;
};

} // namespace Support::Text
