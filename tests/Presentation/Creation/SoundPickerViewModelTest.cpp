/*
 * Tests the sound picker's view model over the real sound use cases, with a library folder and a
 * drafts folder inside a temporary folder and a measuring fake that reads a sound's length from
 * the file's text. The picker reads the library once when it is built. It hands each picked or
 * imported soundtrack to the callback given at construction and reports failures as text that
 * stays until dismissed. The last test swaps in a scripted fake so the picker can be closed in the
 * middle of an import.
 */
#include "Presentation/Creation/SoundPickerViewModel.h"

#include "Domain/Memes/SoundUseCases.h"
#include "Support/Kit/RunSync.h"
#include "Support/Kit/TemporaryFolder.h"
#include "tests/Domain/Memes/PublishingFakes.h"
#include "tests/Presentation/Creation/FakeCreationServices.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <gtest/gtest.h>

using Domain::MemeDocument;
using Domain::MemeSound;
using Domain::MemeSoundtrack;
using Presentation::SoundPickerViewModel;
using TestKit::runSync;

namespace {

const QString notASound = QStringLiteral("That file isn't a sound we can use. Try an MP3, M4A or WAV.");
const QString didNotLoad = QStringLiteral("That sound didn't load. Try another.");

// Sound files are measured by their content, as the fixture writes it: "sound 1.0" lasts a second.
class ContentMeasure final : public Domain::SoundInspecting {
public:
    // Expects the text "sound <seconds>": section(' ', 1) takes what follows the first space, so
    // "sound 2.5" gives 2.5, while an unreadable file, other text or a bad number gives no length.
    Support::Task<std::optional<double>> duration(QUrl file) override
    {
        QFile sound(file.toLocalFile());
        std::optional<double> length;
        if (sound.open(QIODevice::ReadOnly)) {
            const QString content = QString::fromUtf8(sound.readAll());
            bool ok = false;
            const double seconds = content.section(u' ', 1).toDouble(&ok);
            if (content.startsWith(u"sound ") && ok)
                length = seconds;
        }
        co_return length;
    }
};

MemeSound librarySound(const char* id)
{
    // named returns an optional that is dereferenced here, so callers pass only ids the test
    // treats as library sounds.
    return *MemeSound::named(QString::fromUtf8(id));
}

// The real sound use cases over a library folder and a drafts folder of the test's own.
class SoundPickerTest : public ::testing::Test {
protected:
    SoundPickerTest()
    {
        // Library files are named "meme-sound-<id>.m4a", and their text is what ContentMeasure
        // reads: laugh lasts 2.5 seconds and boom 1 second.
        PublishingTesting::writeBytes(library + "/meme-sound-laugh.m4a", "sound 2.5");
        PublishingTesting::writeBytes(library + "/meme-sound-boom.m4a", "sound 1.0");
    }

    std::unique_ptr<SoundPickerViewModel> pickerFor(const MemeDocument& document)
    {
        // Each soundtrack the picker hands over is appended to `picked`, which the tests check in
        // place of the model's state.
        return std::make_unique<SoundPickerViewModel>(sounds, document, [this](const MemeSoundtrack& soundtrack) {
            picked.append(soundtrack);
        });
    }

    QString source(const QString& name, const QByteArray& content)
    {
        const QString path = folder.filePath("Downloads/" + name);
        PublishingTesting::writeBytes(path, content);
        return path;
    }

    TestKit::TemporaryFolder folder;
    QString library = folder.filePath("Sounds");
    std::shared_ptr<PublishingTesting::FakeDrafts> drafts =
        std::make_shared<PublishingTesting::FakeDrafts>(folder.filePath("Drafts"));
    std::shared_ptr<Domain::SoundUseCases> sounds =
        std::make_shared<Domain::SoundUseCasesImpl>(drafts, std::make_shared<ContentMeasure>(), QUrl::fromLocalFile(library));
    // The document's id selects the drafts assets folder that imports are copied into.
    MemeDocument document{QUuid::createUuid(), Domain::MemeBackground::photo("background.jpg"), Domain::MemeStyle::freeform,
                          {}, Support::Date{700000000}, std::nullopt, std::nullopt};
    QList<MemeSoundtrack> picked;
};

} // namespace

TEST_F(SoundPickerTest, TheLibraryListsTheSoundsWhoseFilesArePresentAndPreviewsThem)
{
    auto picker = pickerFor(document);
    // Only the two files written by the fixture are listed, in the order boom, laugh.
    EXPECT_EQ(picker->library(), (QList<MemeSound>{librarySound("boom"), librarySound("laugh")}));
    EXPECT_EQ(picker->previewURL(librarySound("laugh")), QUrl::fromLocalFile(library + "/meme-sound-laugh.m4a"));

    // The list is read when the sheet opens; a file that appears later shows in a new sheet only.
    PublishingTesting::writeBytes(library + "/meme-sound-bruh.m4a", "sound 1.0");
    // A file added after construction leaves this picker at 2 sounds, while a newly built one
    // lists 3.
    EXPECT_EQ(picker->library().size(), 2);
    EXPECT_EQ(pickerFor(document)->library().size(), 3);

    // No library folder: only the import is offered.
    SoundPickerViewModel bare(std::make_shared<Domain::SoundUseCasesImpl>(drafts, std::make_shared<ContentMeasure>(),
                                                                          std::nullopt),
                              document, [](const MemeSoundtrack&) {});
    // With no library folder, the library is empty and no preview URL exists.
    EXPECT_TRUE(bare.library().isEmpty());
    EXPECT_FALSE(bare.previewURL(librarySound("laugh")));
}

TEST_F(SoundPickerTest, PickingALibrarySoundHandsOverItsMeasuredTrack)
{
    auto picker = pickerFor(document);
    QSignalSpy chosen(picker.get(), &SoundPickerViewModel::chosen);
    EXPECT_TRUE(runSync(picker->pick(librarySound("laugh"))));
    ASSERT_EQ(picked.size(), 1);
    // The track keeps the measured 2.5 seconds, starts at 0 and plays at volume 1.
    EXPECT_EQ(picked[0], MemeSoundtrack(MemeSoundtrack::Source::library("laugh"), 2.5, 0, 1));
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_FALSE(picker->failure());

    // Its file was removed after the sheet opened: nothing is handed over, and a later success keeps the text.
    QFile::remove(library + "/meme-sound-boom.m4a");
    // With its file gone, pick returns false, sets the didNotLoad text, hands nothing over and
    // turns working off.
    EXPECT_FALSE(runSync(picker->pick(librarySound("boom"))));
    EXPECT_EQ(picker->failure(), didNotLoad);
    EXPECT_EQ(picked.size(), 1);
    EXPECT_FALSE(picker->isWorking());
    // A later success leaves the earlier failure text until dismissFailure clears it.
    EXPECT_TRUE(runSync(picker->pick(librarySound("laugh"))));
    EXPECT_EQ(picked.size(), 2);
    EXPECT_EQ(picker->failure(), didNotLoad);
    picker->dismissFailure();
    EXPECT_FALSE(picker->failure());
}

TEST_F(SoundPickerTest, AnImportedFileIsCopiedUnderAMadeNameNextToTheMemesFiles)
{
    auto picker = pickerFor(document);
    QSignalSpy working(picker.get(), &SoundPickerViewModel::isWorkingChanged);
    const QString wav = source("My Song.WAV", "sound 1.0");
    EXPECT_TRUE(runSync(picker->importFile(QUrl::fromLocalFile(wav))));
    // isWorking changes twice, to true and back to false.
    EXPECT_EQ(working.count(), 2);
    EXPECT_FALSE(picker->isWorking());
    ASSERT_EQ(picked.size(), 1);
    const auto* file = picked[0].source.asFile();
    ASSERT_TRUE(file);
    EXPECT_EQ(file->title, QStringLiteral("My Song"));
    // The copy gets a made name, "sound-" plus a 36-character upper-case id and the extension in
    // lower case, while the title is the original name without its extension.
    EXPECT_TRUE(QRegularExpression("^sound-[0-9A-F-]{36}\\.wav$").match(file->fileName).hasMatch()) << file->fileName.toStdString();
    EXPECT_EQ(picked[0].start, 0);
    EXPECT_EQ(picked[0].volume, 1);
    const QString assets = drafts->assetsDirectory(document.id).toLocalFile();
    EXPECT_TRUE(QFileInfo::exists(assets + "/" + file->fileName));
    EXPECT_TRUE(QFileInfo::exists(wav)); // the user's file stays where it was
}

TEST_F(SoundPickerTest, AFileThatIsNotASoundGivesTheImportMessage)
{
    auto picker = pickerFor(document);
    QSignalSpy working(picker.get(), &SoundPickerViewModel::isWorkingChanged);
    struct Case {
        const char* name;
        QUrl file;
    };
    // A 0.2-second sound is refused just like a text file, and a missing file and a non-local URL
    // get the same message.
    const QList<Case> cases{
        {"text", QUrl::fromLocalFile(source("notes.txt", "shopping list"))},
        {"too short", QUrl::fromLocalFile(source("blip.wav", "sound 0.2"))},
        {"missing", QUrl::fromLocalFile(folder.filePath("Downloads/gone.mp3"))},
        {"not a local file", QUrl("https://example.com/song.mp3")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The failure and the spy are reset per case, so the count of 2 belongs to this import
        // alone.
        picker->dismissFailure();
        working.clear();
        EXPECT_FALSE(runSync(picker->importFile(c.file)));
        EXPECT_EQ(picker->failure(), notASound);
        EXPECT_FALSE(picker->isWorking());
        EXPECT_EQ(working.count(), 2); // true, then false
    }
    EXPECT_TRUE(picked.isEmpty());
    // Nothing that failed is left next to the meme's files.
    EXPECT_TRUE(QDir(drafts->assetsDirectory(document.id).toLocalFile()).isEmpty());
}

TEST_F(SoundPickerTest, AnImportThatEndsAfterTheSheetClosedHandsNothingOver)
{
    auto scripted = std::make_shared<CreationFakes::ScriptedSounds>();
    scripted->importWaits = true;
    auto picker = std::make_unique<SoundPickerViewModel>(
        scripted, document, [this](const MemeSoundtrack& soundtrack) { picked.append(soundtrack); });
    auto importing = picker->importFile(QUrl::fromLocalFile("/home/me/song.mp3"));
    EXPECT_TRUE(picker->isWorking());
    // The picker is destroyed while the import waits; once the gate opens, the task ends with
    // false and the callback is never called.
    picker.reset();
    scripted->importGates.back().open(MemeSoundtrack(MemeSoundtrack::Source::file("sound-1.mp3", "song"), 3, 0, 1));
    EXPECT_FALSE(runSync(std::move(importing)));
    EXPECT_TRUE(picked.isEmpty());
}
