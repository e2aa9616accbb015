/*
 * Checks LinkPreviewRepositoryImpl, which turns a link into a Domain::LinkPreview by looking in
 * memory, then in an optional disk folder, then asking a fetcher. Links to the video site go to a
 * second fetcher first. ScriptedFetcher plays both fetchers: it records each URL asked for, and
 * either answers at once from a table keyed by the URL text or waits on a gate the test opens
 * later, noting whether its cancel token fired. One TestClock is passed for both clock parameters,
 * so tests can move time to the fetch limit or past the disk age limit without waiting.
 */
#include "DataLayer/LinkPreviews/LinkPreviewRepositoryImpl.h"

#include "DataLayer/Creation/MediaFixtures.h"
#include "Support/Kit/Gate.h"
#include "Support/Kit/RunSync.h"
#include "Support/Kit/TemporaryFolder.h"
#include "Support/Kit/TestClock.h"

#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

using namespace DataLayer;
using Domain::LinkPreview;
using TestKit::runSync;
using namespace std::chrono_literals;

namespace {

using Answer = std::optional<FetchedLinkMetadata>;

// A fetcher that counts its calls and answers each from its script: at once, or through a gate the test opens.
class ScriptedFetcher final : public LinkMetadataFetching {
public:
    // The call is recorded before choosing how to answer, so calls counts every fetch the
    // repository starts, including ones that later time out.
    Support::Task<Answer> fetch(QUrl url, Support::CancelToken token = {}) override
    {
        calls.append(url);
        // With a gate set, every fetch waits on it, so the test decides when an answer arrives.
        if (gate)
            return gateWait(gate, token, &cancelled);
        // URLs missing from answers give nullopt, the same result as a failed fetch.
        return answerNow(answers.value(url.toString(), std::nullopt));
    }

    QList<QUrl> calls;
    QHash<QString, Answer> answers;
    std::shared_ptr<TestKit::Gate<Answer>> gate;
    bool cancelled = false;

private:
    static Support::Task<Answer> answerNow(Answer answer) { co_return answer; }
    static Support::Task<Answer> gateWait(std::shared_ptr<TestKit::Gate<Answer>> gate, Support::CancelToken token, bool* cancelled)
    {
        // The registration is held for the whole wait, so cancelling the token while the gate is
        // closed sets *cancelled.
        auto registration = token.onCancel([cancelled] { *cancelled = true; });
        co_return co_await gate->wait();
    }
};

// Metadata with only a title; every other field keeps its default.
FetchedLinkMetadata titled(const QString& title)
{
    FetchedLinkMetadata metadata;
    metadata.title = title;
    return metadata;
}

class LinkPreviewRepositoryTest : public ::testing::Test {
protected:
    // Passing nullopt as directory gives a repository with no disk cache. 12s is the fetch time
    // limit that the timeout test steps the clock up to.
    std::unique_ptr<LinkPreviewRepositoryImpl> repository(std::optional<QString> directory)
    {
        return std::make_unique<LinkPreviewRepositoryImpl>(std::move(directory), web, youTube, clock, clock, 12s);
    }

    TestKit::TemporaryFolder folder;
    std::shared_ptr<TestKit::TestClock> clock = std::make_shared<TestKit::TestClock>();
    std::shared_ptr<ScriptedFetcher> web = std::make_shared<ScriptedFetcher>();
    std::shared_ptr<ScriptedFetcher> youTube = std::make_shared<ScriptedFetcher>();
};

} // namespace

TEST_F(LinkPreviewRepositoryTest, ConcurrentRequestsShareOneFetch)
{
    auto previews = repository(folder.path());
    web->gate = std::make_shared<TestKit::Gate<Answer>>();
    const QUrl link("https://news.example.com/story");
    // Both requests start before any answer arrives, so the second joins the first's fetch: one
    // call reaches the fetcher, and memory is still empty.
    auto first = previews->preview(link);
    auto second = previews->preview(link);
    EXPECT_EQ(web->calls.size(), 1);
    EXPECT_EQ(previews->cachedPreview(link), std::nullopt);
    // The expected preview shows the title trimmed, with runs of whitespace including newlines
    // collapsed to single spaces, and the site name taken from the link's host.
    web->gate->open(titled("  Big\n\n  news  "));
    const LinkPreview expected{link, QString("Big news"), "news.example.com", std::nullopt, false};
    EXPECT_EQ(runSync(std::move(first)), expected);
    EXPECT_EQ(runSync(std::move(second)), expected);
    EXPECT_EQ(previews->cachedPreview(link), expected);
    // A later request is answered from memory without a new fetch.
    EXPECT_EQ(runSync(previews->preview(link)), expected);
    EXPECT_EQ(web->calls.size(), 1);
}

TEST_F(LinkPreviewRepositoryTest, ALinkThatGaveNothingIsNotFetchedAgain)
{
    auto previews = repository(std::nullopt);
    const QUrl empty("https://blank.example.com/");
    web->answers.insert(empty.toString(), titled(" \n\t "));
    // A whitespace-only title and no picture yield no preview. Both this link and one with no
    // answer are then remembered as empty by this repository, so asking again makes no call: four
    // requests, two fetches.
    EXPECT_EQ(runSync(previews->preview(empty)), std::nullopt) << "a blank title and no picture is no card";
    const QUrl down("https://down.example.com/");
    EXPECT_EQ(runSync(previews->preview(down)), std::nullopt);
    EXPECT_EQ(runSync(previews->preview(empty)), std::nullopt);
    EXPECT_EQ(runSync(previews->preview(down)), std::nullopt);
    EXPECT_EQ(web->calls.size(), 2);
    EXPECT_EQ(runSync(repository(std::nullopt)->preview(down)), std::nullopt);
    EXPECT_EQ(web->calls.size(), 3) << "a new repository tries again";
}

TEST_F(LinkPreviewRepositoryTest, TheDiskCacheIsReadBeforeFetchingAndFilledAfter)
{
    const QUrl link("https://news.example.com/story");
    web->answers.insert(link.toString(), titled("Stored"));
    // The first repository fetches the link and writes its entry to the folder.
    EXPECT_EQ(runSync(repository(folder.path())->preview(link))->title, QString("Stored"));
    EXPECT_EQ(web->calls.size(), 1);

    auto later = repository(folder.path());
    // cachedPreview looks only in memory, and a new repository has not read the disk yet.
    EXPECT_EQ(later->cachedPreview(link), std::nullopt) << "memory only";
    EXPECT_EQ(runSync(later->preview(link))->title, QString("Stored"));
    EXPECT_EQ(web->calls.size(), 1) << "served from disk";
    // A disk hit also fills memory.
    EXPECT_EQ(later->cachedPreview(link)->title, QString("Stored"));

    // After 1209600 s (fourteen days) the stored entry is exactly at the age limit, which counts
    // as stale, so a new repository fetches again.
    clock->advance(std::chrono::seconds(1209600));
    EXPECT_EQ(runSync(repository(folder.path())->preview(link))->title, QString("Stored"));
    EXPECT_EQ(web->calls.size(), 2) << "an entry 14 days old is fetched again";

    const QUrl slash("https://news.example.com/story/");
    web->answers.insert(slash.toString(), titled("Other"));
    // The extra trailing slash gives a different key, so neither memory nor disk match and a third
    // fetch is made.
    EXPECT_EQ(runSync(later->preview(slash))->title, QString("Other"));
    EXPECT_EQ(web->calls.size(), 3) << "a slash more is another link";
}

TEST_F(LinkPreviewRepositoryTest, PicturesComeFromTheNetworkOrAreStoredOnDisk)
{
    const QUrl link("https://shop.example.com/item");
    FetchedLinkMetadata withBytes;
    withBytes.imageData = MediaFixtures::jpeg(1440, 720);
    web->answers.insert(link.toString(), withBytes);

    // An answer with only bytes still makes a card: the picture is shrunk from 1440×720 to 720×360
    // and stored as a local file in the folder, and the title stays absent.
    const auto stored = runSync(repository(folder.path())->preview(link));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->title, std::nullopt);
    ASSERT_TRUE(stored->imageURL && stored->imageURL->isLocalFile());
    EXPECT_EQ(QImage(stored->imageURL->toLocalFile()).size(), QSize(720, 360));

    TestKit::TemporaryFolder none;
    web->answers.insert(link.toString(), [] {
        FetchedLinkMetadata metadata = titled("Item");
        metadata.imageData = MediaFixtures::jpeg(1440, 720);
        return metadata;
    }());
    // Without a folder there is nowhere to keep the bytes, so the picture is dropped while the
    // title still makes a preview.
    const auto withoutDisk = runSync(repository(std::nullopt)->preview(link));
    EXPECT_EQ(withoutDisk->imageURL, std::nullopt) << "without a folder the bytes are dropped";
    FetchedLinkMetadata onlyBytes;
    onlyBytes.imageData = MediaFixtures::jpeg(1440, 720);
    const QUrl bare("https://shop.example.com/bare");
    web->answers.insert(bare.toString(), onlyBytes);
    // With no title and no picture that can be kept, nothing is left for a card.
    EXPECT_EQ(runSync(repository(std::nullopt)->preview(bare)), std::nullopt);
}

TEST_F(LinkPreviewRepositoryTest, VideoLinksAskTheVideoSiteFirst)
{
    auto previews = repository(std::nullopt);
    const QUrl video("https://youtu.be/dQw4w9WgXcQ");
    FetchedLinkMetadata site = titled("Song");
    site.siteName = "YouTube";
    site.remoteImageURL = QUrl("https://i.example/vi/dQw4w9WgXcQ/hqdefault.jpg");
    site.isVideo = true;
    youTube->answers.insert(video.toString(), site);
    // The video site's answer is used as given, and the page fetcher is never asked.
    EXPECT_EQ(runSync(previews->preview(video)),
              (LinkPreview{video, QString("Song"), "YouTube", QUrl("https://i.example/vi/dQw4w9WgXcQ/hqdefault.jpg"), true}));
    EXPECT_TRUE(web->calls.isEmpty());

    const QUrl other("https://www.youtube.com/watch?v=aaaaaaaaaaa");
    web->answers.insert(other.toString(), titled("From the page"));
    // The video site had no answer for this link, so the page fetcher supplies the title. The site
    // name still comes out as the video site's name, although the page answer set none, and the
    // video mark stays false.
    EXPECT_EQ(runSync(previews->preview(other)),
              (LinkPreview{other, QString("From the page"), "YouTube", std::nullopt, false}))
        << "when the video site gives nothing, the page is read";
    // One video-site call for each of the two video links; the plain link below adds none.
    EXPECT_EQ(youTube->calls.size(), 2);
    runSync(previews->preview(QUrl("https://example.com/page")));
    EXPECT_EQ(youTube->calls.size(), 2) << "other links never ask the video site";
}

TEST_F(LinkPreviewRepositoryTest, AFetchPastTheLimitGivesNothingAndIsNotRepeated)
{
    auto previews = repository(folder.path());
    web->gate = std::make_shared<TestKit::Gate<Answer>>();
    const QUrl link("https://slow.example.com/");
    auto pending = previews->preview(link);
    // At 11 s the fetch is still pending. The twelfth second reaches the limit: the result becomes
    // nullopt and the fetcher's token is cancelled.
    clock->advance(11s);
    EXPECT_FALSE(pending.isReady());
    clock->advance(1s);
    EXPECT_EQ(runSync(std::move(pending)), std::nullopt);
    EXPECT_TRUE(web->cancelled) << "the fetcher is cancelled at the limit";
    // The gate opens after the limit, so its answer goes unused: memory stays empty, and the link
    // is remembered as empty, so the next request makes no call.
    web->gate->open(titled("Too late"));
    EXPECT_EQ(previews->cachedPreview(link), std::nullopt) << "the late answer is dropped";
    EXPECT_EQ(runSync(previews->preview(link)), std::nullopt);
    EXPECT_EQ(web->calls.size(), 1);
    // A timed-out link leaves no file in the folder.
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(LinkPreviewRepositoryTest, MemoryIsEmptiedWhenItIsFull)
{
    auto previews = repository(std::nullopt);
    QList<QUrl> links;
    // Links 0 through 400 are added one by one. Link 399 is gone afterwards while 400 is held, so
    // a full memory is emptied whole rather than evicting one entry at a time, and right after
    // emptying it holds only the newest link.
    for (int i = 0; i <= 400; ++i) {
        links.append(QUrl(QStringLiteral("https://example.com/%1").arg(i)));
        web->answers.insert(links.last().toString(), titled(QString::number(i)));
        runSync(previews->preview(links.last()));
    }
    EXPECT_FALSE(previews->cachedPreview(links[399]).has_value()) << "it holds only the newest";
    EXPECT_EQ(previews->cachedPreview(links[400])->title, QString("400"));
    EXPECT_EQ(previews->cachedPreview(links[0]), std::nullopt);
}
