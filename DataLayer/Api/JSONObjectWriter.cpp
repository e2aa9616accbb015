#include "DataLayer/Api/JSONObjectWriter.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace DataLayer {

namespace {

// One JSON value as text: the writer only writes containers, so the value is written inside a list.
QByteArray writtenValue(const QJsonValue& value)
{
    const QByteArray list = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return list.mid(1, list.size() - 2);
}

} // namespace

JSONObjectWriter::JSONObjectWriter(qsizetype reserve)
{
    m_buffer.reserve(reserve + 2);
    m_buffer.append('{');
}

void JSONObjectWriter::key(const QString& name)
{
    if (!m_first)
        m_buffer.append(',');
    m_first = false;
    m_buffer.append(writtenValue(QJsonValue(name)));
    m_buffer.append(':');
}

void JSONObjectWriter::member(const QString& name, const JSONValue& value)
{
    const QByteArray written = writtenValue(value.toJson());
    key(name);
    m_buffer.append(written);
}

void JSONObjectWriter::base64Member(const QString& name, QByteArrayView bytes)
{
    key(name);
    m_buffer.append('"');
    // In pieces of whole 3-byte groups, so only one small piece of text exists beside the body at a time.
    constexpr qsizetype piece = 3 * 16 * 1024;
    for (qsizetype offset = 0; offset < bytes.size(); offset += piece) {
        const QByteArrayView part = bytes.sliced(offset, std::min(piece, bytes.size() - offset));
        m_buffer.append(QByteArray::fromRawData(part.data(), part.size()).toBase64());
    }
    m_buffer.append('"');
}

QByteArray JSONObjectWriter::finish()
{
    m_buffer.append('}');
    return std::move(m_buffer);
}

} // namespace DataLayer
