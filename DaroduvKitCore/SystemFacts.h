#pragma once

#include <QString>
#include <optional>

namespace DaroduvKitCore::SystemFacts {

struct Version {
    int major = 0;
    int minor = 0;
    int patch = 0;
};

// The running kernel's version (from uname's release, e.g. "6.1.0-13-amd64" gives 6, 1, 0).
Version operatingSystemVersion();
// Reads "major.minor.patch" and whatever follows; missing parts count as 0.
Version parseVersion(const QString& release);
// uname's machine field ("x86_64"); none when the call fails or it is empty.
std::optional<QString> machineIdentifier();
// "Linux <major>.<minor>", the platform the kit's requests name.
QString platformName();

} // namespace DaroduvKitCore::SystemFacts
