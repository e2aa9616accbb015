#pragma once

#include <QByteArray>
#include <QDirIterator>
#include <QFile>

namespace AccountsStorageTesting {

// The names and contents of every file below `folder`, to search for what must never be stored in the clear.
inline QByteArray bytesOfEveryFile(const QString& folder)
{
    QByteArray all;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            all += it.fileName().toUtf8() + file.readAll();
    }
    return all;
}

} // namespace AccountsStorageTesting
