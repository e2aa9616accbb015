#pragma once

#include "DataLayer/Api/JSONValue.h"

#include <QByteArray>
#include <QString>

namespace DataLayer {

// Writes a JSON object member by member into one buffer, so that a large file's standard Base64 text (no line
// breaks) goes straight into the request body: no copy of the text is made beside the body. Reserve the whole
// size first to keep the buffer from growing by doubling. Members are written in the order given.
class JSONObjectWriter {
public:
    explicit JSONObjectWriter(qsizetype reserve = 0);

    // Throws Support::Json::JsonError for a number JSON cannot hold.
    void member(const QString& key, const JSONValue& value);
    void base64Member(const QString& key, QByteArrayView bytes);
    QByteArray finish();

    // The Base64 length of `size` bytes.
    static qsizetype base64Length(qsizetype size) { return (size + 2) / 3 * 4; }

private:
    void key(const QString& name);

    QByteArray m_buffer;
    bool m_first = true;
};

} // namespace DataLayer
