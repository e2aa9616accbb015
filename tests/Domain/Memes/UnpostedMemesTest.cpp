/*
 * Tests UnpostedMemesUseCasesImpl over the fake drafts store, poster and media loader. It covers
 * listing and deleting current and legacy drafts, reopening a draft's media from its assets
 * folder, and posting a legacy draft. Each check reads the fakes' recorded calls, so the text and
 * order of those calls are part of the contract being tested.
 */
#include "Domain/Memes/UnpostedMemesUseCases.h"
#include "Support/Kit/RunSync.h"
#include "Support/Kit/TemporaryFolder.h"
#include "tests/Domain/Memes/PublishingFakes.h"

#include <gtest/gtest.h>

using namespace Domain;
using namespace PublishingTesting;
using TestKit::runSync;

namespace {

// A freeform photo draft with one text box holding caption; a fresh uuid per call keeps every
// draft distinct.
MemeDocument draft(const QString& caption)
{
    MemeDocument d{QUuid::createUuid(), MemeBackground::photo(QStringLiteral("background.jpg")), MemeStyle::freeform,
                   {}, Support::Date{}, std::nullopt, std::nullopt};
    d.addText(caption);
    return d;
}

class UnpostedMemesTest : public ::testing::Test {
protected:
    TestKit::TemporaryFolder folder;
    std::shared_ptr<FakeDrafts> drafts = std::make_shared<FakeDrafts>(folder.filePath(QStringLiteral("Drafts")));
    std::shared_ptr<FakePoster> poster = std::make_shared<FakePoster>();
    std::shared_ptr<FakeMedia> media = std::make_shared<FakeMedia>();
    UnpostedMemesUseCasesImpl unposted{drafts, poster, media};

    const QUrl clip = QUrl::fromLocalFile(QStringLiteral("/legacy/clip.mp4"));
    const QUrl still = QUrl::fromLocalFile(QStringLiteral("/legacy/photo.gif"));
};

} // namespace

TEST_F(UnpostedMemesTest, DraftsWithoutContentAreStoredButNotListed)
{
    const MemeDocument a = draft(QStringLiteral("a")), blank = draft(QStringLiteral("  ")), b = draft(QStringLiteral("b"));
    drafts->stored = {a, blank, b};
    // The whitespace-only draft is left out of the listing, yet the store still holds all three
    // documents.
    EXPECT_EQ(runSync(unposted.drafts()), (QList<MemeDocument>{a, b}));
    EXPECT_EQ(runSync(drafts->documents()).size(), 3);

    const LegacyDraft legacy{QStringLiteral("old"), still, std::nullopt, false, {}, {}, {}, false};
    drafts->legacy = {legacy};
    EXPECT_EQ(runSync(unposted.legacyDrafts()), QList<LegacyDraft>{legacy});

    runSync(unposted.delete_(a));
    runSync(unposted.delete_(legacy));
    // Each kind of draft has its own delete call: by document id, or deleteLegacy by the legacy
    // id.
    EXPECT_EQ(drafts->calls, (QStringList{"delete " + Support::Ids::text(a.id), "deleteLegacy old"}));
}

TEST_F(UnpostedMemesTest, ADraftIsReopenedFromItsAssetsFolder)
{
    const MemeDocument d = draft(QStringLiteral("a"));
    const QUrl assets = drafts->assetsDirectory(d.id);
    // The assets folder is whatever the store reports for the draft id, and media() loads the
    // background together with that folder.
    EXPECT_EQ(unposted.assetsDirectory(d), assets);
    EXPECT_EQ(runSync(unposted.media(d))->pixelSize, (PixelSize{10, 20}));
    EXPECT_EQ(media->calls.last(), std::make_pair(d.background, assets));

    media->fails = true; // e.g. the background file is missing
    // A failed load gives an empty result rather than an exception.
    EXPECT_FALSE(runSync(unposted.media(d)));
    drafts->assetsFail = true;
    EXPECT_FALSE(unposted.assetsDirectory(d));
    // Without an assets folder, media() gives nothing and never calls the loader, so the count
    // stays at the two earlier loads.
    EXPECT_FALSE(runSync(unposted.media(d)));
    EXPECT_EQ(media->calls.size(), 2);
}

TEST_F(UnpostedMemesTest, ALegacyDraftIsPostedAsItWasSaved)
{
    const LegacyDraft video{QStringLiteral("v1"), clip, QUrl::fromLocalFile(QStringLiteral("/legacy/clip.jpg")),
                            true, QStringLiteral("  look #Fun  "), QStringLiteral("TOP"), 42, true};
    const LegacyDraft gif{QStringLiteral("g2"), still, std::nullopt, false, std::nullopt, std::nullopt, std::nullopt,
                          false};
    drafts->legacy = {video, gif};

    EXPECT_EQ(runSync(unposted.post(video)).id, QStringLiteral("77"));
    runSync(unposted.post(gif));
    ASSERT_EQ(poster->posts.size(), 2);
    // A legacy video goes out as mp4 with its saved preview and a zero pixel size; its texts go
    // through untrimmed, keeping the caption's spaces.
    EXPECT_EQ(poster->posts[0].first, (RenderedMeme{clip, RenderedMeme::Format::mp4, *video.previewURL, std::nullopt,
                                                    PixelSize{0, 0}}));
    EXPECT_EQ(poster->posts[0].second, (PostDetails{QStringLiteral("TOP"), QStringLiteral("  look #Fun  "), {}, true,
                                                    42, std::nullopt, QStringLiteral("v1")}));
    // Without a preview the media stands in; a GIF goes as a picture; missing texts are empty, never absent.
    EXPECT_EQ(poster->posts[1].first, (RenderedMeme{still, RenderedMeme::Format::jpeg, still, std::nullopt, {0, 0}}));
    const PostDetails& details = poster->posts[1].second;
    EXPECT_FALSE(details.memeText.isNull());
    EXPECT_FALSE(details.caption.isNull());
    EXPECT_TRUE(details.memeText.isEmpty() && details.caption.isEmpty());
    // A successful post removes both legacy drafts from the store.
    EXPECT_TRUE(drafts->legacy.isEmpty());
}

TEST_F(UnpostedMemesTest, AFailedPostKeepsTheLegacyDraft)
{
    const LegacyDraft gif{QStringLiteral("g2"), still, std::nullopt, false, std::nullopt, std::nullopt, std::nullopt,
                          false};
    drafts->legacy = {gif};
    poster->fails = true;
    // When posting throws, the failure reaches the caller and the legacy draft stays listed.
    EXPECT_THROW(runSync(unposted.post(gif)), FakeFailure);
    EXPECT_EQ(runSync(unposted.legacyDrafts()), QList<LegacyDraft>{gif});
}
