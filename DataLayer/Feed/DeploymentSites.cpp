/*
 * Builds this deployment's known sites from the bundle: each role's hosts are looked up by key,
 * single roles keep only the first host, and bucket names must pass a lower-case pattern.
 */
#include "DataLayer/Feed/DeploymentSites.h"

#include <QRegularExpression>

namespace DataLayer {

namespace {

// A bucket name of either storage service: lower-case letters, digits, dots, dashes and underscores.
QString bucketName(const std::optional<QString>& value)
{
    static const QRegularExpression plain(QStringLiteral("^[a-z0-9._-]+$"));
    const QString name = value.value_or(QString()).trimmed();
    // Example: " memes-1 " is trimmed and kept as "memes-1", while "Memes" or "a/b" gives an empty
    // name.
    return plain.match(name).hasMatch() ? name : QString();
}

} // namespace

Domain::KnownSites knownSites(const Platform::BundleInfo& bundle)
{
    using Platform::BundleInfo;
    Domain::KnownSites::Hosts hosts;
    if (const std::optional<QUrl> api = bundle.apiServer())
        hosts.apiServer = api->host();
    const QStringList share = bundle.shareHosts();
    // QStringList::value gives an empty string past the end, so a bundle with one share host
    // leaves the older share host empty.
    hosts.shareHost = share.value(0);
    hosts.olderShareHost = share.value(1);
    hosts.webHosting = bundle.hosts(BundleInfo::webHostingHostsKey);
    hosts.gifSite = bundle.hosts(BundleInfo::gifSiteHostKey).value(0);
    hosts.publicSites = bundle.hosts(BundleInfo::knownSitesKey);

    Domain::KnownSites::OwnStorage storage;
    storage.cloudStorageHost = bundle.hosts(BundleInfo::cloudStorageHostKey).value(0);
    storage.cloudStorageBucket = bucketName(bundle.text(BundleInfo::cloudStorageBucketKey));
    storage.s3Bucket = bucketName(bundle.text(BundleInfo::s3BucketKey));
    storage.s3Endpoints = bundle.hosts(BundleInfo::s3EndpointsKey);
    return Domain::KnownSites(std::move(hosts), std::move(storage));
}

} // namespace DataLayer
