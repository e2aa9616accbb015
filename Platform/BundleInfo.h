#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace Platform {

// The bundle's information keys and the deployment settings, from the JSON file the build writes (see the
// DADUZED_* cache variables in Platform/CMakeLists.txt). Each value can be replaced by an environment variable.
// Absent values and values that are not texts read as absent. The source holds no key or host of a real
// deployment: a build without them has none.
class BundleInfo {
public:
    static inline const QString shortVersionKey = QStringLiteral("CFBundleShortVersionString");
    static inline const QString versionKey = QStringLiteral("CFBundleVersion");
    static inline const QString gifServiceAPIKeyKey = QStringLiteral("GiphyAPIKey");
    // The API server: "https://host[:port]", a bare host (https is meant), or http to a loopback address.
    static inline const QString apiServerKey = QStringLiteral("DaduzedAPIServer");
    // The web hosts of shared links, separated by commas; the first one is used to build links.
    static inline const QString shareHostsKey = QStringLiteral("DaduzedShareHosts");
    // The GIF service's API host, in the same forms as the API server.
    static inline const QString gifServiceHostKey = QStringLiteral("DaduzedGIFServiceHost");
    // The app key agreed with the API server, under which passwords travel.
    static inline const QString appKeyKey = QStringLiteral("DaduzedAppKey");
    // Picture trust: the web-hosting project's default domains, the GIF service's web site, the well-known
    // public sites (host lists separated by commas), and the own picture buckets with their storage hosts.
    static inline const QString webHostingHostsKey = QStringLiteral("DaduzedWebHostingHosts");
    static inline const QString gifSiteHostKey = QStringLiteral("DaduzedGIFSiteHost");
    static inline const QString knownSitesKey = QStringLiteral("DaduzedKnownSites");
    static inline const QString cloudStorageHostKey = QStringLiteral("DaduzedCloudStorageHost");
    static inline const QString cloudStorageBucketKey = QStringLiteral("DaduzedCloudStorageBucket");
    static inline const QString s3BucketKey = QStringLiteral("DaduzedS3Bucket");
    static inline const QString s3EndpointsKey = QStringLiteral("DaduzedS3Endpoints");

    // The build's file (compiled in as a resource) with the process environment laid over it.
    static const BundleInfo& main();
    // From the bytes of a JSON object and an environment.
    static BundleInfo fromJson(const QByteArray& json,
                               const QProcessEnvironment& environment = QProcessEnvironment());

    // The environment variable that replaces a key: DADUZED_SHORT_VERSION, DADUZED_BUNDLE_VERSION,
    // DADUZED_GIF_SERVICE_KEY, DADUZED_API_SERVER, DADUZED_SHARE_HOSTS, DADUZED_GIF_SERVICE_HOST, DADUZED_APP_KEY and
    // "DADUZED_INFO_" + the key for any other key.
    static QString environmentVariable(const QString& key);

    std::optional<QString> text(const QString& key) const;

    // The deployment settings, checked: none when absent or not an acceptable server URL.
    std::optional<QUrl> apiServer() const;
    QStringList shareHosts() const { return hosts(shareHostsKey); }
    // The bare host names (no scheme, port or path) of a comma-separated value, lower-cased; others are dropped.
    QStringList hosts(const QString& key) const;
    std::optional<QUrl> gifServiceHost() const;

    // What is missing or unusable among the settings a program needs to reach its servers (the API server, the
    // GIF service's host and key), one sentence each naming the environment variable; empty when all are set.
    QStringList deploymentProblems() const;

    // The environment variables that replace the bundle's values, one per line with what each holds and where
    // the build's own value comes from, for a program's --help.
    static QString settingsHelp();

    // A server URL from the forms described above: https with a host, or http to a loopback address, with no
    // user information, query or fragment. None otherwise.
    static std::optional<QUrl> serverURL(const QString& text);

private:
    QJsonObject m_values;
    QProcessEnvironment m_environment;
};

} // namespace Platform
