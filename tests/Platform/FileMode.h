#pragma once

#include <QFileInfo>

// The owner, group and other permission bits of a path (without Qt's "user" bits).
inline QFileDevice::Permissions fileMode(const QString& path)
{
    return QFileInfo(path).permissions() & QFileDevice::Permissions(0x7077);
}

constexpr auto privateFolderMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr auto privateFileMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
