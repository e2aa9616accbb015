/*
 * Checks how KnownSites matches hosts and buckets, and the PictureTrust rules that decide whether
 * a picture waits and whether a link needs confirming. testSites builds one KnownSites from test
 * hosts and storage settings, and trustTestWeb builds an AppWeb from the share, web and older
 * share hosts. Each PictureTrust check runs with the switch on and off; with it off, nothing waits
 * and nothing asks.
 */
#include "Domain/Feed/PictureTrust.h"

#include <gtest/gtest.h>

namespace Domain {

namespace {

// A deployment of our own; no real host appears in tests.
KnownSites testSites()
{
    KnownSites::Hosts hosts;
    hosts.apiServer = QStringLiteral("api.app.test");
    hosts.shareHost = QStringLiteral("share.app.test");
    hosts.olderShareHost = QStringLiteral("old.app.test");
    hosts.webHosting = {QStringLiteral("project.hosting.test"), QStringLiteral("project.hosting2.test")};
    hosts.gifSite = QStringLiteral("gifs.test");
    // Stored in mixed case so that matching is shown to ignore case.
    hosts.publicSites = {QStringLiteral("videos.test"), QStringLiteral("Pics.Test")};
    KnownSites::OwnStorage storage;
    storage.cloudStorageHost = QStringLiteral("storage.cloud.test");
    storage.cloudStorageBucket = QStringLiteral("bucket");
    storage.s3Bucket = QStringLiteral("pics-bucket");
    storage.s3Endpoints = {QStringLiteral("s3.store.test"), QStringLiteral("s3-region-1.store.test"),
                           QStringLiteral("s3.region-1.store.test")};
    return KnownSites(hosts, storage);
}

AppWeb trustTestWeb()
{
    return AppWeb(QStringLiteral("share.app.test"), QStringLiteral("web.app.test"), QStringLiteral("old.app.test"));
}

// Decodes the text as UTF-8 before parsing it into a URL.
QUrl trustUrl(const char* text)
{
    return QUrl(QString::fromUtf8(text));
}

} // namespace

TEST(KnownSites, OwnStorage)
{
    const KnownSites sites = testSites();
    // A URL counts as the app's own storage only when the host is an exact storage host, compared
    // without case, and the first path segment is exactly the bucket name, compared with case. On
    // the S3 endpoints the path form also needs something after the bucket. The
    // bucket-as-subdomain form counts with any path.
    const std::pair<const char*, bool> cases[] = {
        {"https://storage.cloud.test/bucket/a.jpg", true},
        {"https://storage.cloud.test/bucket", true},
        {"https://STORAGE.Cloud.test/bucket/a.jpg", true},
        // Another bucket whose name merely starts with ours is not ours.
        {"https://storage.cloud.test/bucketevil/a.jpg", false},
        {"https://storage.cloud.test/bucketevil", false},
        {"https://storage.cloud.test/bucket%2Fevil/a.jpg", false},
        {"https://storage.cloud.test//bucket/a.jpg", false},
        {"https://storage.cloud.test/BUCKET/a.jpg", false},
        {"https://storage.cloud.test/other/bucket/a.jpg", false},
        {"https://sub.storage.cloud.test/bucket/a.jpg", false},
        {"https://s3.store.test/pics-bucket/a.jpg", true},
        {"https://s3-region-1.store.test/pics-bucket/a.jpg", true},
        {"https://s3.region-1.store.test/pics-bucket/a/b.jpg", true},
        {"https://s3.store.test/pics-bucket", false},
        {"https://s3.store.test/pics-bucketevil/a.jpg", false},
        {"https://pics-bucket.s3.store.test/anything", true},
        {"https://pics-bucket.s3-region-1.store.test/", true},
        {"https://evil.pics-bucket.s3.store.test/a.jpg", false},
        {"file:///bucket/a.jpg", false},
        {"https://evil.test/bucket/a.jpg", false},
    };
    for (const auto& [url, own] : cases)
        EXPECT_EQ(sites.isOwnBucket(trustUrl(url)), own) << url;

    // A list without values owns nothing, not even a URL without a host.
    EXPECT_FALSE(KnownSites().isOwnBucket(trustUrl("file:///bucket/a.jpg")));
    EXPECT_FALSE(KnownSites().contains(trustUrl("https://videos.test/")));
}

TEST(KnownSites, ListedHostsAndTheirSubdomains)
{
    const KnownSites sites = testSites();
    // The eight entries are the api, share, older share and gif hosts plus the two web-hosting and
    // two public sites. Storage hosts are not in the list, and the api server comes first.
    EXPECT_EQ(sites.hosts().size(), 8);
    EXPECT_EQ(sites.hosts().first(), QStringLiteral("api.app.test"));
    // Subdomains of a listed host match, but a longer name ending in the same text, or a listed
    // name with more labels after it, does not. Own buckets count and lookalike buckets do not,
    // and a non-web URL never matches.
    const std::pair<const char*, bool> cases[] = {
        {"https://videos.test/watch", true},
        {"https://m.videos.test/watch", true},
        {"https://cdn.PICS.test/a.png", true},
        {"https://project.hosting2.test/", true},
        {"https://myvideos.test/", false},
        {"https://videos.test.evil/", false},
        {"https://storage.cloud.test/bucket/a.jpg", true},
        {"https://storage.cloud.test/bucketevil/a.jpg", false},
        {"mailto:someone@videos.test", false},
    };
    for (const auto& [url, known] : cases)
        EXPECT_EQ(sites.contains(trustUrl(url)), known) << url;
}

TEST(PictureTrust, WhoseAndWhichPicturesWait)
{
    using namespace PictureTrust;
    const KnownSites sites = testSites();
    // The set holds an empty id so that a case below can show an empty id is still not trusted.
    const QSet<QString> trusted{QStringLiteral("7"), QString()};
    const std::optional<QString> friendId = QStringLiteral("7");
    const std::optional<QString> stranger = QStringLiteral("8");
    const std::optional<QString> emptyId = QString();
    const std::optional<QString> nobody;
    const Source listed = WebPicture{trustUrl("https://cdn.videos.test/a.jpg")};
    const Source unlisted = WebPicture{trustUrl("https://elsewhere.test/a.jpg")};
    const Source preview = LinkPreview{trustUrl("https://videos.test/watch")};

    struct Case {
        Source source;
        std::optional<QString> sender;
        bool waits;
    };
    // Chat photos, comment pictures and shared memes wait unless the sender is trusted. Web
    // pictures and link previews also need a listed host, so a trusted sender does not let an
    // unlisted one through.
    const Case cases[] = {
        {ChatPhoto{}, friendId, false},
        {ChatPhoto{}, stranger, true},
        {ChatPhoto{}, emptyId, true}, // an empty id is never trusted, even when the set holds it
        {ChatPhoto{}, nobody, true},
        {CommentPicture{}, friendId, false},
        {CommentPicture{}, stranger, true},
        {SharedMeme{}, friendId, false},
        {SharedMeme{}, stranger, true},
        {listed, friendId, false},
        {listed, stranger, true},
        {unlisted, friendId, true},
        {preview, friendId, false},
        {preview, stranger, true},
        {LinkPreview{trustUrl("https://elsewhere.test/")}, friendId, true},
    };
    for (qsizetype i = 0; i < qsizetype(std::size(cases)); ++i) {
        EXPECT_EQ(waits(cases[i].source, cases[i].sender, trusted, true, sites), cases[i].waits) << "case " << i;
        EXPECT_FALSE(waits(cases[i].source, cases[i].sender, trusted, false, sites)) << "switch off, case " << i;
    }
}

// Gifs from the gif site, and pictures from the api server or an own bucket, count as app
// pictures: a chat photo or a comment picture depending on the flag. Anything else, including a
// listed public site, stays a web picture.
TEST(PictureTrust, SourceOfAPicture)
{
    using namespace PictureTrust;
    const KnownSites sites = testSites();
    const QUrl gif = trustUrl("https://MEDIA.GIFS.test/a.gif");
    EXPECT_EQ(source(gif, false, sites), Source(ChatPhoto{}));
    EXPECT_EQ(source(gif, true, sites), Source(CommentPicture{}));
    EXPECT_EQ(source(trustUrl("https://api.app.test/uploads/a.jpg"), false, sites), Source(ChatPhoto{}));
    EXPECT_EQ(source(trustUrl("https://pics-bucket.s3.store.test/a.jpg"), true, sites), Source(CommentPicture{}));
    // Only the app's own places count, not the rest of the list.
    const QUrl listed = trustUrl("https://videos.test/a.jpg");
    EXPECT_EQ(source(listed, false, sites), Source(WebPicture{listed}));
    const QUrl lookalike = trustUrl("https://storage.cloud.test/bucketevil/a.jpg");
    EXPECT_EQ(source(lookalike, true, sites), Source(WebPicture{lookalike}));
    const QUrl noHost = trustUrl("a.jpg");
    EXPECT_EQ(source(noHost, true, KnownSites()), Source(WebPicture{noHost}));
}

TEST(PictureTrust, ConfirmBeforeOpeningALink)
{
    using PictureTrust::asksBeforeOpening;
    const AppWeb web = trustTestWeb();
    const QSet<QString> trusted{QStringLiteral("7")};
    const std::optional<QString> friendId = QStringLiteral("7");
    const std::optional<QString> stranger = QStringLiteral("8");
    // Only http and https links outside the app's share and web hosts ask, including www under the
    // web host, and then only when the sender is untrusted or unknown. Scheme-less text and other
    // schemes never ask.
    const std::tuple<const char*, std::optional<QString>, bool> cases[] = {
        {"mailto:someone@videos.test", stranger, false},
        {"daduzed://meme/1", stranger, false},
        {"videos.test/watch", stranger, false},
        {"https://share.app.test/view/1", stranger, false},
        {"https://www.web.app.test/", stranger, false},
        {"https://videos.test/watch", stranger, true},
        {"HTTP://videos.test/watch", stranger, true},
        {"https://elsewhere.test/", stranger, true},
        {"https://elsewhere.test/", friendId, false},
        {"https://elsewhere.test/", std::nullopt, true},
    };
    for (const auto& [url, sender, asks] : cases) {
        EXPECT_EQ(asksBeforeOpening(trustUrl(url), sender, trusted, true, web), asks) << url;
        EXPECT_FALSE(asksBeforeOpening(trustUrl(url), sender, trusted, false, web)) << url;
    }
}

} // namespace Domain
