/*
 * Checks that ShareModel reads the shared content, stores it in the shared folder and opens the
 * app with a link naming the stored item and the chosen destination. Each test builds the model
 * from one extension item holding fake providers. Its open callback records the URL and returns
 * appOpens, and its finish callback counts calls. Loading is either run to completion with runSync
 * or left pending by providers that answer on request. The store writes under
 * group/Library/Caches/Shared inside a temporary root, so storedNames lists exactly what a test
 * wrote.
 */
#include "Courier/Fixtures/FakeItemProvider.h"
#include "Courier/Fixtures/Media.h"
#include "Courier/Share/ShareModel.h"
#include "Support/Kit/RunSync.h"
#include "Support/Kit/TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace Courier;
using CourierTesting::FakeItemProvider;
using Domain::SharedDestination;
using State = ShareModel::State;

namespace {

// Reads a whole file; an absent or unreadable file gives an empty array, so a byte comparison then
// fails instead of crashing.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ShareModelTest : public ::testing::Test {
protected:
    // The folder the store writes into; tests that must break storing put a plain file where its
    // Caches parent would go.
    QString sharedFolder() const { return root.filePath(QStringLiteral("group/Library/Caches/Shared")); }
    QString temporary() const { return root.filePath(QStringLiteral("tmp")); }

    // Builds a new store on each call over the shared folder and a "taken" folder, both inside the
    // temporary root, so every test starts with nothing stored.
    DataLayer::SharedItemStore store() const
    {
        return DataLayer::SharedItemStore(sharedFolder(), root.filePath(QStringLiteral("taken")));
    }

    // Every fake is named "p" and appends its requests to the fixture's shared log.
    std::shared_ptr<FakeItemProvider> provider(QStringList registered)
    {
        return std::make_shared<FakeItemProvider>(QStringLiteral("p"), std::move(registered), log);
    }

    std::shared_ptr<FakeItemProvider> gif()
    {
        auto p = provider({QStringLiteral("image/gif")});
        p->data[QStringLiteral("image/gif")] = CourierTesting::gifBytes();
        return p;
    }

    // lentName is the file name the fake lends for the movie, and the stored extension comes from
    // it, lowercased: "clip.MP4" ends up as ".meme.mp4".
    std::shared_ptr<FakeItemProvider> movie(QString lentName = QStringLiteral("clip.mp4"))
    {
        auto p = provider({QStringLiteral("video/mp4")});
        p->movieBytes = CourierTesting::movieBytes();
        p->lentName = std::move(lentName);
        return p;
    }

    // Passing std::nullopt as the store stands for a device without the shared container; the
    // model is then expected to end unsupported.
    std::unique_ptr<ShareModel> model(QList<std::shared_ptr<FakeItemProvider>> providers,
                                      std::optional<DataLayer::SharedItemStore> withStore)
    {
        // Converts the fake pointers to the ItemProvider base type the extension item holds.
        QList<std::shared_ptr<ItemProvider>> attachments(providers.begin(), providers.end());
        return std::make_unique<ShareModel>(
            QList<std::shared_ptr<ExtensionItem>>{std::make_shared<ExtensionItem>(attachments)}, std::move(withStore),
            [this](const QUrl& url) {
                opened.append(url);
                return appOpens;
            },
            [this] { ++finished; }, temporary());
    }

    QStringList storedNames() const { return QDir(sharedFolder()).entryList(QDir::Files); }

    // root is declared first, so it is destroyed after the other fields.
    TestKit::TemporaryFolder root;
    std::shared_ptr<QStringList> log = std::make_shared<QStringList>();
    // Every URL the model asked to open, in order, including ones the callback refused.
    QList<QUrl> opened;
    // What the open callback reports; false keeps the model in openTheApp instead of finishing.
    bool appOpens = true;
    int finished = 0;
};

} // namespace

// The link must be share/<uppercase UUID>?to=<destination>, and the UUID and the destination
// together name the stored file; for a chat choice with id X, the GIF is stored as X.chat.gif.
TEST_F(ShareModelTest, StoresTheContentAndOpensTheAppOnALinkToIt)
{
    const QRegularExpression linkPattern(
        QStringLiteral("^daduzed://share/([0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12})\\?to=(\\w+)$"));
    const struct {
        SharedDestination to;
        const char* word;
    } cases[] = {{SharedDestination::chat, "chat"}, {SharedDestination::meme, "meme"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        // The fixture outlives the loop, so the recorded URLs and the finish count are reset for
        // each case.
        opened.clear();
        finished = 0;
        auto sheet = model({gif()}, store());
        TestKit::runSync(sheet->load());
        // Choosing only works from ready, so the rest of the case is meaningless otherwise.
        ASSERT_EQ(sheet->state(), State::ready);
        EXPECT_TRUE(sheet->canSendInChat());

        sheet->go(c.to);
        ASSERT_EQ(opened.size(), 1);
        const auto match = linkPattern.match(opened.first().toString());
        ASSERT_TRUE(match.hasMatch()) << opened.first().toString().toStdString();
        EXPECT_EQ(match.captured(2), QString::fromLatin1(c.word));
        // Rebuilds the stored file's path from the link's two captures, following the
        // <id>.<destination>.gif naming.
        const QString stored = sharedFolder() + u'/' + match.captured(1) + u'.' + QString::fromLatin1(c.word) + QStringLiteral(".gif");
        EXPECT_EQ(fileBytes(stored), CourierTesting::gifBytes());
        EXPECT_EQ(finished, 1);
        // A successful open ends the request through the finish callback but leaves the state at
        // ready.
        EXPECT_EQ(sheet->state(), State::ready);
    }
}

// A PNG share is stored as <id>.chat.png with its bytes unchanged, so the extension follows the
// picture's own type.
TEST_F(ShareModelTest, APictureIsStoredUnderItsOwnExtension)
{
    auto picture = provider({QStringLiteral("image/png")});
    picture->data[QStringLiteral("image/png")] = CourierTesting::pngBytes(2, 2, Qt::red);
    auto sheet = model({picture}, store());
    TestKit::runSync(sheet->load());

    sheet->go(SharedDestination::chat);
    const QStringList names = storedNames();
    ASSERT_EQ(names.size(), 1);
    EXPECT_TRUE(names.first().endsWith(QStringLiteral(".chat.png")));
    EXPECT_EQ(fileBytes(sharedFolder() + u'/' + names.first()), CourierTesting::pngBytes(2, 2, Qt::red));
}

// A video cannot be sent in a chat. It is first copied into the temporary folder, stored from that
// copy when a meme is chosen, and the copy is deleted once the sheet finishes.
TEST_F(ShareModelTest, AVideoIsCopiedGoesOnlyToAMemeAndItsCopyGoesWithTheSheet)
{
    auto sheet = model({movie(QStringLiteral("clip.MP4"))}, store());
    TestKit::runSync(sheet->load());
    ASSERT_EQ(sheet->state(), State::ready);
    EXPECT_FALSE(sheet->canSendInChat());
    // The model exposes the copy through the attachment's videoURL as a local file.
    const QString copy = sheet->attachment()->videoURL->toLocalFile();
    ASSERT_TRUE(QFileInfo::exists(copy));

    sheet->go(SharedDestination::meme);
    const QStringList names = storedNames();
    ASSERT_EQ(names.size(), 1);
    EXPECT_TRUE(names.first().endsWith(QStringLiteral(".meme.mp4"))) << names.first().toStdString();
    EXPECT_EQ(fileBytes(sharedFolder() + u'/' + names.first()), CourierTesting::movieBytes());
    EXPECT_EQ(finished, 1);
    // Storing and finishing removed the temporary copy; the stored item in the shared folder
    // stays.
    EXPECT_FALSE(QFileInfo::exists(copy));
}

TEST_F(ShareModelTest, TheMovieCopyGoesWhenTheSheetDoes)
{
    // Finished without a choice, or gone before the providers answered.
    {
        // finish() without a choice must still delete the copy and call the finish callback
        // exactly once.
        auto sheet = model({movie()}, store());
        TestKit::runSync(sheet->load());
        const QString copy = sheet->attachment()->videoURL->toLocalFile();
        sheet->finish();
        EXPECT_FALSE(QFileInfo::exists(copy));
        EXPECT_EQ(finished, 1);
    }
    {
        auto late = movie();
        // The provider holds its answer until answerPending. The model is destroyed while loading,
        // and then the late answer and its queued events must not leave a movie copy behind.
        late->answering = FakeItemProvider::Answering::onRequest;
        auto sheet = model({late}, store());
        sheet->startLoading();
        sheet.reset();
        late->answerPending();
        TestKit::drainEvents();
        EXPECT_TRUE(QDir(temporary()).entryList(QDir::Files).isEmpty());
    }
}

// Text alone gives no attachment, and a GIF without a store cannot be handed over; both end
// unsupported, and choosing afterwards opens nothing, finishes nothing and stores nothing.
TEST_F(ShareModelTest, EndsUnsupportedWithoutContentOrStore)
{
    const struct {
        const char* name;
        bool hasContent;
        bool hasStore;
    } cases[] = {
        {"no content", false, true},
        {"no shared container", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto text = provider({QStringLiteral("text/plain")});
        auto sheet = model({c.hasContent ? gif() : text}, c.hasStore ? std::optional(store()) : std::nullopt);
        // The spy is attached before loading, so exactly one stateChanged is expected: the single
        // move to unsupported.
        QSignalSpy states(sheet.get(), &ShareModel::stateChanged);
        TestKit::runSync(sheet->load());
        EXPECT_EQ(sheet->state(), State::unsupported);
        EXPECT_EQ(states.size(), 1);
        // hasAttachment reports whether content was read, whatever the store; the GIF case still
        // has one.
        EXPECT_EQ(sheet->hasAttachment(), c.hasContent);

        // Choosing from unsupported is ignored.
        sheet->go(SharedDestination::meme);
        EXPECT_TRUE(opened.isEmpty());
        EXPECT_EQ(finished, 0);
        EXPECT_TRUE(storedNames().isEmpty());
    }
}

TEST_F(ShareModelTest, ChoosingBeforeTheContentIsReadDoesNothing)
{
    auto slow = gif();
    slow->answering = FakeItemProvider::Answering::onRequest;
    auto sheet = model({slow}, store());
    sheet->startLoading();
    // The provider has not answered, so the model is still loading right after startLoading.
    EXPECT_EQ(sheet->state(), State::loading);

    // A choice made while loading is dropped, not queued: nothing is opened or stored, even after
    // the answer arrives.
    sheet->go(SharedDestination::chat);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(storedNames().isEmpty());

    // The held answer is released and the queued events are processed; the model then reaches
    // ready as usual.
    slow->answerPending();
    TestKit::drainEvents();
    EXPECT_EQ(sheet->state(), State::ready);
}

// When the app refuses the link, the item is already stored, the model moves to openTheApp and the
// finish callback is not called, so the sheet stays up.
TEST_F(ShareModelTest, AnAppThatCannotBeOpenedLeavesTheItemStoredAndTheSheetOpen)
{
    appOpens = false;
    auto sheet = model({gif()}, store());
    TestKit::runSync(sheet->load());

    sheet->go(SharedDestination::meme);
    EXPECT_EQ(sheet->state(), State::openTheApp);
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(storedNames().size(), 1);
}

// Storing fails for both kinds of content, and the model then ends unsupported without opening or
// finishing anything.
TEST_F(ShareModelTest, AStoreThatCannotWriteEndsUnsupported)
{
    // The shared folder cannot be made under a file.
    QDir().mkpath(root.filePath(QStringLiteral("group/Library")));
    // A plain file named Caches makes creating Caches/Shared fail.
    QFile blocker(root.filePath(QStringLiteral("group/Library/Caches")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    // A GIF and a movie are both tried, because a movie is stored from its copied file rather than
    // from bytes.
    for (auto shared : {gif(), movie()}) {
        auto sheet = model({shared}, store());
        TestKit::runSync(sheet->load());
        ASSERT_EQ(sheet->state(), State::ready);
        // The spy starts after loading, so it counts only the changes caused by go.
        QSignalSpy states(sheet.get(), &ShareModel::stateChanged);

        sheet->go(SharedDestination::meme);
        EXPECT_EQ(sheet->state(), State::unsupported);
        sheet->go(SharedDestination::meme);
        EXPECT_EQ(states.size(), 1); // the same state again publishes nothing
        EXPECT_TRUE(opened.isEmpty());
        EXPECT_EQ(finished, 0);
    }
}

// goTo takes the destination's raw string. The match is case-sensitive, so "Chat" and the empty
// string are ignored and only "chat" opens a link ending in ?to=chat.
TEST_F(ShareModelTest, TheViewChoosesByTheDestinationsRawValue)
{
    auto sheet = model({gif()}, store());
    TestKit::runSync(sheet->load());

    sheet->goTo(QStringLiteral("Chat"));
    sheet->goTo(QString());
    EXPECT_TRUE(opened.isEmpty());
    sheet->goTo(QStringLiteral("chat"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.first().toString().endsWith(QStringLiteral("?to=chat")));
}
