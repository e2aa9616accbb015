#pragma once

#include "Support/Async/Task.h"

#include <QByteArray>
#include <QString>

namespace DataLayer {

// The bytes as standard Base64 text ("=" padded, no line breaks), written in one pass straight into the text that
// a request body carries, so a large upload is not copied once more on its way.
QString base64Text(const QByteArray& bytes);

// The same, made on the thread pool: a picture may be megabytes.
Support::Task<QString> base64TextInPool(QByteArray bytes);

} // namespace DataLayer
