#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace Fuzz {

using Entry = int (*)(const uint8_t* data, size_t size);

// A target of the replay executable, found by name.
struct Registration {
    Registration(const char* name, Entry entry);
    static Entry find(const QString& name);
};

// The application object the readers expect (offscreen, quiet), made once per process.
void startApplication(int* argc, char*** argv);

// The input as bytes, without copying.
QByteArray bytes(const uint8_t* data, size_t size);
// The input as text: UTF-8 with invalid sequences replaced.
QString text(const uint8_t* data, size_t size);

// Writes the input to one file of a private temporary folder of this process (the same path every time) and
// returns its path, for readers that only open files.
QString scratchFile(const uint8_t* data, size_t size, const QString& name = QStringLiteral("input"));

} // namespace Fuzz
