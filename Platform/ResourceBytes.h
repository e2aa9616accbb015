#pragma once

#include <QByteArray>
#include <QString>

namespace Platform {

// The bytes of a file compiled into the program as a Qt resource. An uncompressed resource is not copied: the
// result points into the program's mapped data, which lives as long as the process. Empty when there is none.
QByteArray resourceBytes(const QString& path);

} // namespace Platform
