/*
 * Tests the meme editor use cases with fakes for drafts, media preparation, stickers, text-style
 * memory and Giphy, each of which records its calls. The drafts fake creates a real folder per
 * document id under a temporary folder, so tests can read back the asset files the editor writes.
 * Two editors share the fakes: editor has style memory and Giphy, and bare has neither, to show
 * that those features answer emptily when absent. AssetFiles::path is also tested directly for
 * which asset names it turns into paths inside a folder.
 */
#include "Domain/Memes/AssetFiles.h"
#include "Domain/Memes/EditorUseCasesImpl.h"
#include "Support/Ids.h"
#include "Support/Kit/RunSync.h"
#include "Support/Kit/TemporaryFolder.h"
#include "tests/Domain/Memes/Samples.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace Domain;
using namespace DomainTesting;
using TestKit::runSync;

namespace {
// Returns empty bytes when the file cannot be opened, so a missing file fails the comparison
// instead of throwing.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE inside a void helper returns only from this helper, not from the calling test.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Thrown by FakeDrafts::save when failSaves is set.
struct FailingSave : Support::Error {
    FailingSave() : Support::Error("disk full") {}
};

// Draft store fake: assetsDirectory logs the id and creates the folder root/<id text> on disk.
// save logs the document before it may throw, so a failed save still appears in saved.
class FakeDrafts final : public DraftRepository {
public:
    explicit FakeDrafts(QString root) : root(std::move(root)) {}

    QUrl assetsDirectory(const QUuid& id) override
    {
        asked.append(id);
        const QString path = QDir(root).filePath(Support::Ids::text(id));
        QDir().mkpath(path);
        return QUrl::fromLocalFile(path);
    }
    Support::Task<void> save(MemeDocument document) override
    {
        saved.append(document);
        if (failSaves)
            throw FailingSave();
        co_return;
    }
    Support::Task<QList<MemeDocument>> documents() override { co_return QList<MemeDocument>(saved); }
    Support::Task<void> deleteDraft(QUuid) override { co_return; }
    Support::Task<void> discardPosted(QUuid) override { co_return; }
    Support::Task<QList<LegacyDraft>> legacyDrafts() override { co_return {}; }
    Support::Task<void> deleteLegacyDraft(QString) override { co_return; }

    QString root;
    QList<QUuid> asked;
    QList<MemeDocument> saved;
    bool failSaves = false;
};

// Logs each background and assets folder it is given, and answers a fixed 10x20 still image.
class FakeMedia final : public MediaRepository {
public:
    Support::Task<PreparedMedia> prepare(MemeBackground background, QUrl assets, Support::CancelToken) override
    {
        calls.append({background, assets});
        co_return PreparedMedia{PreparedMedia::Kind::still, QUrl::fromLocalFile("/media.jpg"), {10, 20}};
    }
    QList<std::pair<MemeBackground, QUrl>> calls;
};

// Knows the single bundled sticker 'cat'; any other bundled name has no link.
class FakeStickers final : public StickerRepository {
public:
    Support::Task<QList<StickerSource>> stickers() override { co_return {StickerSource::bundled("cat")}; }
    std::optional<QUrl> linkForBundled(const QString& name) override
    {
        if (name == u"cat")
            return QUrl::fromLocalFile("/stickers/cat.png");
        return std::nullopt;
    }
};

// Holds at most one remembered style and starts empty.
class FakeStyles final : public TextStyleMemory {
public:
    std::optional<TextStyle> lastStyle() override { return style; }
    void remember(const TextStyle& s) override { style = s; }
    std::optional<TextStyle> style;
};

// Logs each request as text, such as 'search cats 1', and answers a copy of page1, so tests can
// compare the result with page1 afterwards.
class FakeGiphy final : public GiphyStickerRepository {
public:
    Support::Task<GiphyStickerPage> trendingStickers(int page, Support::CancelToken) override
    {
        requests.append(QStringLiteral("trending %1").arg(page));
        co_return GiphyStickerPage(page1); // copied: co_return of an lvalue moves from it
    }
    Support::Task<GiphyStickerPage> searchStickers(QString query, int page, Support::CancelToken) override
    {
        requests.append(QStringLiteral("search %1 %2").arg(query).arg(page));
        co_return GiphyStickerPage(page1); // copied: co_return of an lvalue moves from it
    }
    QList<QString> requests;
    GiphyStickerPage page1{{GiphySticker{"g", QUrl("https://g.example.com/p"), QUrl("https://g.example.com/i")}}, true};
};

// Members are built in declaration order: folder comes first because drafts takes its path.
class EditorUseCasesTest : public ::testing::Test {
protected:
    TestKit::TemporaryFolder folder;
    std::shared_ptr<FakeDrafts> drafts = std::make_shared<FakeDrafts>(folder.path());
    std::shared_ptr<FakeMedia> media = std::make_shared<FakeMedia>();
    std::shared_ptr<FakeStyles> styles = std::make_shared<FakeStyles>();
    std::shared_ptr<FakeGiphy> giphy = std::make_shared<FakeGiphy>();
    EditorUseCasesImpl editor{media, drafts, std::make_shared<FakeStickers>(), styles, giphy};
    // Passes null for style memory and Giphy, so this editor shows how those features behave when
    // absent.
    EditorUseCasesImpl bare{media, drafts, std::make_shared<FakeStickers>(), nullptr, nullptr};

    // Path of a named asset inside the folder the editor reports for the document.
    QString assetPath(const MemeDocument& d, const QString& name)
    {
        return QDir(editor.assetsDirectory(d).toLocalFile()).filePath(name);
    }
};
} // namespace

// Photo bytes are written unchanged, and only the GIF signature chooses the extension. A PNG
// header still gets .jpg, and 'GIF8' is too short to count as a GIF.
TEST_F(EditorUseCasesTest, PhotoBytesAreStoredUnchangedUnderTheirBackgroundName)
{
    const QByteArray gif = QByteArray("GIF89a") + QByteArray(20, '\x01');
    const QByteArray png = QByteArray::fromHex("89504E470D0A1A0A") + QByteArray(20, '\x02');
    const struct {
        QByteArray bytes;
        const char* name;
    } cases[] = {{gif, "background.gif"}, {png, "background.jpg"}, {"GIF87a", "background.gif"}, {"GIF8", "background.jpg"}};
    for (const auto& c : cases) {
        const MemeDocument d = runSync(editor.start(CreationStart::photo(c.bytes)));
        EXPECT_EQ(d.background, MemeBackground::photo(c.name));
        EXPECT_EQ(d.style, MemeStyle::topAndBottom);
        EXPECT_EQ(drafts->asked.last(), d.id); // stored in the new document's own folder
        EXPECT_EQ(readFile(assetPath(d, c.name)), c.bytes);
    }
}

// Video copies keep the source extension with its case and fall back to .mov when the source has
// none. A missing file or a non-local URL throws AssetFileError.
TEST_F(EditorUseCasesTest, VideosAreCopiedKeepingTheirExtensionsCase)
{
    QDir(folder.path()).mkpath("source");
    const struct {
        const char* source;
        const char* name;
    } cases[] = {{"source/clip.MP4", "background.MP4"}, {"source/clip", "background.mov"}, {"source/clip.mov", "background.mov"}};
    for (const auto& c : cases) {
        writeFile(folder.filePath(c.source), QByteArray("video ") + c.source);
        const MemeDocument d = runSync(editor.start(CreationStart::video(QUrl::fromLocalFile(folder.filePath(c.source)))));
        EXPECT_EQ(d.background, MemeBackground::video(c.name));
        EXPECT_EQ(readFile(assetPath(d, c.name)), QByteArray("video ") + c.source);
    }
    EXPECT_THROW(runSync(editor.start(CreationStart::video(QUrl::fromLocalFile(folder.filePath("missing.mp4"))))),
                 AssetFileError);
    EXPECT_THROW(runSync(editor.start(CreationStart::video(QUrl("https://example.com/clip.mp4")))), AssetFileError);
}

// Planting writes longer old files into each new folder before the editor stores its asset. The
// exact-bytes check then proves the new content replaces the old file rather than overwriting only
// its start.
TEST_F(EditorUseCasesTest, AnOlderFileOfTheSameNameIsReplaced)
{
    writeFile(folder.filePath("clip.mp4"), "new video");
    // The folder of the next document is not known in advance: plant the old file through the fake.
    class Planting final : public DraftRepository {
    public:
        explicit Planting(std::shared_ptr<FakeDrafts> inner) : inner(std::move(inner)) {}
        QUrl assetsDirectory(const QUuid& id) override
        {
            const QUrl url = inner->assetsDirectory(id);
            writeFile(QDir(url.toLocalFile()).filePath("background.mp4"), "an older, longer video file");
            writeFile(QDir(url.toLocalFile()).filePath("background.jpg"), "an older, longer picture file");
            return url;
        }
        Support::Task<void> save(MemeDocument d) override { return inner->save(d); }
        Support::Task<QList<MemeDocument>> documents() override { return inner->documents(); }
        Support::Task<void> deleteDraft(QUuid id) override { return inner->deleteDraft(id); }
        Support::Task<void> discardPosted(QUuid id) override { return inner->discardPosted(id); }
        Support::Task<QList<LegacyDraft>> legacyDrafts() override { return inner->legacyDrafts(); }
        Support::Task<void> deleteLegacyDraft(QString id) override { return inner->deleteLegacyDraft(id); }
        std::shared_ptr<FakeDrafts> inner;
    };
    EditorUseCasesImpl planting{media, std::make_shared<Planting>(drafts), std::make_shared<FakeStickers>(), nullptr, nullptr};
    const MemeDocument video = runSync(planting.start(CreationStart::video(QUrl::fromLocalFile(folder.filePath("clip.mp4")))));
    EXPECT_EQ(readFile(assetPath(video, "background.mp4")), QByteArray("new video"));
    const MemeDocument photo = runSync(planting.start(CreationStart::photo("tiny")));
    EXPECT_EQ(readFile(assetPath(photo, "background.jpg")), QByteArray("tiny"));
}

// Starting from a template gives a fresh id each time and one layer per template text box, and
// stores no files. A ready meme joins its captions with a space. Starting from a draft returns the
// draft unchanged.
TEST_F(EditorUseCasesTest, TemplatesReadyMemesAndDrafts)
{
    const Template t = libraryTemplate(3, {TemplateTextBox{0, 0, 1, 0.2, 40, QString("Top"), {}, {}}});
    const MemeDocument first = runSync(editor.start(CreationStart::fromTemplate(t)));
    const MemeDocument second = runSync(editor.start(CreationStart::fromTemplate(t)));
    EXPECT_NE(first.id, second.id);
    EXPECT_EQ(first.background, MemeBackground::fromTemplate(t));
    EXPECT_EQ(first.layers.size(), 1);
    EXPECT_EQ(first.layers[0].placeholder, QString("Top"));
    EXPECT_TRUE(drafts->asked.isEmpty()); // nothing stored for a template

    const MemeDocument ready = runSync(editor.start(CreationStart::readyMeme(libraryTemplate(4), {"a", "b"})));
    EXPECT_EQ(ready.captionText(), QString("a b"));

    const MemeDocument draft = runSync(editor.start(CreationStart::draft(first)));
    EXPECT_EQ(draft, first);
}

// prepareMedia passes the background and the document's assets folder to the media repository.
// Backgrounds naming a path outside that folder throw AssetFileError before the repository is
// reached, as the unchanged call count shows.
TEST_F(EditorUseCasesTest, PreparingMediaAndImportingImages)
{
    const MemeDocument d = runSync(editor.start(CreationStart::fromTemplate(libraryTemplate(1))));
    const PreparedMedia prepared = runSync(editor.prepareMedia(d));
    EXPECT_EQ(prepared.pixelSize, (PixelSize{10, 20}));
    ASSERT_EQ(media->calls.size(), 1);
    EXPECT_EQ(media->calls[0].first, d.background);
    EXPECT_EQ(media->calls[0].second, editor.assetsDirectory(d));

    for (const MemeBackground& outside : {MemeBackground::photo("../../secret.jpg"), MemeBackground::video("/etc/x.mov")}) {
        MemeDocument stored = d;
        stored.background = outside;
        EXPECT_THROW(runSync(editor.prepareMedia(stored)), AssetFileError);
    }
    EXPECT_EQ(media->calls.size(), 1);

    // Imported image names are 'layer-', then a 36-character uppercase id, then '.png', so 6 + 36
    // + 4 = 46 characters. The bytes are stored as given, and each import gets a new name.
    const QString name = runSync(editor.importImage("jpeg bytes", d));
    EXPECT_EQ(name.size(), 46);
    EXPECT_TRUE(name.startsWith("layer-"));
    EXPECT_TRUE(name.endsWith(".png"));
    EXPECT_TRUE(Support::Ids::parse(name.mid(6, 36)).has_value());
    EXPECT_EQ(name.mid(6, 36), name.mid(6, 36).toUpper());
    EXPECT_EQ(readFile(assetPath(d, name)), QByteArray("jpeg bytes"));
    EXPECT_NE(runSync(editor.importImage("x", d)), name);
}

// Giphy stickers link to their image URL and remote stickers to their own URL. Bundled ones are
// looked up through the sticker repository, which has no link for 'dog'.
TEST_F(EditorUseCasesTest, StickersAndTheirLinks)
{
    EXPECT_EQ(runSync(editor.stickers()), QList<StickerSource>{StickerSource::bundled("cat")});
    const GiphySticker sticker{"g", QUrl("https://g.example.com/p"), QUrl("https://g.example.com/i")};
    EXPECT_EQ(editor.stickerLink(StickerSource::giphy(sticker)), sticker.imageURL);
    EXPECT_EQ(editor.stickerLink(StickerSource::remote(QUrl("https://e.com/s.png"))), QUrl("https://e.com/s.png"));
    EXPECT_EQ(editor.stickerLink(StickerSource::bundled("cat")), QUrl::fromLocalFile("/stickers/cat.png"));
    EXPECT_EQ(editor.stickerLink(StickerSource::bundled("dog")), std::nullopt);
}

// Queries are trimmed first. A blank query asks for trending at the same page, and any other query
// becomes a search. Some queries, such as 'Frogs' and 'xPEPEx', are screened out and get the empty
// page without any request being made.
TEST_F(EditorUseCasesTest, GiphyStickerSearchIsTrimmedAndScreened)
{
    const struct {
        const char* query;
        int page;
        const char* request; // none: the empty page without a request
    } cases[] = {
        {"  \n", 2, "trending 2"},
        {"", 0, "trending 0"},
        {" cats\n", 1, "search cats 1"},
        {"Frogs", 0, nullptr},
        {"xPEPEx", 0, nullptr},
    };
    for (const auto& c : cases) {
        giphy->requests.clear();
        const GiphyStickerPage page = runSync(editor.giphyStickers(c.query, c.page));
        if (c.request) {
            EXPECT_EQ(giphy->requests, QList<QString>{c.request}) << c.query;
            EXPECT_EQ(page, giphy->page1);
        } else {
            EXPECT_TRUE(giphy->requests.isEmpty()) << c.query;
            EXPECT_EQ(page, GiphyStickerPage::empty());
        }
    }
    // Without a Giphy repository, every query, blank or not, gives the empty page.
    giphy->requests.clear();
    EXPECT_EQ(runSync(bare.giphyStickers("cats", 3)), GiphyStickerPage::empty());
    EXPECT_EQ(runSync(bare.giphyStickers("", 0)), GiphyStickerPage::empty());
    EXPECT_TRUE(giphy->requests.isEmpty());
}

// saveDraft skips documents whose text is only blanks, saves the others, and does not pass on
// errors from the repository.
TEST_F(EditorUseCasesTest, DraftsAreSavedOnlyWithContentAndFailuresAreSwallowed)
{
    MemeDocument d = runSync(editor.start(CreationStart::fromTemplate(libraryTemplate(1))));
    d.setText(" \n", TextStyle::classic(), d.layers[0].id);
    runSync(editor.saveDraft(d));
    EXPECT_TRUE(drafts->saved.isEmpty());

    d.setText("hi", TextStyle::classic(), d.layers[0].id);
    runSync(editor.saveDraft(d));
    EXPECT_EQ(drafts->saved, QList<MemeDocument>{d});

    // saved already holds d. The fake logs the document and then throws, and saveDraft must not
    // rethrow that error.
    drafts->failSaves = true;
    EXPECT_NO_THROW(runSync(editor.saveDraft(d)));
}

// With style memory, the remembered style comes back. Without it, remembering does nothing and no
// style is returned.
TEST_F(EditorUseCasesTest, TextStyleMemory)
{
    EXPECT_EQ(editor.lastTextStyle(), std::nullopt);
    editor.rememberTextStyle(TextStyle::band());
    EXPECT_EQ(editor.lastTextStyle(), TextStyle::band());
    bare.rememberTextStyle(TextStyle::band());
    EXPECT_EQ(bare.lastTextStyle(), std::nullopt);
}

// path gives nullopt for an empty name, '.', '..', names containing '/' or '\', and a folder that
// is not a local file. A name that merely starts with '..' is still a plain file name.
TEST(AssetFiles, OnlyPlainNamesNameFiles)
{
    const QUrl folder = QUrl::fromLocalFile("/drafts/A");
    for (const char* bad : {"", ".", "..", "../x.png", "a/b.png", "/etc/passwd", "a\\b"})
        EXPECT_EQ(AssetFiles::path(folder, bad), std::nullopt) << bad;
    EXPECT_EQ(AssetFiles::path(folder, "..hidden.png"), QString("/drafts/A/..hidden.png"));
    EXPECT_EQ(AssetFiles::path(folder, "background.jpg"), QString("/drafts/A/background.jpg"));
    EXPECT_EQ(AssetFiles::path(QUrl("https://example.com/"), "a.png"), std::nullopt);
}
