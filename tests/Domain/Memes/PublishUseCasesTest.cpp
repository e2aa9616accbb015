/*
 * Drives PublishUseCasesImpl against recording fakes. It checks where exports and re-renders are
 * written, when drafts are saved, kept or discarded, and how over-budget videos are shrunk or
 * refused before posting. It also checks what details a post carries, and how chat pictures,
 * saving to photos, tags and the watermark choice behave. The fixture builds fresh fakes for each
 * test, and useCases assembles them, letting a test swap in another video shrinker or watermark
 * preference. Each asynchronous call is awaited through runSync, so a thrown failure surfaces as
 * an exception in the test itself.
 */
#include "Domain/Memes/PostingRefusal.h"
#include "Domain/Memes/PublishUseCasesImpl.h"
#include "Support/Kit/RunSync.h"
#include "Support/Kit/TemporaryFolder.h"
#include "tests/Domain/Memes/PublishingFakes.h"
#include "tests/Domain/Memes/Samples.h"

#include <gtest/gtest.h>

using namespace Domain;
using namespace PublishingTesting;
using TestKit::runSync;

namespace {

// A freeform document on the given background with two text layers; their texts later appear
// joined as the post's text.
MemeDocument documentOn(MemeBackground background)
{
    MemeDocument d{QUuid::createUuid(), std::move(background), MemeStyle::freeform, {}, Support::Date{10}, {}, {}};
    d.addText(QStringLiteral("top text"));
    d.addText(QStringLiteral("bottom text"));
    return d;
}

class PublishUseCasesTest : public ::testing::Test {
protected:
    // Declared first because the drafts root and the output path below are built from its paths
    // during member initialisation.
    TestKit::TemporaryFolder folder;
    std::shared_ptr<FakeRenderer> renderer = std::make_shared<FakeRenderer>();
    // Asset folders are created as real folders under "Drafts" inside the temporary folder.
    std::shared_ptr<FakeDrafts> drafts = std::make_shared<FakeDrafts>(folder.filePath(QStringLiteral("Drafts")));
    std::shared_ptr<FakePoster> poster = std::make_shared<FakePoster>();
    std::shared_ptr<FakeTags> tags = std::make_shared<FakeTags>();
    std::shared_ptr<FakePhotos> photos = std::make_shared<FakePhotos>();
    std::shared_ptr<FakeReviews> reviews = std::make_shared<FakeReviews>();
    std::shared_ptr<FakeTemplateUses> templateUses = std::make_shared<FakeTemplateUses>();
    std::shared_ptr<MemoryWatermark> watermark = std::make_shared<MemoryWatermark>();
    std::shared_ptr<FakeShrinker> shrinker = std::make_shared<FakeShrinker>();
    // Tests list this folder's entries to see what a use case left behind.
    QString output = folder.filePath(QStringLiteral("Output"));

    // A null argument falls back to the fixture's own fake, so tests can inspect the shrinker and
    // watermark unless they replace them.
    PublishUseCasesImpl useCases(std::shared_ptr<VideoShrinking> videoShrinker = nullptr,
                                 std::shared_ptr<WatermarkPreference> preference = nullptr)
    {
        return PublishUseCasesImpl({
            .renderer = renderer,
            .drafts = drafts,
            .poster = poster,
            .tags = tags,
            .photos = photos,
            .reviews = reviews,
            .templateUses = templateUses,
            .watermarkPreference = preference ? preference : watermark,
            .videoShrinker = videoShrinker ? videoShrinker : shrinker,
            .outputDirectory = QUrl::fromLocalFile(output),
        });
    }

    // Library template 12 gives the template id 12 that is expected in posts and template uses.
    MemeDocument document = documentOn(MemeBackground::fromTemplate(DomainTesting::libraryTemplate(12)));
    // Still media of 400x300 handed to every render.
    PreparedMedia media{PreparedMedia::Kind::still, QUrl::fromLocalFile(QStringLiteral("/t.jpg")), {400, 300}};

    // A rendered MP4 of exactly `bytes` bytes (sparse: nothing is really written).
    RenderedMeme videoOf(qint64 bytes)
    {
        // The path is fixed, so each call overwrites the previous video; the preview and GIF URLs
        // point at files that are never created.
        const QString path = folder.filePath(QStringLiteral("Output/video/meme.mp4"));
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // resize sets the file length directly, giving the exact byte count that the budget check
        // reads.
        EXPECT_TRUE(file.resize(bytes));
        return RenderedMeme{QUrl::fromLocalFile(path), RenderedMeme::Format::mp4,
                            QUrl::fromLocalFile(folder.filePath(QStringLiteral("Output/video/preview.jpg"))),
                            QUrl::fromLocalFile(folder.filePath(QStringLiteral("Output/video/meme.gif"))),
                            PixelSize{640, 480}};
    }
    // The JPEG is its own preview and has no GIF; its file is never written, which none of the
    // fakes need.
    RenderedMeme picture() const
    {
        const QUrl file = QUrl::fromLocalFile(folder.filePath(QStringLiteral("meme.jpg")));
        return RenderedMeme{file, RenderedMeme::Format::jpeg, file, std::nullopt, PixelSize{400, 300}};
    }
    // Top-level entries of the output folder, without "." and "..".
    QStringList outputEntries() const { return QDir(output).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }
};

} // namespace

TEST_F(PublishUseCasesTest, ExportRendersIntoTheDocumentsFolderAndKeepsTheDraft)
{
    auto publish = useCases();
    const QString id = Support::Ids::text(document.id);
    // The first export renders into output/<id>/meme.jpg, with the watermark from the preference
    // and the draft's assets folder, and then saves the draft.
    const ExportOutcome first = runSync(publish.export_(document, media));
    EXPECT_EQ(first.rendered.fileURL, QUrl::fromLocalFile(output + u'/' + id + QStringLiteral("/meme.jpg")));
    ASSERT_EQ(renderer->calls.size(), 1);
    EXPECT_TRUE(renderer->calls[0].watermark);
    EXPECT_EQ(renderer->calls[0].assets, drafts->assetsDirectory(document.id));
    EXPECT_EQ(drafts->stored, QList<MemeDocument>{document});

    // A second export writes into the same folder; a draft that cannot be saved does not spoil the answer.
    watermark->keeps = false;
    drafts->saveFails = true;
    // Although the save throws, export_ still returns, the render sees the changed preference, and
    // output holds only the one document folder.
    const ExportOutcome second = runSync(publish.export_(document, media));
    EXPECT_EQ(second.rendered.fileURL, first.rendered.fileURL);
    EXPECT_FALSE(renderer->calls[1].watermark);
    EXPECT_EQ(outputEntries(), QStringList{id});
}

TEST_F(PublishUseCasesTest, AFailedExportSavesNoDraft)
{
    renderer->fails = true;
    auto publish = useCases();
    // The rendering error reaches the caller and drafts saw no call at all, yet the document's
    // output folder already existed before rendering.
    EXPECT_THROW(runSync(publish.export_(document, media)), FakeFailure);
    EXPECT_TRUE(drafts->calls.isEmpty());
    EXPECT_EQ(outputEntries(), QStringList{Support::Ids::text(document.id)});
}

TEST_F(PublishUseCasesTest, EveryRenderingAgainGetsAFolderOfItsOwn)
{
    auto publish = useCases();
    // Each re-render lands in output/<id>/<fresh id>/, so two renders of one document never share
    // a file.
    const RenderedMeme a = runSync(publish.renderedAgain(document, media));
    const RenderedMeme b = runSync(publish.renderedAgain(document, media));
    const QString documentFolder = output + u'/' + Support::Ids::text(document.id);
    EXPECT_NE(a.fileURL, b.fileURL);
    for (const RenderedMeme& r : {a, b}) {
        const QDir sub = QFileInfo(r.fileURL.toLocalFile()).dir();
        EXPECT_EQ(QFileInfo(sub.path()).path(), documentFolder);
        EXPECT_TRUE(Support::Ids::parse(sub.dirName()).has_value());
    }
    EXPECT_TRUE(drafts->calls.isEmpty()); // no draft saved
}

TEST_F(PublishUseCasesTest, VideosOverTheBudgetAreShrunkBeforeTheyArePosted)
{
    // A video of exactly the budget is posted untouched; only a larger one is shrunk.
    const RenderedMeme exact = videoOf(PublishUseCasesImpl::postedVideoBudget);
    auto publish = useCases();
    runSync(publish.post(exact, document, QString(), {}, false));
    EXPECT_TRUE(shrinker->calls.isEmpty());
    EXPECT_EQ(poster->posts.last().first, exact);

    // One byte more than the budget of 13'500'000 that the shrinker is then given.
    const RenderedMeme over = videoOf(13'500'001);
    const QUrl smaller = QUrl::fromLocalFile(folder.filePath(QStringLiteral("Output/video/smaller.mp4")));
    shrinker->answer = smaller;
    runSync(publish.post(over, document, QString(), {}, false));
    ASSERT_EQ(shrinker->calls.size(), 1);
    EXPECT_EQ(shrinker->calls[0].video, over.fileURL);
    EXPECT_EQ(shrinker->calls[0].budget, 13'500'000);
    // The shrinker is asked to write into the video's own folder.
    EXPECT_EQ(shrinker->calls[0].folder, QUrl::fromLocalFile(folder.filePath(QStringLiteral("Output/video"))));
    RenderedMeme expected = over;
    expected.fileURL = smaller; // preview, GIF, format and size stay
    EXPECT_EQ(poster->posts.last().first, expected);
    EXPECT_TRUE(QFile::exists(over.fileURL.toLocalFile())); // the original is not deleted

    // A size that cannot be read counts as within the budget; pictures are never measured.
    RenderedMeme unreadable = over;
    unreadable.fileURL = QUrl::fromLocalFile(folder.filePath(QStringLiteral("missing.mp4")));
    runSync(publish.post(unreadable, document, QString(), {}, false));
    RenderedMeme bigPicture = over;
    bigPicture.format = RenderedMeme::Format::gif;
    runSync(publish.post(bigPicture, document, QString(), {}, false));
    EXPECT_EQ(shrinker->calls.size(), 1);
    // Only the over-budget post reached the shrinker, and all four posts went through.
    EXPECT_EQ(poster->posts.size(), 4);
}

TEST_F(PublishUseCasesTest, AVideoThatCannotBeShrunkIsNotPosted)
{
    const RenderedMeme over = videoOf(13'500'001);
    drafts->stored = {document};
    // This shrinker leads to a PostingRefusal whose reason is worded for the user; ADD_FAILURE
    // marks the case where post returned instead.
    auto refusing = useCases(std::make_shared<NoVideoShrinking>());
    try {
        runSync(refusing.post(over, document, QString(), {}, false));
        ADD_FAILURE() << "posted";
    } catch (const PostingRefusal& refusal) {
        EXPECT_EQ(refusal.reason(), QStringLiteral("This video is too big to post. Try a shorter one."));
    }
    // A shrinker that throws passes its FakeFailure on rather than a refusal.
    shrinker->fails = true;
    auto failing = useCases();
    EXPECT_THROW(runSync(failing.post(over, document, QString(), {}, false)), FakeFailure);
    // Neither failure posted anything, discarded the draft or counted a creation for review
    // prompts.
    EXPECT_TRUE(poster->posts.isEmpty());
    EXPECT_EQ(drafts->stored, QList<MemeDocument>{document});
    EXPECT_EQ(reviews->creations, 0);
}

TEST_F(PublishUseCasesTest, APostCarriesTheTrimmedCaptionAndOnlyTheTagsItLacks)
{
    drafts->stored = {document};
    reviews->answer = true;
    auto publish = useCases();
    // The caption's hashtags are fun and caf. So 1 "fun" and 2 "#caf" are dropped, 3 "café" and 4
    // "#Cats" are sent, and 5 "cats" repeats 4, leaving {3, 4}.
    const QList<MemeTag> picked{{1, QStringLiteral("fun")}, {2, QStringLiteral("#caf")}, {3, QStringLiteral("café")},
                                {4, QStringLiteral("#Cats")}, {5, QStringLiteral("cats")}};
    const PostOutcome outcome =
        runSync(publish.post(picture(), document, QStringLiteral(" \n\u2003hi #fun #café\n "), picked, true));
    EXPECT_EQ(outcome.posted.id, QStringLiteral("77"));
    EXPECT_TRUE(outcome.askForReview);

    ASSERT_EQ(poster->posts.size(), 1);
    const PostDetails& details = poster->posts[0].second;
    // "#café" is the hashtag "caf": its picked tag is dropped, while "café" itself still has to be sent.
    const PostDetails expected{QStringLiteral("top text bottom text"), QStringLiteral("hi #fun #café"), {3, 4}, true,
                               12, QMap<QString, int>{{QStringLiteral("text"), 2}},
                               Support::Ids::text(document.id)};
    EXPECT_EQ(details, expected);
    // A successful post removes the draft through discardPosted, and counts one creation, whose
    // true answer becomes askForReview.
    EXPECT_TRUE(drafts->stored.isEmpty());
    EXPECT_TRUE(drafts->calls.contains("discardPosted " + Support::Ids::text(document.id)));
    EXPECT_EQ(reviews->creations, 1);
}

TEST_F(PublishUseCasesTest, AFailedPostKeepsTheDraft)
{
    drafts->stored = {document};
    poster->fails = true;
    auto publish = useCases();
    EXPECT_THROW(runSync(publish.post(picture(), document, QStringLiteral("hi"), {}, false)), FakeFailure);
    // The poster's failure leaves the stored draft and the review count untouched.
    EXPECT_EQ(drafts->stored, QList<MemeDocument>{document});
    EXPECT_EQ(reviews->creations, 0);
}

TEST_F(PublishUseCasesTest, OnlyLibraryTemplatesHaveATemplateId)
{
    auto publish = useCases();
    const struct {
        MemeBackground background;
        std::optional<qint64> id;
    } cases[] = {
        {MemeBackground::fromTemplate(DomainTesting::libraryTemplate(12)), 12},
        {MemeBackground::fromTemplate(DomainTesting::gifTemplate(QStringLiteral("abc"))), std::nullopt},
        {MemeBackground::photo(QStringLiteral("background.jpg")), std::nullopt},
        {MemeBackground::video(QStringLiteral("background.mov")), std::nullopt},
    };
    for (const auto& c : cases) {
        const MemeDocument d = documentOn(c.background);
        // Cleared on each round so the size reflects only this background; both templateId and the
        // reported share come only from a library template.
        templateUses->uses.clear();
        runSync(publish.post(picture(), d, QString(), {}, false));
        runSync(publish.recordUse(TemplateUseKind::share, d));
        EXPECT_EQ(poster->posts.last().second.templateId, c.id);
        EXPECT_EQ(templateUses->uses.size(), c.id ? 1 : 0);
        if (c.id) {
            EXPECT_EQ(templateUses->uses[0], std::make_pair(*c.id, TemplateUseKind::share));
        }
    }
}

TEST_F(PublishUseCasesTest, AChatPictureLeavesNothingBehind)
{
    drafts->stored = {document};
    renderer->withGif = true;
    auto publish = useCases();
    // With a GIF copy rendered, its bytes are the chat picture. The render goes to
    // output/Chat-<id> without the watermark, and afterwards that folder and the draft are both
    // gone.
    const QByteArray bytes = runSync(publish.chatPicture(document, media));
    EXPECT_EQ(bytes, "gif of " + Support::Ids::text(document.id).toUtf8()); // the GIF copy is the chat picture
    ASSERT_EQ(renderer->calls.size(), 1);
    EXPECT_FALSE(renderer->calls[0].watermark); // although the user keeps it
    EXPECT_EQ(renderer->calls[0].output.toLocalFile(), output + QStringLiteral("/Chat-") + Support::Ids::text(document.id));
    EXPECT_TRUE(outputEntries().isEmpty());
    EXPECT_TRUE(drafts->stored.isEmpty());

    // A failed rendering cleans up the same way before its error is passed on.
    const MemeDocument other = documentOn(MemeBackground::photo(QStringLiteral("background.jpg")));
    drafts->stored = {other};
    renderer->fails = true;
    // The render throws while the output folder and draft still get cleaned up.
    EXPECT_THROW(runSync(publish.chatPicture(other, media)), FakeFailure);
    EXPECT_TRUE(outputEntries().isEmpty());
    EXPECT_TRUE(drafts->stored.isEmpty());

    // So does a document whose assets folder cannot be had.
    const MemeDocument third = documentOn(MemeBackground::photo(QStringLiteral("background.jpg")));
    drafts->assetsFail = true;
    // The assets folder throws before rendering; discardPosted still runs for the document.
    EXPECT_THROW(runSync(publish.chatPicture(third, media)), FakeFailure);
    EXPECT_TRUE(outputEntries().isEmpty());
    EXPECT_TRUE(drafts->calls.contains("discardPosted " + Support::Ids::text(third.id)));
}

TEST_F(PublishUseCasesTest, SavingToPhotosPicksTheFileAndItsKind)
{
    auto publish = useCases();
    // An MP4 with a GIF copy; withoutGif below drops that copy.
    const RenderedMeme withGif = videoOf(10);
    RenderedMeme withoutGif = withGif;
    withoutGif.gifURL.reset();
    const struct {
        RenderedMeme meme;
        bool asGIF;
        QUrl file;
        bool isVideo;
    } cases[] = {
        {withGif, true, *withGif.gifURL, false},
        {withGif, false, withGif.fileURL, true},
        {withoutGif, true, withGif.fileURL, true},
        {picture(), true, picture().fileURL, false},
    };
    for (const auto& c : cases) {
        runSync(publish.saveToPhotos(c.meme, c.asGIF));
        EXPECT_EQ(photos->saved.last(), std::make_pair(c.file, c.isVideo));
    }
    photos->fails = true;
    // A photo-library failure reaches the caller.
    EXPECT_THROW(runSync(publish.saveToPhotos(picture(), false)), FakeFailure);
}

TEST_F(PublishUseCasesTest, TagsAndTheWatermarkChoice)
{
    auto publish = useCases();
    // The fake's list passes through; a failing tag repository yields an empty list instead of
    // throwing.
    EXPECT_EQ(runSync(publish.popularTags()), (QList<MemeTag>{{1, QStringLiteral("#fun")}}));
    tags->fails = true;
    EXPECT_TRUE(runSync(publish.popularTags()).isEmpty());

    // keepsWatermark reads the preference; removeWatermark answers true and clears it;
    // setKeepsWatermark writes it back.
    EXPECT_TRUE(publish.keepsWatermark());
    EXPECT_TRUE(runSync(publish.addsWatermark()));
    EXPECT_TRUE(runSync(publish.removeWatermark()));
    EXPECT_FALSE(publish.keepsWatermark());
    publish.setKeepsWatermark(true);
    EXPECT_TRUE(watermark->keeps);

    // With NoWatermarkPreference, setting the choice leaves keepsWatermark false and no watermark
    // is added.
    auto none = useCases(nullptr, std::make_shared<NoWatermarkPreference>());
    none.setKeepsWatermark(true);
    EXPECT_FALSE(none.keepsWatermark());
    EXPECT_FALSE(runSync(none.addsWatermark()));
}
