/*
 * Reads the kernel release and machine fields through uname, pulls a numeric version from the
 * release and formats the platform name from it.
 */
#include "DaroduvKitCore/SystemFacts.h"

#include <QRegularExpression>
#include <cstring>
#include <sys/utsname.h>

namespace DaroduvKitCore::SystemFacts {

Version parseVersion(const QString& release)
{
    // Anchored at the start, with each part one to six digits. An unmatched optional group
    // captures empty text, which toInt reads as 0, so "5.15" gives 5, 15, 0 and "abc" gives 0, 0,
    // 0.
    static const QRegularExpression leading(QStringLiteral("^(\\d{1,6})(?:\\.(\\d{1,6}))?(?:\\.(\\d{1,6}))?"));
    const QRegularExpressionMatch match = leading.match(release);
    Version version;
    if (!match.hasMatch())
        return version;
    version.major = match.captured(1).toInt();
    version.minor = match.captured(2).toInt();
    version.patch = match.captured(3).toInt();
    return version;
}

Version operatingSystemVersion()
{
    utsname names{};
    if (uname(&names) != 0)
        return {};
    // strnlen bounds the read to the field even without a terminating zero.
    return parseVersion(QString::fromUtf8(names.release, static_cast<qsizetype>(strnlen(names.release, sizeof names.release))));
}

std::optional<QString> machineIdentifier()
{
    utsname names{};
    if (uname(&names) != 0)
        return std::nullopt;
    const QByteArray bytes(names.machine, static_cast<qsizetype>(strnlen(names.machine, sizeof names.machine)));
    const QString text = QString::fromUtf8(bytes);
    // The round trip rejects bytes that are not valid UTF-8.
    if (text.isEmpty() || text.toUtf8() != bytes)
        return std::nullopt;
    return text;
}

QString platformName()
{
    const Version version = operatingSystemVersion();
    // A failed uname gives "Linux 0.0".
    return QStringLiteral("Linux %1.%2").arg(version.major).arg(version.minor);
}

} // namespace DaroduvKitCore::SystemFacts
