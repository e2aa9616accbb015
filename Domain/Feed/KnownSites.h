#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace Domain {

// The app's own picture storage and a fixed, ordered list of well-known sites whose pictures are not blurred
// for trusted senders. Every host and bucket is a deployment value that the composition root hands in; a
// default-made list knows no site. Hosts are kept and compared in lower case; an empty value matches nothing.
class KnownSites {
public:
    // The list's entries by role, in the list's order.
    struct Hosts {
        QString apiServer;
        QString shareHost;
        QString olderShareHost;
        // The two default domains of the app's web-hosting project.
        QStringList webHosting;
        // The GIF service's web site.
        QString gifSite;
        // Well-known public sites by registrable domain.
        QStringList publicSites;
    };

    // The app's own buckets: one reached path-style through a Google Cloud Storage host, one on Amazon S3
    // reached path-style through each endpoint or virtual-hosted as bucket + "." + endpoint.
    struct OwnStorage {
        QString cloudStorageHost;
        QString cloudStorageBucket;
        QString s3Bucket;
        // The global endpoint and the bucket region's endpoint written with a dash and with a dot.
        QStringList s3Endpoints;
    };

    KnownSites() = default;
    KnownSites(Hosts hosts, OwnStorage storage);

    const QString& apiServerHost() const { return m_apiServer; }
    const QString& gifSiteHost() const { return m_gifSite; }
    // Every entry, in order.
    const QStringList& hosts() const { return m_hosts; }

    // A URL on a listed host or a subdomain of one, or in own storage.
    bool contains(const QUrl& url) const;
    bool isOwnBucket(const QUrl& url) const;

    // Whether `host` (lower case) is `domain` or a subdomain of it; an empty domain matches nothing.
    static bool isWithin(const QString& host, const QString& domain);

    bool operator==(const KnownSites&) const = default;

private:
    QString m_apiServer;
    QString m_gifSite;
    QStringList m_hosts;
    QString m_cloudStorageHost;
    QString m_cloudStoragePrefix;
    QString m_s3PathPrefix;
    QStringList m_s3Endpoints;
    QStringList m_s3VirtualHosts;
};

} // namespace Domain
