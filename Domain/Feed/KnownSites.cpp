/*
 * Decides whether a URL belongs to a known site or to the app's own storage. The constructor
 * lower-cases every input and builds an ordered host list along with the storage matchers.
 * contains checks own storage first and then tests the host against each list entry as the entry
 * itself or one of its subdomains.
 */
#include "Domain/Feed/KnownSites.h"

#include "Support/Text/Trimming.h"

#include <algorithm>

namespace Domain {

namespace {

QString lowerHost(const QString& host)
{
    return Support::Text::lowercased(host);
}

QStringList lowerHosts(const QStringList& hosts)
{
    QStringList lowered;
    for (const QString& host : hosts)
        lowered.append(lowerHost(host));
    return lowered;
}

QString urlHost(const QUrl& url)
{
    // Uses the encoded host form, so entries must be given in that same form to match.
    return lowerHost(url.host(QUrl::FullyEncoded));
}

} // namespace

KnownSites::KnownSites(Hosts hosts, OwnStorage storage)
    : m_apiServer(lowerHost(hosts.apiServer))
    , m_gifSite(lowerHost(hosts.gifSite))
    , m_cloudStorageHost(lowerHost(storage.cloudStorageHost))
    , m_s3Endpoints(lowerHosts(storage.s3Endpoints))
{
    m_hosts.append(m_apiServer);
    m_hosts.append(lowerHost(hosts.shareHost));
    m_hosts.append(lowerHost(hosts.olderShareHost));
    m_hosts.append(lowerHosts(hosts.webHosting));
    m_hosts.append(m_gifSite);
    m_hosts.append(lowerHosts(hosts.publicSites));
    // A role the deployment leaves empty takes no place in the list.
    m_hosts.removeAll(QString());
    m_s3Endpoints.removeAll(QString());
    if (!storage.cloudStorageBucket.isEmpty())
        m_cloudStoragePrefix = u'/' + storage.cloudStorageBucket;
    if (!storage.s3Bucket.isEmpty()) {
        // With bucket "b" the prefix is "/b/": "/b/x.png" matches, while "/bx" and a bare "/b" do
        // not.
        m_s3PathPrefix = u'/' + storage.s3Bucket + u'/';
        for (const QString& endpoint : m_s3Endpoints) {
            if (!endpoint.isEmpty())
                m_s3VirtualHosts.append(lowerHost(storage.s3Bucket) + u'.' + endpoint);
        }
    }
}

bool KnownSites::isWithin(const QString& host, const QString& domain)
{
    if (domain.isEmpty())
        return false;
    // The required dot keeps look-alikes out. With domain "site.com", "cdn.site.com" matches but
    // "badsite.com" does not.
    return host == domain || host.endsWith(u'.' + domain);
}

bool KnownSites::isOwnBucket(const QUrl& url) const
{
    const QString host = urlHost(url);
    if (host.isEmpty())
        return false;
    // The path is compared in encoded form, so an escaped slash does not count as a path
    // separator.
    const QString path = url.path(QUrl::FullyEncoded);
    if (host == m_cloudStorageHost && !m_cloudStoragePrefix.isEmpty()) {
        // The bucket itself or something inside it; "/bucketevil" is another bucket.
        return path == m_cloudStoragePrefix || path.startsWith(m_cloudStoragePrefix + u'/');
    }
    // On a bare S3 endpoint only paths inside the own bucket count; any other bucket there is not
    // own storage.
    if (m_s3Endpoints.contains(host))
        return !m_s3PathPrefix.isEmpty() && path.startsWith(m_s3PathPrefix);
    // Virtual-hosted names must match exactly; subdomains of them do not count.
    return m_s3VirtualHosts.contains(host);
}

bool KnownSites::contains(const QUrl& url) const
{
    const QString host = urlHost(url);
    if (host.isEmpty())
        return false;
    // Own storage is accepted even when its host is on no list.
    if (isOwnBucket(url))
        return true;
    return std::any_of(m_hosts.cbegin(), m_hosts.cend(),
                       [&host](const QString& entry) { return isWithin(host, entry); });
}

} // namespace Domain
