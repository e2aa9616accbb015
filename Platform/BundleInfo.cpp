/*
 * Reads deployment settings from a JSON resource compiled into the build, with matching
 * environment variables taking precedence. text is the one lookup every accessor goes through.
 * serverURL and hosts filter its raw strings into acceptable URLs and host names.
 * deploymentProblems and settingsHelp report on the same keys for a program's startup checks and
 * --help output.
 */
#include "Platform/BundleInfo.h"

#include "Platform/Http.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>

namespace Platform {

const BundleInfo& BundleInfo::main()
{
    // Loaded once, on the first call, through a function-local static. Later changes to the
    // process environment are not seen.
    static const BundleInfo info = [] {
        QFile file(QStringLiteral(":/daduzed/bundle-info.json"));
        // A missing or unreadable resource gives empty bytes, which parse to an empty object.
        // Every key then reads as absent unless the environment sets it.
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        return fromJson(bytes, QProcessEnvironment::systemEnvironment());
    }();
    return info;
}

BundleInfo BundleInfo::fromJson(const QByteArray& json, const QProcessEnvironment& environment)
{
    BundleInfo info;
    info.m_values = QJsonDocument::fromJson(json).object();
    info.m_environment = environment;
    return info;
}

QString BundleInfo::environmentVariable(const QString& key)
{
    static const QHash<QString, QString> names{
        {shortVersionKey, QStringLiteral("DADUZED_SHORT_VERSION")},
        {versionKey, QStringLiteral("DADUZED_BUNDLE_VERSION")},
        {gifServiceAPIKeyKey, QStringLiteral("DADUZED_GIF_SERVICE_KEY")},
        {apiServerKey, QStringLiteral("DADUZED_API_SERVER")},
        {shareHostsKey, QStringLiteral("DADUZED_SHARE_HOSTS")},
        {gifServiceHostKey, QStringLiteral("DADUZED_GIF_SERVICE_HOST")},
        {appKeyKey, QStringLiteral("DADUZED_APP_KEY")},
    };
    // Keys without a fixed name fall back to the prefix. For example, DaduzedKnownSites maps to
    // DADUZED_INFO_DaduzedKnownSites.
    return names.value(key, QStringLiteral("DADUZED_INFO_") + key);
}

std::optional<QString> BundleInfo::text(const QString& key) const
{
    const QString variable = environmentVariable(key);
    // A variable that is present wins even when empty, so an empty DADUZED_API_SERVER hides the
    // file's value.
    if (m_environment.contains(variable))
        return m_environment.value(variable);
    const QJsonValue value = m_values.value(key);
    // Numbers, booleans, objects and missing keys all read as absent.
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<QUrl> BundleInfo::serverURL(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QUrl url = trimmed.contains(QStringLiteral("://")) ? QUrl(trimmed, QUrl::StrictMode)
                                                             : QUrl(QStringLiteral("https://") + trimmed, QUrl::StrictMode);
    // StrictMode rejects malformed text, and credentials, queries and fragments are refused
    // outright.
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    // Whether the scheme and host are acceptable is decided by isAllowedRemoteURL.
    if (!isAllowedRemoteURL(url))
        return std::nullopt;
    return url;
}

std::optional<QUrl> BundleInfo::apiServer() const
{
    const auto value = text(apiServerKey);
    return value ? serverURL(*value) : std::nullopt;
}

QStringList BundleInfo::hosts(const QString& key) const
{
    QStringList hosts;
    const auto value = text(key);
    if (!value)
        return hosts;
    // Empty parts between commas are skipped, and each remaining part is trimmed and lower-cased
    // before the check.
    for (const QString& part : value->split(u',', Qt::SkipEmptyParts)) {
        const QString host = part.trimmed().toLower();
        // A host name only: no scheme, path, port or user information.
        const QUrl probe(QStringLiteral("https://") + host, QUrl::StrictMode);
        if (!host.isEmpty() && probe.isValid() && probe.host() == host && probe.port() == -1 && probe.path().isEmpty())
            hosts.append(host);
    }
    return hosts;
}

std::optional<QUrl> BundleInfo::gifServiceHost() const
{
    const auto value = text(gifServiceHostKey);
    return value ? serverURL(*value) : std::nullopt;
}

QStringList BundleInfo::deploymentProblems() const
{
    QStringList problems;
    // Tells a blank setting apart from one that is set but fails serverURL, naming the overriding
    // variable in both messages.
    const auto checkServer = [&](const QString& key, const QString& what) {
        const QString variable = environmentVariable(key);
        const auto value = text(key);
        if (!value || value->trimmed().isEmpty())
            problems.append(QStringLiteral("%1 is not set: no %2 to talk to").arg(variable, what));
        else if (!serverURL(*value))
            problems.append(QStringLiteral("%1 (\"%2\") is not an https address, nor http to a loopback address")
                                .arg(variable, *value));
    };
    checkServer(apiServerKey, QStringLiteral("API server (templates, media)"));
    checkServer(gifServiceHostKey, QStringLiteral("GIF service"));
    const auto key = text(gifServiceAPIKeyKey);
    // The key is only checked for presence, and an empty value counts as unset.
    if (!key || key->isEmpty())
        problems.append(QStringLiteral("%1 is not set: the GIF service will refuse its requests")
                            .arg(environmentVariable(gifServiceAPIKeyKey)));
    return problems;
}

QString BundleInfo::settingsHelp()
{
    const struct {
        const QString& key;
        const char* meaning;
    } settings[] = {
        {apiServerKey, "the API server: https://host[:port], or http://127.0.0.1:port"},
        {gifServiceHostKey, "the GIF service's API host, in the same forms"},
        {gifServiceAPIKeyKey, "the GIF service's API key"},
        {shareHostsKey, "the web hosts of shared links, separated by commas"},
        {shortVersionKey, "the app version sent to the servers (default: the build's)"},
        {versionKey, "the build number"},
    };
    QString help = QStringLiteral("Deployment settings (environment variables; each replaces the value the build "
                                  "was configured with, see the DADUZED_* CMake cache variables):\n");
    // The variable name is left-aligned in 25 characters so the meanings line up in a column.
    for (const auto& setting : settings)
        help += QStringLiteral("  %1  %2\n").arg(environmentVariable(setting.key), -25).arg(QLatin1String(setting.meaning));
    return help;
}

} // namespace Platform
