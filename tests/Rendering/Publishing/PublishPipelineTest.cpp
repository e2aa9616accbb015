// A meme from a template picture on a server to a post: the real media repository, draft store, renderer, video
// shrinker and sound inspector, with the feed's posting repository faked.
#include "DataLayer/Creation/DraftRepositoryImpl.h"
#include "DataLayer/Creation/MediaRepositoryImpl.h"
#include "Domain/Memes/EditorUseCasesImpl.h"
#include "Domain/Memes/SoundUseCases.h"
#include "Rendering/MemeLayout.h"
#include "Rendering/MemeRenderer.h"
#include "Rendering/Media/MediaFixtures.h"
#include "Rendering/Video/PostVideoShrinker.h"
#include "Rendering/Video/SoundInspector.h"
#include "Support/Ids.h"
#include "Support/Kit/LoopbackServer.h"
#include "Support/Kit/RunSync.h"
#include "Support/Kit/TemporaryFolder.h"
#include "tests/Domain/Memes/PublishingFakes.h"
#include "tests/Domain/Memes/Samples.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <gtest/gtest.h>

using namespace Domain;
using namespace PublishingTesting;
using TestKit::runSync;

namespace {

// Preparing, rendering, encoding and posting real media is slow, so these runSync calls get a
// longer limit than the default.
constexpr std::chrono::seconds pipelineLimit{120};

class PublishPipelineTest : public ::testing::Test {
protected:
    TestKit::TemporaryFolder folder;
    TestKit::LoopbackServer server;
    std::shared_ptr<Platform::NetworkHttp> http = std::make_shared<Platform::NetworkHttp>();
    // Drafts and their documents are kept in subfolders of the temporary folder, which is removed
    // with the fixture.
    std::shared_ptr<DataLayer::DraftRepositoryImpl> drafts = std::make_shared<DataLayer::DraftRepositoryImpl>(
        folder.filePath(QStringLiteral("Drafts")), folder.filePath(QStringLiteral("Documents")));
    std::shared_ptr<DataLayer::MediaRepositoryImpl> media =
        std::make_shared<DataLayer::MediaRepositoryImpl>(folder.filePath(QStringLiteral("Cache")), http);
    std::shared_ptr<FakePoster> poster = std::make_shared<FakePoster>();
    // The editor uses the real media and draft repositories; its three other services are given as
    // nullptr.
    EditorUseCasesImpl editor{media, drafts, nullptr, nullptr, nullptr};
    QString output = folder.filePath(QStringLiteral("Output"));
    // Publishing uses a real MemeRenderer sharing the test's NetworkHttp, the real draft store and
    // the fake poster. Rendered files go under the temporary Output folder.
    PublishUseCasesImpl publish{publishServices(std::make_shared<Rendering::MemeRenderer>(std::nullopt, std::nullopt, http),
                                                drafts, poster, QUrl::fromLocalFile(output))};

    // A library template whose picture (a JPEG of `size`) the server serves.
    Template servedTemplate(QSize size)
    {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(QColor(40, 90, 160));
        QBuffer jpeg;
        jpeg.open(QIODevice::WriteOnly);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void.
        EXPECT_TRUE(picture.save(&jpeg, "JPEG", 90));
        TestKit::ServedAnswer answer;
        answer.headers = {{"Content-Type", "image/jpeg"}};
        answer.body = jpeg.data();
        server.script("GET", "/templates/8.jpg", answer);
        // Template 8 has a top and a bottom text box, and its stated pixel size matches the JPEG
        // the server serves.
        Template t = DomainTesting::libraryTemplate(
            8,
            {TemplateTextBox{0.05, 0.02, 0.9, 0.2, 40, QStringLiteral("Top"), {}, {}},
             TemplateTextBox{0.05, 0.78, 0.9, 0.2, 40, QStringLiteral("Bottom"), {}, {}}},
            PixelSize{size.width(), size.height()});
        // The picture and its thumbnail both point at the served JPEG.
        t.imageURL = server.url("/templates/8.jpg");
        t.thumbnailURL = t.imageURL;
        return t;
    }
};

} // namespace

TEST_F(PublishPipelineTest, ATemplateMemeIsRenderedAndPostedAtTheDocumentsSize)
{
    const Template t = servedTemplate(QSize(480, 360));
    const MemeDocument document =
        runSync(editor.start(CreationStart::readyMeme(t, {QStringLiteral("when the tests"), QStringLiteral("pass")})));
    // prepareMedia downloads the template picture through the media repository and reports the
    // JPEG's 480 × 360 size.
    const PreparedMedia prepared = runSync(editor.prepareMedia(document), pipelineLimit);
    EXPECT_EQ(prepared.pixelSize, (PixelSize{480, 360}));

    const ExportOutcome exported = runSync(publish.export_(document, prepared), pipelineLimit);
    // Exporting renders the meme but leaves the draft in the store.
    EXPECT_EQ(runSync(drafts->documents()), QList<MemeDocument>{document}); // export keeps the draft

    // The post text is " so #true ", with tag 3 ("true") and tag 4 ("dev") chosen; the last
    // argument is false.
    const PostOutcome outcome = runSync(publish.post(exported.rendered, document, QStringLiteral(" so #true "),
                                                     {MemeTag{3, QStringLiteral("true")}, MemeTag{4, QStringLiteral("dev")}},
                                                     false),
                                        pipelineLimit);
    EXPECT_EQ(outcome.posted.id, QStringLiteral("77"));
    ASSERT_EQ(poster->posts.size(), 1);
    const auto& [posted, details] = poster->posts[0];
    // The meme text joins the two captions with one space.
    EXPECT_EQ(details.memeText, QStringLiteral("when the tests pass"));
    // Only tag 4 reaches the post details, though both tags were passed; the name of tag 3 also
    // appears as a hashtag in the post text.
    EXPECT_EQ(details.tagIds, QList<qint64>{4});
    EXPECT_EQ(details.templateId, 8);

    // The posted file is a picture that decodes, at the document's size: its picture's output size (free
    // captions add no band), as the rendering reported it.
    EXPECT_EQ(document.style, MemeStyle::freeform);
    // The expected size comes from MemeLayout::outputSize for the prepared media's kind and the
    // picture's 480 × 360.
    const QSize size = Rendering::MemeLayout::outputSize(prepared.kind, QSize(480, 360));
    EXPECT_EQ(posted.format, RenderedMeme::Format::jpeg);
    QImageReader reader(posted.fileURL.toLocalFile());
    const QImage decoded = reader.read();
    ASSERT_FALSE(decoded.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(decoded.size(), size);
    EXPECT_EQ(posted.pixelSize, (PixelSize{size.width(), size.height()}));
    // Posting removes the draft, unlike exporting.
    EXPECT_TRUE(runSync(drafts->documents()).isEmpty()); // discarded once posted
}

TEST_F(PublishPipelineTest, AChatPictureOfATemplateDecodesAndLeavesNoFolder)
{
    const Template t = servedTemplate(QSize(300, 300));
    const MemeDocument document = runSync(editor.start(CreationStart::readyMeme(t, {QStringLiteral("hi")})));
    const PreparedMedia prepared = runSync(editor.prepareMedia(document), pipelineLimit);
    // chatPicture returns the encoded picture as bytes, not as a file URL.
    const QByteArray bytes = runSync(publish.chatPicture(document, prepared), pipelineLimit);
    const QImage picture = QImage::fromData(bytes);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), Rendering::MemeLayout::outputSize(prepared.kind, QSize(300, 300)));
    // Nothing is left in the Output folder after the chat picture is made.
    EXPECT_TRUE(QDir(output).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(PublishPipelineTest, AVideoOverTheBudgetIsPostedAsTheShrinkersCopy)
{
    // A real one-second video padded past the budget with a "free" box, which readers skip.
    const QString video = folder.filePath(QStringLiteral("Output/clip/meme.mp4"));
    QDir().mkpath(QFileInfo(video).path());
    MediaFixtures::writeVideo(video, {});
    QFile file(video);
    ASSERT_TRUE(file.open(QIODevice::Append));
    // Padding makes the file exactly one byte larger than the posted-video budget.
    const qint64 padding = PublishUseCasesImpl::postedVideoBudget + 1 - file.size();
    const quint32 boxSize = quint32(padding);
    // An MP4 box starts with its total size as four big-endian bytes, header included, then its
    // four-letter type; so padding - 8 zero bytes follow the header.
    const char header[8] = {char(boxSize >> 24), char(boxSize >> 16), char(boxSize >> 8), char(boxSize), 'f', 'r', 'e', 'e'};
    file.write(header, 8);
    file.write(QByteArray(padding - 8, '\0'));
    file.close();
    ASSERT_EQ(QFileInfo(video).size(), PublishUseCasesImpl::postedVideoBudget + 1);

    auto services = publishServices(std::make_shared<Rendering::MemeRenderer>(std::nullopt, std::nullopt, http), drafts,
                                    poster, QUrl::fromLocalFile(output));
    // The same services as the fixture's, but with the real PostVideoShrinker in place of the
    // default one.
    services.videoShrinker = std::make_shared<Rendering::PostVideoShrinker>();
    PublishUseCasesImpl shrinking(services);
    // The rendered video at 320 × 240 with a preview picture beside it; the fourth field is left
    // empty.
    const RenderedMeme meme{QUrl::fromLocalFile(video), RenderedMeme::Format::mp4,
                            QUrl::fromLocalFile(folder.filePath(QStringLiteral("Output/clip/preview.jpg"))),
                            std::nullopt, PixelSize{320, 240}};
    const MemeDocument document = runSync(editor.start(CreationStart::readyMeme(servedTemplate(QSize(320, 240)), {})));
    // Posted with no text and no tags; the too-large file must be shrunk before the fake poster
    // receives it.
    runSync(shrinking.post(meme, document, QString(), {}, false), pipelineLimit);

    ASSERT_EQ(poster->posts.size(), 1);
    const QString posted = poster->posts[0].first.fileURL.toLocalFile();
    EXPECT_EQ(QFileInfo(posted).path(), QFileInfo(video).path()); // beside the original, which stays
    EXPECT_NE(posted, video);
    EXPECT_TRUE(QFile::exists(video));
    // The shrunk copy fits the budget and still holds exactly one video track.
    EXPECT_LE(QFileInfo(posted).size(), PublishUseCasesImpl::postedVideoBudget);
    EXPECT_EQ(MediaFixtures::probe(posted).videoTracks().size(), 1);
}

TEST_F(PublishPipelineTest, AnImportedSoundIsMeasuredByTheRealInspector)
{
    const QString source = folder.filePath(QStringLiteral("picked/Drum Roll.M4A"));
    QDir().mkpath(QFileInfo(source).path());
    // A 1.5-second sound saved under a mixed-case name with an upper-case extension.
    MediaFixtures::writeSound(source, {440, 0.5, 1.5});
    const QString silence = folder.filePath(QStringLiteral("picked/notes.txt"));
    PublishingTesting::writeBytes(silence, "not a sound at all");

    // Sound import uses the real draft store and the real AVSoundInspector; the last argument is
    // std::nullopt.
    SoundUseCasesImpl sounds(drafts, std::make_shared<Rendering::AVSoundInspector>(), std::nullopt);
    const MemeDocument document = runSync(editor.start(CreationStart::readyMeme(servedTemplate(QSize(100, 100)), {})));
    const MemeSoundtrack track = runSync(sounds.importSound(QUrl::fromLocalFile(source), document), pipelineLimit);
    // The measured length must fall within 0.1 s of the 1.5 s written.
    EXPECT_NEAR(track.duration, 1.5, 0.1);
    // The title is the picked file's name without its extension.
    EXPECT_EQ(track.source.asFile()->title, QStringLiteral("Drum Roll"));
    // The stored copy's extension is lower case, ".m4a", though the picked file ended in ".M4A".
    EXPECT_TRUE(track.source.asFile()->fileName.endsWith(QStringLiteral(".m4a")));
    // The imported sound is copied into the draft's assets, where fileURL finds it.
    EXPECT_TRUE(QFile::exists(sounds.fileURL(track, document)->toLocalFile()));

    // A text file is refused with SoundImportError.
    EXPECT_THROW(runSync(sounds.importSound(QUrl::fromLocalFile(silence), document)), SoundImportError);
    // The draft's assets hold only the one good sound, so the refused file leaves no copy behind.
    EXPECT_EQ(QDir(drafts->assetsDirectory(document.id).toLocalFile()).entryList(QDir::Files).size(), 1);
}
