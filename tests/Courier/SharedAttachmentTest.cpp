#include "Courier/Fixtures/FakeItemProvider.h"
#include "Courier/Fixtures/Media.h"
#include "Courier/Share/SharedAttachment.h"
#include "Support/Kit/RunSync.h"
#include "Support/Kit/TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

using namespace Courier;
using CourierTesting::FakeItemProvider;
using Kind = Domain::SharedItem::Kind;

namespace {

using Providers = QList<std::shared_ptr<FakeItemProvider>>;

// Puts all the providers into one extension item, in the given order.
QList<std::shared_ptr<ExtensionItem>> itemsOf(const Providers& providers)
{
    QList<std::shared_ptr<ItemProvider>> attachments(providers.begin(), providers.end());
    return {std::make_shared<ExtensionItem>(attachments)};
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class SharedAttachmentTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeItemProvider> provider(const char* name, QStringList registered)
    {
        return std::make_shared<FakeItemProvider>(QString::fromLatin1(name), std::move(registered), log);
    }

    // Movie copies go into the fixture's temporary folder.
    std::optional<SharedAttachment> load(QList<std::shared_ptr<ExtensionItem>> items)
    {
        return TestKit::runSync(SharedAttachment::load(std::move(items), temporary.path()));
    }

    std::shared_ptr<QStringList> log = std::make_shared<QStringList>();
    TestKit::TemporaryFolder temporary;
};

} // namespace

TEST_F(SharedAttachmentTest, NothingToReadGivesNone)
{
    // No items, an item built with no attachments and an item with an empty provider list all give
    // nullopt.
    EXPECT_EQ(load({}), std::nullopt);
    EXPECT_EQ(load({std::make_shared<ExtensionItem>(), std::make_shared<ExtensionItem>(
                                                          QList<std::shared_ptr<ItemProvider>>{})}),
              std::nullopt);

    auto text = provider("text", {QStringLiteral("text/plain")});
    text->data[QStringLiteral("text/plain")] = "hello";
    EXPECT_EQ(load(itemsOf({text})), std::nullopt);
    // A provider registering only text/plain is never asked for anything, so the log stays empty.
    EXPECT_TRUE(log->isEmpty()) << log->join(u',').toStdString();
}

// Each provider is tried as a GIF, then a movie, then a picture; the first that yields anything wins.
TEST_F(SharedAttachmentTest, WalksTheProvidersInOrder)
{
    // A 3 by 2 green PNG.
    const QByteArray png = CourierTesting::pngBytes(3, 2, Qt::green);
    const QByteArray gif = CourierTesting::gifBytes();
    const QString png_ = QStringLiteral("image/png");
    const QString gif_ = QStringLiteral("image/gif");

    const struct {
        const char* name;
        std::function<Providers()> providers;
        std::optional<SharedAttachment> expected;
        // The exact requests expected in the log, in order; a single run of a case may make
        // several requests.
        QStringList calls;
    } cases[] = {
        {"a picture before a GIF",
         [&] {
             // p1 offers a PNG and is asked only for it; p2's GIF is never requested because a
             // picture already won.
             auto picture = provider("p1", {png_});
             picture->data[png_] = png;
             auto animation = provider("p2", {gif_});
             animation->data[gif_] = gif;
             return Providers{picture, animation};
         },
         SharedAttachment{Kind::photo, png, std::nullopt, QStringLiteral("png")},
         {QStringLiteral("p1 data image/png")}},
        {"a GIF that is also an image",
         [&] {
             // The GIF step comes first, so a provider offering both types gives the GIF and is
             // never asked for its PNG.
             auto both = provider("p1", {gif_, png_});
             both->data[gif_] = gif;
             both->data[png_] = png;
             return Providers{both};
         },
         SharedAttachment{Kind::gif, gif, std::nullopt, QStringLiteral("gif")},
         {QStringLiteral("p1 data image/gif")}},
        {"a declared GIF without bytes falls through to the movie and the picture",
         [&] {
             // The GIF request comes back empty and no movie file is lent, so the picture step
             // takes the PNG. p2 is never asked.
             auto hollow = provider("p1", {png_, gif_, QStringLiteral("video/mp4")});
             hollow->data[png_] = png;
             auto later = provider("p2", {gif_});
             later->data[gif_] = gif;
             return Providers{hollow, later};
         },
         SharedAttachment{Kind::photo, png, std::nullopt, QStringLiteral("png")},
         {QStringLiteral("p1 data image/gif"), QStringLiteral("p1 file video/*"), QStringLiteral("p1 data image/png")}},
        {"a provider that gives nothing hands over to the next",
         [&] {
             // p1 registers only a GIF type with no bytes. It is asked for the GIF twice, then for
             // a plain image, before p2 gives its PNG.
             auto empty = provider("p1", {gif_});
             auto next = provider("p2", {png_});
             next->data[png_] = png;
             return Providers{empty, next};
         },
         SharedAttachment{Kind::photo, png, std::nullopt, QStringLiteral("png")},
         {QStringLiteral("p1 data image/gif"), QStringLiteral("p1 data image/gif"), QStringLiteral("p1 image"),
          QStringLiteral("p2 data image/png")}},
        {"types nobody knows are passed over when choosing the picture's type",
         [&] {
             // The unknown type listed first is skipped when the picture's data type is chosen, so
             // only image/png is requested.
             auto odd = provider("p1", {QStringLiteral("application/x-no-such-type"), png_});
             odd->data[png_] = png;
             return Providers{odd};
         },
         SharedAttachment{Kind::photo, png, std::nullopt, QStringLiteral("png")},
         {QStringLiteral("p1 data image/png")}},
        {"a HEIC photo keeps its own bytes and extension",
         [&] {
             // The HEIF data is kept as it is and stored with the extension "heic".
             auto heic = provider("p1", {QStringLiteral("image/heif")});
             heic->data[QStringLiteral("image/heif")] = "heic bytes";
             return Providers{heic};
         },
         SharedAttachment{Kind::photo, QByteArray("heic bytes"), std::nullopt, QStringLiteral("heic")},
         {QStringLiteral("p1 data image/heif")}},
        {"a picture without an image type is asked for JPEG",
         [&] {
             // The provider registers no image type but declares that it conforms to PNG, so the
             // picture step asks it for image/jpeg and uses the "jpg" extension.
             auto plain = provider("p1", {QStringLiteral("text/plain")});
             plain->declared = QStringList{png_};
             plain->data[QStringLiteral("image/jpeg")] = "jpeg bytes";
             return Providers{plain};
         },
         SharedAttachment{Kind::photo, QByteArray("jpeg bytes"), std::nullopt, QStringLiteral("jpg")},
         {QStringLiteral("p1 data image/jpeg")}},
    };
    for (const auto& c : cases) {
        // Inline answers call back during the request; pooled ones call back from another thread.
        for (auto answering : {FakeItemProvider::Answering::inline_, FakeItemProvider::Answering::pooled}) {
            SCOPED_TRACE(c.name);
            log->clear();
            // The factory builds new providers for each run, so neither answering mode sees state
            // left by the other.
            Providers providers = c.providers();
            for (const auto& p : providers)
                p->answering = answering;
            EXPECT_EQ(load(itemsOf(providers)), c.expected);
            EXPECT_EQ(*log, c.calls) << log->join(u',').toStdString();
        }
    }
}

// The empty item in the middle is skipped. p1 declares a PNG but gives neither bytes nor an image,
// so after its two requests the search moves on to p2 in the third item.
TEST_F(SharedAttachmentTest, ProvidersAcrossItemsAreTriedInItemOrder)
{
    auto first = provider("p1", {QStringLiteral("image/png")});
    auto second = provider("p2", {QStringLiteral("image/gif")});
    second->data[QStringLiteral("image/gif")] = CourierTesting::gifBytes();
    const QList<std::shared_ptr<ExtensionItem>> items{
        std::make_shared<ExtensionItem>(QList<std::shared_ptr<ItemProvider>>{first}),
        std::make_shared<ExtensionItem>(),
        std::make_shared<ExtensionItem>(QList<std::shared_ptr<ItemProvider>>{second})};

    const auto found = load(items);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->kind, Kind::gif);
    EXPECT_EQ(*log, (QStringList{QStringLiteral("p1 data image/png"), QStringLiteral("p1 image"),
                                 QStringLiteral("p2 data image/gif")}));
}

// A provider with no registered types but a declared PNG has no JPEG data to give. The image it
// returns is then encoded as JPEG at quality 90 with the "jpg" extension.
TEST_F(SharedAttachmentTest, APictureReachedOnlyAsAnImageBecomesJpegAtQualityNinety)
{
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    auto picture = provider("p1", {});
    picture->declared = QStringList{QStringLiteral("image/png")};
    picture->image = image;

    const auto found = load(itemsOf({picture}));
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, (SharedAttachment{Kind::photo, CourierTesting::jpegBytes(image, 90), std::nullopt,
                                        QStringLiteral("jpg")}));
    EXPECT_EQ(*log, (QStringList{QStringLiteral("p1 data image/jpeg"), QStringLiteral("p1 image")}));

    // With no image left either, nothing can be read and load gives nullopt.
    picture->image.reset();
    EXPECT_EQ(load(itemsOf({picture})), std::nullopt);
}

// The copy takes its extension from the lent file's name, lowercased. A missing, unknown or
// non-ASCII suffix becomes "mov": "clip.MP4" gives "mp4", "clip.avi" gives "mov".
TEST_F(SharedAttachmentTest, AMovieIsCopiedOutOfItsLentFile)
{
    const struct {
        const char* lentName;
        const char* extension;
    } cases[] = {
        {"clip", "mov"},
        {"clip.mov", "mov"},
        {"clip.MP4", "mp4"},
        {"clip.m4v", "m4v"},
        {"clip.avi", "mov"},
        {"clip.m\xc3\xb6v", "mov"},
    };
    // The copy's name must be an uppercase UUID plus a lowercase alphanumeric suffix.
    const QRegularExpression uuidName(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.[a-z0-9]+$"));
    for (const auto& c : cases) {
        for (auto answering : {FakeItemProvider::Answering::inline_, FakeItemProvider::Answering::pooled}) {
            SCOPED_TRACE(c.lentName);
            auto movie = provider("p1", {QStringLiteral("video/quicktime")});
            movie->movieBytes = CourierTesting::movieBytes();
            movie->lentName = QString::fromUtf8(c.lentName);
            movie->answering = answering;

            const auto found = load(itemsOf({movie}));
            ASSERT_TRUE(found);
            EXPECT_EQ(found->kind, Kind::video);
            // A video keeps no bytes in memory; its content is only in the file at videoURL.
            EXPECT_EQ(found->data, std::nullopt);
            EXPECT_EQ(found->fileExtension, QString::fromLatin1(c.extension));
            ASSERT_TRUE(found->videoURL && found->videoURL->isLocalFile());
            const QFileInfo copy(found->videoURL->toLocalFile());
            // The copy is placed directly in the folder passed to load.
            EXPECT_EQ(copy.absolutePath(), QDir(temporary.path()).absolutePath());
            EXPECT_TRUE(uuidName.match(copy.fileName()).hasMatch()) << copy.fileName().toStdString();
            EXPECT_EQ(copy.suffix(), QString::fromLatin1(c.extension));
            // The copy outlives the loan (which a pooled answer ends a moment after resuming).
            ASSERT_EQ(movie->lentFiles().size(), 1);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(movie->lentFiles().first()); }));
            EXPECT_EQ(fileBytes(copy.filePath()), CourierTesting::movieBytes());
        }
    }
}

// The copy folder is set under a plain file, so copying the movie fails. load then falls through
// to the picture step, where the declared PNG leads to a JPEG request answered with "poster".
TEST_F(SharedAttachmentTest, AMovieThatCannotBeCopiedFallsThroughToThePicture)
{
    // The temporary folder cannot be made under a file.
    QFile blocker(temporary.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto movie = provider("p1", {QStringLiteral("video/mp4")});
    movie->declared = QStringList{QStringLiteral("video/mp4"), QStringLiteral("image/png")};
    movie->movieBytes = CourierTesting::movieBytes();
    movie->data[QStringLiteral("image/jpeg")] = "poster";

    const auto found = TestKit::runSync(
        SharedAttachment::load(itemsOf({movie}), temporary.filePath(QStringLiteral("blocker/tmp"))));
    EXPECT_EQ(found, (SharedAttachment{Kind::photo, QByteArray("poster"), std::nullopt, QStringLiteral("jpg")}));
}

// answersTwice makes the pooled fake call its completion handler a second time; load must still
// produce a single result.
TEST_F(SharedAttachmentTest, AHandlerCalledTwiceResumesOnce)
{
    auto twice = provider("p1", {QStringLiteral("image/gif")});
    twice->data[QStringLiteral("image/gif")] = CourierTesting::gifBytes();
    twice->answersTwice = true;
    twice->answering = FakeItemProvider::Answering::pooled;

    const auto found = load(itemsOf({twice}));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->kind, Kind::gif);
    // Processes the second, late call while the test's objects still exist, so it runs and is
    // absorbed inside this test.
    TestKit::drainEvents();
}
