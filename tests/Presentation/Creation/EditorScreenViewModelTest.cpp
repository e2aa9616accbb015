/*
 * Tests EditorScreenViewModel against scripted fakes for the editor, publish, template-box and
 * sound use cases, plus a test clock. Each test builds a model through the fixture, with the
 * template or sound use cases optionally passed as null, and drives its asynchronous calls to
 * completion with runSync. It then checks the model's phase, document, history and flags, along
 * with what the fakes recorded. The tests cover preparation for each start kind, failure and retry
 * with late answers dropped, the rules for finishing and exporting, draft saving, template boxes,
 * the sound picker, and edit and undo. One test instead runs the real editor and publish use cases
 * over a temporary folder.
 */
#include "Presentation/Creation/EditorScreenViewModel.h"

#include "Domain/Memes/EditorUseCasesImpl.h"
#include "Domain/Memes/PublishUseCasesImpl.h"
#include "Support/Ids.h"
#include "Support/Kit/RunSync.h"
#include "Support/Kit/TemporaryFolder.h"
#include "Support/Kit/TestClock.h"
#include "tests/Domain/Memes/PublishingFakes.h"
#include "tests/Presentation/Creation/FakeCreationServices.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace CreationFakes;
using Domain::CreationStart;
using Domain::LayerTransform;
using Domain::MemeBackground;
using Domain::MemeDocument;
using Domain::MemeLayer;
using Domain::MemeSoundtrack;
using Domain::StickerSource;
using Domain::Template;
using Domain::TextStyle;
using Presentation::EditorScreenViewModel;
using Presentation::TextEditing;
using Phase = EditorScreenViewModel::Phase;
using TestKit::runSync;

namespace {

// A library template turned into an animated one with a GIF source; the tests expect such a
// background never to offer template boxes.
Template giphyTemplate()
{
    Template gif = libraryTemplate(9, QStringLiteral("Dancing"));
    gif.source = Template::Source::giphy(QStringLiteral("xT9IgG50Fb7Mi0prBC"));
    gif.isAnimated = true;
    return gif;
}

// Each call gives the document a fresh id, so two drafts with equal content still compare unequal;
// the date and the two trailing optionals stay fixed.
MemeDocument draftOver(MemeBackground background, QList<MemeLayer> layers = {})
{
    return MemeDocument{QUuid::createUuid(), std::move(background), Domain::MemeStyle::freeform, std::move(layers),
                        Support::Date{700000000}, std::nullopt, std::nullopt};
}

// A classic-style caption in free placement; the placeholder is what a saved template box carries
// when the caption text is empty.
MemeLayer freeCaption(QString text, std::optional<QString> placeholder = std::nullopt)
{
    return MemeLayer{QUuid::createUuid(), MemeLayer::Content::text(std::move(text), TextStyle::classic()),
                     MemeLayer::Placement::free(LayerTransform{0.5, 0.3, 0.8, 0}), std::move(placeholder)};
}

// The same soundtrack serves as the sound fake's measured result and as the value expected on the
// document after picking.
MemeSoundtrack laugh()
{
    return MemeSoundtrack(MemeSoundtrack::Source::library(QStringLiteral("laugh")), 4, 0, 1);
}

// The fakes are shared pointers held by both fixture and model, so a test can script them before a
// call and inspect what they recorded afterwards.
class EditorScreenTest : public ::testing::Test {
protected:
    // Passing false hands the model nullptr instead of the fake, to check how it behaves without
    // template-box or sound use cases; constructing the model starts no work.
    std::unique_ptr<EditorScreenViewModel> editorFor(CreationStart start, bool withTemplates = true,
                                                     bool withSounds = true)
    {
        return std::make_unique<EditorScreenViewModel>(std::move(start), editor, publish,
                                                       withTemplates ? templates : nullptr,
                                                       withSounds ? sounds : nullptr, clock);
    }

    // Runs preparation to its end; the phase can still be failed if a fake was scripted to fail.
    std::unique_ptr<EditorScreenViewModel> preparedFor(CreationStart start)
    {
        auto model = editorFor(std::move(start));
        runSync(model->prepare());
        return model;
    }

    std::shared_ptr<ScriptedEditor> editor = std::make_shared<ScriptedEditor>();
    std::shared_ptr<ScriptedPublish> publish = std::make_shared<ScriptedPublish>();
    std::shared_ptr<ScriptedTemplateBoxes> templates = std::make_shared<ScriptedTemplateBoxes>();
    std::shared_ptr<ScriptedSounds> sounds = std::make_shared<ScriptedSounds>();
    std::shared_ptr<TestKit::TestClock> clock = std::make_shared<TestKit::TestClock>();
};

} // namespace

TEST_F(EditorScreenTest, EachStartKindPreparesItsFirstState)
{
    const MemeDocument libraryDraft = draftOver(MemeBackground::fromTemplate(libraryTemplate(3)), {freeCaption("hi")});
    const MemeDocument gifDraft = draftOver(MemeBackground::fromTemplate(giphyTemplate()));
    struct Case {
        const char* name;
        CreationStart start;
        bool templateBoxes;
    };
    // Template boxes are expected only over a library template (template, ready meme, draft over
    // one); GIF, photo and video backgrounds never offer them.
    const QList<Case> cases{
        {"template", CreationStart::fromTemplate(libraryTemplate(1)), true},
        {"ready meme", CreationStart::readyMeme(libraryTemplate(2), {"top", "bottom"}), true},
        {"GIF template", CreationStart::fromTemplate(giphyTemplate()), false},
        {"photo", CreationStart::photo("jpeg bytes"), false},
        {"video", CreationStart::video(QUrl::fromLocalFile("/videos/clip.mp4")), false},
        {"draft over a library template", CreationStart::draft(libraryDraft), true},
        {"draft over a GIF", CreationStart::draft(gifDraft), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fakes live across loop iterations, so their counters and call logs are reset for
        // each case.
        templates->boxQuestions = 0;
        editor->calls.clear();
        auto model = editorFor(c.start);
        QSignalSpy phases(model.get(), &EditorScreenViewModel::phaseChanged);
        EXPECT_TRUE(editor->calls.isEmpty()); // the screen starts the work

        runSync(model->prepare());

        EXPECT_EQ(model->phase(), Phase::ready);
        // Preparing is the initial phase, so only the move to ready emits a change.
        EXPECT_EQ(phases.count(), 1); // preparing is where it started
        ASSERT_TRUE(model->document());
        // Only the background is compared, since a prepared document need not equal documentFor in
        // every field.
        EXPECT_EQ(model->document()->background, documentFor(c.start).background);
        EXPECT_EQ(model->media(), editor->media);
        EXPECT_EQ(model->assetsDirectory(), editor->assets);
        EXPECT_EQ(model->canSaveTemplateBoxes(), c.templateBoxes);
        // The template fake is asked exactly once when boxes are possible and never otherwise, so
        // GIF, photo and video starts do not query it.
        EXPECT_EQ(templates->boxQuestions, c.templateBoxes ? 1 : 0);
        EXPECT_FALSE(model->canUndo());
        EXPECT_FALSE(model->selectedLayerId());
        // Every start kind, drafts included, calls start and then media, in that order.
        EXPECT_EQ(editor->calls, (QStringList{"start", "media"}));
    }

    // A draft goes on as it was stored; without template-box use cases nobody is asked.
    templates->boxQuestions = 0;
    // Without template-box use cases a library draft still prepares to the stored document,
    // unchanged.
    auto model = editorFor(CreationStart::draft(libraryDraft), false);
    runSync(model->prepare());
    EXPECT_EQ(model->document(), libraryDraft);
    EXPECT_FALSE(model->canSaveTemplateBoxes());
    EXPECT_EQ(templates->boxQuestions, 0);

    // A user who may not set boxes is told no.
    templates->allowsBoxes = false;
    // The permission answer from the fake decides, even for a plain library template.
    EXPECT_FALSE(preparedFor(CreationStart::fromTemplate(libraryTemplate(1)))->canSaveTemplateBoxes());
}

TEST_F(EditorScreenTest, APreparationStepThatFailsLeavesWhatCameBeforeItAndRetryStartsOver)
{
    struct Case {
        const char* name;
        bool startFails, assetsFail, mediaFails;
        bool hasDocument, hasAssets;
    };
    // Preparation runs start, then assets, then media; each case fails one step and expects the
    // results of the steps before it to remain.
    const QList<Case> cases{
        {"start", true, false, false, false, false},
        {"assets folder", false, true, false, true, false},
        {"media", false, false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor->startFails = c.startFails;
        editor->assetsFail = c.assetsFail;
        editor->mediaFails = c.mediaFails;
        auto model = editorFor(CreationStart::fromTemplate(libraryTemplate(1)));
        runSync(model->prepare());
        EXPECT_EQ(model->phase(), Phase::failed);
        EXPECT_EQ(model->document().has_value(), c.hasDocument);
        EXPECT_EQ(model->assetsDirectory().has_value(), c.hasAssets);
        // Media is never set when any step fails, including the last.
        EXPECT_FALSE(model->media());

        // Once a document exists another prepare does nothing; retry drops it and starts over.
        const auto first = model->document();
        editor->calls.clear();
        runSync(model->prepare());
        // The failure flags are still set here. After an assets or media failure a document exists
        // and prepare calls nothing; after a start failure prepare asks the editor again.
        EXPECT_EQ(editor->calls.isEmpty(), c.hasDocument);
        editor->startFails = editor->assetsFail = editor->mediaFails = false;
        runSync(model->retry());
        EXPECT_EQ(model->phase(), Phase::ready);
        ASSERT_TRUE(model->document());
        // Retry discards the earlier document and makes a new one through start.
        EXPECT_NE(model->document(), first);
        EXPECT_EQ(model->media(), editor->media);
        // Swapping in the retried document must not leave an undo step.
        EXPECT_FALSE(model->canUndo()); // replacing the document is no edit
    }
}

TEST_F(EditorScreenTest, AnAnswerForAPreparationThatWasReplacedIsDropped)
{
    // The first start answers after the retry's: its document must not replace the current one.
    editor->startWaits = true;
    editor->startFails = false;
    auto model = editorFor(CreationStart::fromTemplate(libraryTemplate(1)));
    // With startWaits both calls stay pending; gate 0 belongs to prepare and gate 1 to retry.
    auto first = model->prepare();
    auto second = model->retry();
    ASSERT_EQ(editor->startGates.size(), 2u);
    const MemeDocument current = documentFor(CreationStart::fromTemplate(libraryTemplate(1)));
    const MemeDocument late = documentFor(CreationStart::fromTemplate(libraryTemplate(1)));
    // The retry's answer arrives first and the stale one second; the stale document must be
    // ignored even though it comes last.
    editor->startGates[1].open(current);
    runSync(std::move(second));
    editor->startGates[0].open(late);
    runSync(std::move(first));
    EXPECT_EQ(model->document(), current);
    EXPECT_EQ(model->phase(), Phase::ready);

    // Media still being readied for a document the retry dropped is cancelled, and that is no failure.
    editor->startWaits = false;
    editor->mediaWaits = true;
    editor->mediaTokens.clear();
    editor->mediaGates.clear();
    // A photo start is used so that the media step is the one left waiting.
    auto stalled = editorFor(CreationStart::photo("jpeg bytes"));
    auto preparing = stalled->prepare();
    auto again = stalled->retry();
    ASSERT_EQ(editor->mediaGates.size(), 2u);
    // Retrying cancels the token of the media request made by the first preparation.
    EXPECT_TRUE(editor->mediaTokens[0].isCancelled());
    runSync(std::move(preparing));
    // The cancelled preparation neither fails the model nor makes it ready; it stays preparing
    // until the retry's media arrives.
    EXPECT_EQ(stalled->phase(), Phase::preparing);
    editor->mediaGates[1].open(editor->media);
    runSync(std::move(again));
    EXPECT_EQ(stalled->phase(), Phase::ready);
}

TEST_F(EditorScreenTest, FinishRefusesABlankTemplateMemeOnly)
{
    MemeDocument withSound = draftOver(MemeBackground::fromTemplate(libraryTemplate(1)), {freeCaption(" ")});
    withSound.soundtrack = laugh();
    const MemeLayer sticker{QUuid::createUuid(), MemeLayer::Content::sticker(StickerSource::bundled("cat")),
                            MemeLayer::Placement::free(LayerTransform{0.5, 0.5, 0.3, 0}), std::nullopt};
    struct Case {
        const char* name;
        MemeDocument document;
        bool refused;
    };
    // Only a template background with no non-blank caption, sticker or sound is refused;
    // whitespace captions and placeholders do not count, and photo and video backgrounds are never
    // refused.
    const QList<Case> cases{
        {"blank captions over a template",
         draftOver(MemeBackground::fromTemplate(libraryTemplate(1)), {freeCaption(""), freeCaption(" \n", "TOP")}),
         true},
        {"blank GIF template", draftOver(MemeBackground::fromTemplate(giphyTemplate())), true},
        {"template with a sound", withSound, false},
        {"template with a sticker", draftOver(MemeBackground::fromTemplate(libraryTemplate(1)), {sticker}), false},
        {"template with one caption", draftOver(MemeBackground::fromTemplate(libraryTemplate(1)), {freeCaption("x")}),
         false},
        {"bare photo", draftOver(MemeBackground::photo("background.jpg")), false},
        {"bare video", draftOver(MemeBackground::video("background.mov")), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        publish->exports.clear();
        auto model = preparedFor(CreationStart::draft(c.document));
        runSync(model->finish());
        EXPECT_EQ(model->refusedBlank(), c.refused);
        // A refusal leaves the phase at ready rather than moving to exporting or failed.
        EXPECT_EQ(model->phase(), Phase::ready);
        EXPECT_EQ(publish->exports.size(), c.refused ? 0 : 1);
        EXPECT_EQ(model->published().has_value(), !c.refused);
    }
}

TEST_F(EditorScreenTest, ExportingShowsItsPhaseKeepsTheDocumentAndRemembersTheLastResult)
{
    auto model = preparedFor(CreationStart::photo("jpeg bytes"));
    model->addSticker(StickerSource::bundled("cat"));
    model->addText();
    // A caption being typed is not exported until it is committed.
    TextEditing typed = *model->textEditing();
    typed.text = QStringLiteral("not yet");
    model->setTextEditing(typed);
    const MemeDocument before = *model->document();
    const auto history = model->history();
    ASSERT_TRUE(model->selectedLayerId());

    publish->exportWaits = true;
    // Starting an export clears the selection and moves to exporting while the publish fake holds
    // its gate.
    auto exporting = model->finish();
    EXPECT_EQ(model->phase(), Phase::exporting);
    EXPECT_FALSE(model->selectedLayerId());
    // A second finish during an export starts nothing, which is why exactly one export is
    // recorded.
    runSync(model->finish()); // a second tap while exporting
    ASSERT_EQ(publish->exports.size(), 1);
    EXPECT_EQ(publish->exports[0].document, before);
    EXPECT_EQ(publish->exports[0].media, editor->media);
    const Domain::RenderedMeme first = publish->renderedFor(before);
    publish->exportGates[0].open(Domain::ExportOutcome{first});
    runSync(std::move(exporting));
    EXPECT_EQ(model->phase(), Phase::ready);
    EXPECT_EQ(model->published(), first);
    EXPECT_EQ(model->document(), before);
    // Exporting records no history step and leaves the document as it was.
    EXPECT_EQ(model->history(), history);
    EXPECT_EQ(model->textEditing(), typed);

    // A failed export keeps the last result; the next one clears the flag when it starts.
    model->setSelectedLayerId(before.layers.first().id);
    auto failing = model->finish();
    EXPECT_FALSE(model->selectedLayerId()); // cleared also when the export then fails
    publish->exportGates[1].fail(Offline());
    runSync(std::move(failing));
    // A failed export sets exportFailed but keeps the previous published result and returns to
    // ready.
    EXPECT_TRUE(model->exportFailed());
    EXPECT_EQ(model->published(), first);
    EXPECT_EQ(model->phase(), Phase::ready);
    auto succeeding = model->finish();
    // The flag is already cleared when the next export starts, before any result arrives.
    EXPECT_FALSE(model->exportFailed());
    Domain::RenderedMeme second = first;
    second.fileURL = QUrl::fromLocalFile("/output/again/meme.jpg");
    publish->exportGates[2].open(Domain::ExportOutcome{second});
    runSync(std::move(succeeding));
    EXPECT_EQ(model->published(), second);
}

TEST_F(EditorScreenTest, FinishDoesNothingUnlessReady)
{
    auto model = editorFor(CreationStart::photo("jpeg bytes"));
    // Finish before prepare has no document and must do nothing.
    runSync(model->finish()); // preparing, no document
    // A media failure leaves a document in place, so finish has to check the phase rather than
    // just the document.
    editor->mediaFails = true;
    runSync(model->prepare());
    ASSERT_EQ(model->phase(), Phase::failed);
    runSync(model->finish());
    EXPECT_TRUE(publish->exports.isEmpty());
    EXPECT_FALSE(model->exportFailed());
}

TEST_F(EditorScreenTest, AnExportThatEndsAfterTheEditorWentTouchesNothing)
{
    publish->exportWaits = true;
    auto model = preparedFor(CreationStart::photo("jpeg bytes"));
    auto exporting = model->finish();
    // Destroying the model while the export is pending cancels the token it handed to the publish
    // fake.
    model.reset();
    EXPECT_TRUE(publish->exports[0].cancel.isCancelled());
    // The task then ends with a cancellation error; completing it must not touch the destroyed
    // model, so the test passes by simply finishing.
    publish->exportGates[0].fail(Support::CancellationError());
    runSync(std::move(exporting));
}

// The real editor and publish use cases over a drafts folder: the export's files land in the output folder given
// to the publish use cases, the draft is kept by the export, and leaving with later edits saves those too.
TEST_F(EditorScreenTest, ExportKeepsTheDraftAndLeavingSavesTheLatestEdits)
{
    using namespace PublishingTesting;
    // The temporary folder holds both the drafts folder and the output folder.
    TestKit::TemporaryFolder folder;
    auto drafts = std::make_shared<FakeDrafts>(folder.filePath("Drafts"));
    auto media = std::make_shared<FakeMedia>();
    auto editorUseCases = std::make_shared<Domain::EditorUseCasesImpl>(media, drafts, nullptr, nullptr, nullptr);
    const QUrl output = QUrl::fromLocalFile(folder.filePath("Output"));
    auto publishUseCases = std::make_shared<Domain::PublishUseCasesImpl>(
        publishServices(std::make_shared<PublishingTesting::FakeRenderer>(), drafts, std::make_shared<FakePoster>(),
                        output));
    EditorScreenViewModel model(CreationStart::photo("jpeg bytes"), editorUseCases, publishUseCases, nullptr, nullptr,
                                clock);
    runSync(model.prepare());
    ASSERT_EQ(model.phase(), Phase::ready);
    const QUuid id = model.document()->id;
    // Preparing a photo start copies its bytes into the document's assets directory as
    // background.jpg.
    EXPECT_TRUE(QFileInfo::exists(model.assetsDirectory()->toLocalFile() + "/background.jpg"));

    model.addSticker(StickerSource::bundled("cat"));
    runSync(model.finish());
    ASSERT_TRUE(model.published());
    EXPECT_EQ(model.published()->fileURL.toLocalFile(),
              folder.filePath("Output/" + Support::Ids::text(id) + "/meme.jpg"));
    EXPECT_TRUE(QFileInfo::exists(model.published()->fileURL.toLocalFile()));
    // The export itself stored the draft once, equal to the document as it stands.
    ASSERT_EQ(drafts->stored.size(), 1);
    EXPECT_EQ(drafts->stored[0], *model.document());

    model.addText();
    TextEditing typed = *model.textEditing();
    typed.text = QStringLiteral("later");
    model.setTextEditing(typed);
    // Committing moves the typed text into the document, so the saved draft's caption reads
    // "later".
    model.commitText();
    runSync(model.saveDraft());
    // Saving again replaces the stored draft with the same id rather than adding a second one.
    ASSERT_EQ(drafts->stored.size(), 1);
    EXPECT_EQ(drafts->stored[0], *model.document());
    EXPECT_EQ(drafts->stored[0].captionText(), QStringLiteral("later"));
}

TEST_F(EditorScreenTest, SaveDraftHandsOverTheDocumentAsItStands)
{
    auto model = editorFor(CreationStart::photo("jpeg bytes"));
    // Before prepare there is no document, so saveDraft hands nothing to the editor.
    runSync(model->saveDraft()); // nothing to save yet
    EXPECT_TRUE(editor->drafts.isEmpty());
    runSync(model->prepare());
    model->addSticker(StickerSource::bundled("cat"));
    runSync(model->saveDraft());
    ASSERT_EQ(editor->drafts.size(), 1);
    EXPECT_EQ(editor->drafts[0], *model->document());
}

TEST_F(EditorScreenTest, TemplateBoxesAreSavedForALibraryTemplateWhenAllowed)
{
    const MemeLayer top = freeCaption("top", "TOP");
    const MemeLayer bottom = freeCaption("", "BOTTOM");
    const MemeDocument draft = draftOver(MemeBackground::fromTemplate(libraryTemplate(41)), {top, bottom});

    // With boxes not allowed, a save is ignored even though a valid measure is given.
    templates->allowsBoxes = false;
    auto refused = preparedFor(CreationStart::draft(draft));
    runSync(refused->saveTemplateBoxes({{top.id, 0.2}}));
    EXPECT_TRUE(templates->saved.isEmpty());

    templates->allowsBoxes = true;
    auto model = preparedFor(CreationStart::draft(draft));
    ASSERT_TRUE(model->canSaveTemplateBoxes());
    // No measured caption, or only measures that are no fractions: no boxes, nothing sent.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // An unknown layer id, a NaN and a negative value are all ignored; with no valid measure left
    // nothing is sent and the saved flag stays false.
    runSync(model->saveTemplateBoxes({{QUuid::createUuid(), 0.2}, {top.id, nan}, {bottom.id, -1}}));
    EXPECT_TRUE(templates->saved.isEmpty());
    EXPECT_FALSE(model->savedTemplateBoxes());

    runSync(model->saveTemplateBoxes({{top.id, 0.2}, {bottom.id, 0.25}}));
    ASSERT_EQ(templates->saved.size(), 1);
    // The second element of the saved pair is the template number passed to libraryTemplate.
    EXPECT_EQ(templates->saved[0].second, 41);
    ASSERT_EQ(templates->saved[0].first.size(), 2);
    // The bottom caption has no text, and its box carries its placeholder.
    EXPECT_EQ(templates->saved[0].first[1].text, QStringLiteral("BOTTOM"));
    EXPECT_TRUE(model->savedTemplateBoxes());

    templates->saveFails = true;
    // A failed save resets savedTemplateBoxes to false after the earlier success.
    runSync(model->saveTemplateBoxes({{top.id, 0.2}}));
    EXPECT_FALSE(model->savedTemplateBoxes());
}

TEST_F(EditorScreenTest, TheSoundPickerAppliesItsSoundToTheDocumentTheEditorHoldsThen)
{
    // Without sound use cases the model offers no sound and makes no picker, even once prepared.
    auto silent = editorFor(CreationStart::photo("jpeg bytes"), true, false);
    EXPECT_FALSE(silent->offersSound());
    runSync(silent->prepare());
    EXPECT_FALSE(silent->makeSoundPicker());

    auto model = editorFor(CreationStart::photo("jpeg bytes"));
    EXPECT_TRUE(model->offersSound());
    // A picker needs a document, so none is made before prepare.
    EXPECT_FALSE(model->makeSoundPicker()); // no document yet
    runSync(model->prepare());
    EXPECT_FALSE(model->soundURL());

    sounds->sounds = {*Domain::MemeSound::named(QStringLiteral("laugh"))};
    sounds->measured.insert(QStringLiteral("laugh"), laugh());
    auto picker = model->makeSoundPicker();
    ASSERT_TRUE(picker);
    // Each call makes a new picker rather than reusing one.
    EXPECT_NE(picker.get(), model->makeSoundPicker().get());
    // The sticker is added after the picker opened; picking must apply the sound to the document
    // the model holds now, not a copy taken when the picker was made.
    model->addSticker(StickerSource::bundled("cat")); // after the picker was opened
    QSignalSpy soundURLs(model.get(), &EditorScreenViewModel::soundURLChanged);
    EXPECT_TRUE(runSync(picker->pick(sounds->sounds[0])));
    EXPECT_EQ(model->document()->soundtrack, laugh());
    EXPECT_EQ(model->document()->layers.size(), 1); // the sticker stays
    // The sound URL comes from the sound fake and is announced by exactly one soundURLChanged.
    EXPECT_EQ(model->soundURL(), QUrl::fromLocalFile("/sounds/meme-sound-laugh.m4a"));
    EXPECT_EQ(soundURLs.count(), 1);
    // The sound choice is one undo step: undo removes the soundtrack and keeps the sticker.
    model->undo();
    EXPECT_FALSE(model->document()->soundtrack);
    EXPECT_EQ(model->document()->layers.size(), 1);

    // A picker that outlives its editor hands its sound over to nobody.
    model.reset();
    // Once the editor is gone, picking still reports success but has nothing to update.
    EXPECT_TRUE(runSync(picker->pick(sounds->sounds[0])));
}

TEST_F(EditorScreenTest, AnImportedSoundIsNotGivenToADocumentPreparedAfterThePickerOpened)
{
    // Only media fails, so a document exists and the picker can be made while the model is failed.
    editor->mediaFails = true;
    auto model = preparedFor(CreationStart::fromTemplate(libraryTemplate(1)));
    ASSERT_EQ(model->phase(), Phase::failed);
    auto picker = model->makeSoundPicker();
    ASSERT_TRUE(picker);
    editor->mediaFails = false;
    // The retry replaces the document the picker was opened for.
    runSync(model->retry());
    sounds->imported = MemeSoundtrack(MemeSoundtrack::Source::file("sound-1.m4a", "mine"), 3, 0, 1);
    EXPECT_TRUE(runSync(picker->importFile(QUrl::fromLocalFile("/home/me/mine.wav"))));
    // The imported sound belongs to the dropped document, so the new one gets no soundtrack.
    EXPECT_FALSE(model->document()->soundtrack);
}

TEST_F(EditorScreenTest, EditRecordsOneStepForAChangeAndNoneForNothing)
{
    auto model = preparedFor(CreationStart::photo("jpeg bytes"));
    QSignalSpy documents(model.get(), &EditorScreenViewModel::documentChanged);
    // An edit that leaves the document equal records no history and emits no documentChanged.
    model->edit([](MemeDocument&) {});
    EXPECT_FALSE(model->canUndo());
    EXPECT_EQ(documents.count(), 0);
    const MemeDocument before = *model->document();
    // Two field changes inside one edit make a single step, so one undo restores both and leaves
    // nothing to undo.
    model->edit([](MemeDocument& document) {
        document.effect = Domain::MemeEffect::deepFried;
        document.style = Domain::MemeStyle::topOnly;
    });
    EXPECT_EQ(documents.count(), 1);
    model->undo();
    EXPECT_EQ(model->document(), before);
    EXPECT_FALSE(model->canUndo());
}
