/*
 * Checks that knownSites turns bundle keys plus one environment value into a Domain::KnownSites.
 * The expected host list shows hosts lowercased, comma lists split and trimmed, and an entry with
 * spaces dropped. The bucket name comes from the environment and is checked through isOwnBucket.
 * An empty bundle must give an empty KnownSites.
 */
#include "DataLayer/Feed/DeploymentSites.h"

#include <gtest/gtest.h>

namespace DataLayer {

TEST(DeploymentSites, KnownSitesComeFromTheBundleKeys)
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("DADUZED_INFO_DaduzedS3Bucket"), QStringLiteral("pics-bucket"));
    const Domain::KnownSites sites = knownSites(Platform::BundleInfo::fromJson(R"({
        "DaduzedAPIServer": "https://API.app.test",
        "DaduzedShareHosts": "share.app.test,old.app.test",
        "DaduzedWebHostingHosts": "project.hosting.test, project.hosting2.test",
        "DaduzedGIFSiteHost": "gifs.test",
        "DaduzedKnownSites": "videos.test,not a host,pics.test",
        "DaduzedCloudStorageHost": "storage.cloud.test",
        "DaduzedCloudStorageBucket": "../bucket",
        "DaduzedS3Endpoints": "s3.store.test"
    })", environment));

    // The order follows the keys: API server, share hosts, web hosting hosts, GIF host, then known
    // sites. "API" is lowercased, "not a host" is dropped, and neither the storage host nor the S3
    // endpoint is listed.
    EXPECT_EQ(sites.hosts(), (QStringList{"api.app.test", "share.app.test", "old.app.test", "project.hosting.test",
                                          "project.hosting2.test", "gifs.test", "videos.test", "pics.test"}));
    EXPECT_EQ(sites.apiServerHost(), QStringLiteral("api.app.test"));
    EXPECT_EQ(sites.gifSiteHost(), QStringLiteral("gifs.test"));
    EXPECT_TRUE(sites.isOwnBucket(QUrl(QStringLiteral("https://pics-bucket.s3.store.test/a.jpg"))));
    // A bucket name that is no plain name is left out, so that storage host trusts nothing.
    EXPECT_FALSE(sites.isOwnBucket(QUrl(QStringLiteral("https://storage.cloud.test/../bucket/a.jpg"))));

    // A build without these keys knows no site.
    EXPECT_EQ(knownSites(Platform::BundleInfo::fromJson("{}")), Domain::KnownSites({}, {}));
}

} // namespace DataLayer
