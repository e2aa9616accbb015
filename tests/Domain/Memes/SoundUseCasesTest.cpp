/*
 * Tests the sound use cases against a fake inspector and fake drafts kept in a temporary folder.
 * The cases are: listing library sounds whose files exist, turning a library sound into a measured
 * soundtrack, importing a picked file as a renamed copy in the document's assets folder, and
 * resolving the file a soundtrack plays. The library folder is passed in at construction, and the
 * second instance without one shows what library lookups give when no folder is set. Durations
 * come only from the inspector's tables, so each test seeds them before calling.
 */
#include "Domain/Memes/AssetFiles.h"
#include "Domain/Memes/SoundUseCases.h"
#include "Support/Kit/RunSync.h"
#include "Support/Kit/TemporaryFolder.h"
#include "tests/Domain/Memes/PublishingFakes.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace Domain;
using namespace PublishingTesting;
using TestKit::runSync;

namespace {

// Measures files by their name; none for names it was not told.
class FakeInspector final : public SoundInspecting {
public:
    // Looks up the bare file name first. A name missing from durations falls back to the file's
    // whole content read as text, and a file that cannot be opened measures as nothing. Every
    // queried URL is appended to asked.
    Support::Task<std::optional<double>> duration(QUrl file) override
    {
        asked.append(file);
        const auto it = durations.constFind(QFileInfo(file.toLocalFile()).fileName());
        if (it == durations.constEnd()) {
            // An imported copy carries a new name: measure it by its content instead.
            QFile f(file.toLocalFile());
            if (f.open(QIODevice::ReadOnly))
                co_return byContent.value(QString::fromUtf8(f.readAll()));
            co_return std::nullopt;
        }
        co_return *it;
    }
    QHash<QString, std::optional<double>> durations;
    // Keyed by whole file content, for imported copies whose generated names cannot be known in
    // advance.
    QHash<QString, std::optional<double>> byContent;
    QList<QUrl> asked;
};

class SoundUseCasesTest : public ::testing::Test {
protected:
    TestKit::TemporaryFolder folder;
    QString library = folder.filePath(QStringLiteral("Sounds"));
    std::shared_ptr<FakeDrafts> drafts = std::make_shared<FakeDrafts>(folder.filePath(QStringLiteral("Drafts")));
    std::shared_ptr<FakeInspector> inspector = std::make_shared<FakeInspector>();
    SoundUseCasesImpl sounds{drafts, inspector, QUrl::fromLocalFile(library)};
    SoundUseCasesImpl withoutLibrary{drafts, inspector, std::nullopt};
    MemeDocument document{QUuid::createUuid(), MemeBackground::photo(QStringLiteral("background.jpg")),
                          MemeStyle::freeform, {}, Support::Date{}, std::nullopt, std::nullopt};

    // Assets folder the fake drafts give this document's id, as a local path.
    QString assets() { return drafts->assetsDirectory(document.id).toLocalFile(); }
    // Writes the content to picked/<name> under the temporary folder and returns that path, as a
    // file chosen for import.
    QString source(const QString& name, const QByteArray& content)
    {
        const QString path = folder.filePath(QStringLiteral("picked/") + name);
        writeBytes(path, content);
        return path;
    }
};

// Dereferences without a check, so only ids present in MemeSound::library() may be passed.
MemeSound sound(const char* id)
{
    return *MemeSound::named(QString::fromUtf8(id));
}

} // namespace

TEST_F(SoundUseCasesTest, TheLibraryHoldsTheSoundsWhoseFilesArePresent)
{
    writeBytes(library + QStringLiteral("/meme-sound-laugh.m4a"), "laugh");
    writeBytes(library + QStringLiteral("/meme-sound-boom.m4a"), "boom");
    // A directory carrying a sound file's name must not count as that sound.
    QDir().mkpath(library + QStringLiteral("/meme-sound-violin.m4a")); // a folder is no sound file
    QList<QString> ids;
    for (const MemeSound& s : sounds.library())
        ids.append(s.id);
    EXPECT_EQ(ids, (QList<QString>{"boom", "laugh"}));
    EXPECT_TRUE(withoutLibrary.library().isEmpty());
}

TEST_F(SoundUseCasesTest, ALibrarySoundIsMeasuredBeforeItIsUsed)
{
    // A negative measurement still yields a soundtrack, clamped to a duration of 0, as the bruh
    // check below shows.
    inspector->durations = {{QStringLiteral("meme-sound-boom.m4a"), 2.5}, {QStringLiteral("meme-sound-bruh.m4a"), -1.0}};
    const auto boom = runSync(sounds.soundtrack(sound("boom")));
    ASSERT_TRUE(boom);
    EXPECT_EQ(*boom, MemeSoundtrack(MemeSoundtrack::Source::library(QStringLiteral("boom")), 2.5, 0, 1));
    EXPECT_EQ(inspector->asked.last(), QUrl::fromLocalFile(library + QStringLiteral("/meme-sound-boom.m4a")));
    EXPECT_EQ(runSync(sounds.soundtrack(sound("bruh")))->duration, 0);
    // laugh is in neither table and its file was never written, so the inspector returns nothing
    // and no soundtrack is made.
    EXPECT_FALSE(runSync(sounds.soundtrack(sound("laugh")))); // cannot be read
    EXPECT_FALSE(runSync(withoutLibrary.soundtrack(sound("boom"))));
}

TEST_F(SoundUseCasesTest, AnImportedSoundIsCopiedUnderANameOfItsOwn)
{
    // Imported copies get fresh names, so they are measured by content: every copy here holds
    // "song" and measures 3 seconds.
    inspector->byContent = {{QStringLiteral("song"), 3.0}};
    // The extension is kept, lower-cased, only when it is short and alphanumeric. A missing
    // extension, one with a space, or the eleven-letter one falls back to m4a, while the title
    // still drops everything from the last dot.
    const struct {
        const char* name;
        const char* extension;
        const char* title;
    } cases[] = {
        {"Party Song.MP3", "mp3", "Party Song"},
        {"noextension", "m4a", "noextension"},
        {"odd.m p3", "m4a", "odd"},
        {"long.abcdefghijk", "m4a", "long"},
        {"tune.Ogg", "ogg", "tune"},
    };
    // Expected name: sound-, an upper-case UUID, a dot, and the extension captured for comparison.
    const QRegularExpression pattern(QStringLiteral(
        "^sound-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.([a-z0-9]+)$"));
    for (const auto& c : cases) {
        const QString path = source(QString::fromUtf8(c.name), "song");
        const MemeSoundtrack track = runSync(sounds.importSound(QUrl::fromLocalFile(path), document));
        const auto* file = track.source.asFile();
        ASSERT_TRUE(file);
        const auto match = pattern.match(file->fileName);
        ASSERT_TRUE(match.hasMatch()) << file->fileName.toStdString();
        EXPECT_EQ(match.captured(1), QString::fromUtf8(c.extension));
        EXPECT_EQ(file->title, QString::fromUtf8(c.title));
        EXPECT_EQ(track.duration, 3.0);
        EXPECT_EQ(track.start, 0);
        EXPECT_EQ(track.volume, 1);
        // The copy sits in the document's assets folder with the source bytes unchanged.
        QFile copy(assets() + u'/' + file->fileName);
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), QByteArray("song"));
        EXPECT_TRUE(QFile::exists(path)); // the source stays
    }
}

TEST_F(SoundUseCasesTest, WhatIsNoSoundLeavesNoCopy)
{
    // A clip measured at 0.2 seconds and one that cannot be measured both count as no sound.
    inspector->byContent = {{QStringLiteral("blip"), 0.2}, {QStringLiteral("noise"), std::nullopt}};
    for (const char* content : {"blip", "noise"}) {
        const QString path = source(QStringLiteral("clip.wav"), content);
        try {
            runSync(sounds.importSound(QUrl::fromLocalFile(path), document));
            ADD_FAILURE() << "imported " << content;
        } catch (const SoundImportError& error) {
            EXPECT_EQ(error.kind(), SoundImportError::Kind::notASound);
        }
    }
    // A rejected import must remove its copy, leaving the assets folder empty.
    EXPECT_TRUE(QDir(assets()).isEmpty());

    // A missing local file and a non-local URL both fail as AssetFileError. A failure getting the
    // assets folder passes through as FakeFailure.
    EXPECT_THROW(runSync(sounds.importSound(QUrl::fromLocalFile(folder.filePath("missing.mp3")), document)),
                 AssetFileError);
    EXPECT_THROW(runSync(sounds.importSound(QUrl("https://example.com/a.mp3"), document)), AssetFileError);
    drafts->assetsFail = true;
    EXPECT_THROW(runSync(sounds.importSound(QUrl::fromLocalFile(source("a.mp3", "blip")), document)), FakeFailure);
}

TEST_F(SoundUseCasesTest, TheFileASoundTrackPlays)
{
    const MemeSoundtrack imported(MemeSoundtrack::Source::file(QStringLiteral("sound-1.m4a"), QStringLiteral("t")), 2, 0, 1);
    // An imported file resolves inside the document's assets folder.
    EXPECT_EQ(sounds.fileURL(imported, document), QUrl::fromLocalFile(assets() + QStringLiteral("/sound-1.m4a")));

    const MemeSoundtrack boom(MemeSoundtrack::Source::library(QStringLiteral("boom")), 2, 0, 1);
    const MemeSoundtrack unknown(MemeSoundtrack::Source::library(QStringLiteral("nope")), 2, 0, 1);
    // The file exists on disk, yet the id is unknown to MemeSound and gets no URL, so a file alone
    // is not enough.
    writeBytes(library + QStringLiteral("/meme-sound-nope.m4a"), "there all the same");
    EXPECT_EQ(sounds.fileURL(boom, document), QUrl::fromLocalFile(library + QStringLiteral("/meme-sound-boom.m4a")));
    EXPECT_FALSE(sounds.fileURL(unknown, document));
    EXPECT_FALSE(withoutLibrary.fileURL(boom, document));

    // A stored name that leaves the assets folder names no file.
    const MemeSoundtrack escaping(MemeSoundtrack::Source::file(QStringLiteral("../x.m4a"), QStringLiteral("t")), 2, 0, 1);
    EXPECT_FALSE(sounds.fileURL(escaping, document));
    // A failing assets folder yields no URL rather than an exception.
    drafts->assetsFail = true;
    EXPECT_FALSE(sounds.fileURL(imported, document));
}
