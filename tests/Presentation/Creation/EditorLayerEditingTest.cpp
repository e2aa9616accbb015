/*
 * Tests how EditorScreenViewModel edits a meme's layers and sound: selection, caption typing,
 * fonts, layout style, stickers, pictures, moves, ordering and caption size, each checked against
 * the undo history. Every model is built over a draft of the Scene document with a ScriptedEditor,
 * and prepare() runs before any edit. The ScriptedEditor supplies the starting document and
 * imports pictures, and its flags and gates let a test make those calls fail or wait. Helpers find
 * layers by id and count undo steps by undoing and then redoing everything. The last tests run
 * random edit sequences and drive the editor through its QML-facing properties.
 */
#include "Presentation/Creation/EditorScreenViewModel.h"

#include "Support/Ids.h"
#include "Support/Kit/RunSync.h"
#include "Support/Kit/TestClock.h"
#include "tests/Presentation/Creation/FakeCreationServices.h"

#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace CreationFakes;
using Domain::CreationStart;
using Domain::LayerTransform;
using Domain::MemeBackground;
using Domain::MemeDocument;
using Domain::MemeFont;
using Domain::MemeLayer;
using Domain::MemeSoundtrack;
using Domain::MemeStyle;
using Domain::StickerSource;
using Domain::TextStyle;
using Presentation::EditorScreenViewModel;
using Presentation::TextEditing;
using TestKit::runSync;

namespace {

// These values must never be stored; tests feed them to setters and expect them to be clamped or
// ignored.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// Each layer gets a random id, so tests find Scene layers by id rather than by position.
MemeLayer layerWith(MemeLayer::Content content, MemeLayer::Placement placement,
                    std::optional<QString> placeholder = std::nullopt)
{
    return MemeLayer{QUuid::createUuid(), std::move(content), std::move(placement), std::move(placeholder)};
}

// Starts from the classic style, then sets the font, turns capitals off and sets size 0.1. The
// size and font tests measure against these values.
TextStyle arialStyle()
{
    TextStyle style = TextStyle::classic();
    style.font = MemeFont::arial();
    style.allCaps = false;
    style.size = 0.1;
    return style;
}

// A photo meme with a top caption, a free caption with a hint, a free caption without one, a sticker and a
// picture, in that order, and a sound.
struct Scene {
    MemeLayer top = layerWith(MemeLayer::Content::text("TOP", arialStyle()), MemeLayer::Placement::top());
    MemeLayer hinted = layerWith(MemeLayer::Content::text("", arialStyle()),
                                 MemeLayer::Placement::free(LayerTransform{0.5, 0.5, 0.8, 0}), QStringLiteral("HINT"));
    MemeLayer caption = layerWith(MemeLayer::Content::text("hello", arialStyle()),
                                  MemeLayer::Placement::free(LayerTransform{0.5, 0.7, 0.8, 0}));
    MemeLayer sticker = layerWith(MemeLayer::Content::sticker(StickerSource::bundled("cat")),
                                  MemeLayer::Placement::free(LayerTransform{0.3, 0.3, 0.3, 0}));
    MemeLayer picture = layerWith(MemeLayer::Content::image("layer-1.png"),
                                  MemeLayer::Placement::free(LayerTransform{0.6, 0.6, 0.4, 0}));

    // The layers are members built once per Scene, so every document() call shares their ids; only
    // the document id is new each time.
    MemeDocument document(bool withSound = true) const
    {
        MemeDocument made{QUuid::createUuid(), MemeBackground::photo("background.jpg"), MemeStyle::freeform,
                          {top, hinted, caption, sticker, picture}, Support::Date{700000000}, std::nullopt,
                          std::nullopt};
        if (withSound)
            made.soundtrack = MemeSoundtrack(MemeSoundtrack::Source::library("laugh"), 10, 1, 0.8);
        return made;
    }
};

// A linear search that returns nullptr once a layer has been deleted, which tests use to check
// that it is gone.
const MemeLayer* layerIn(const MemeDocument& document, const QUuid& id)
{
    for (const MemeLayer& layer : document.layers) {
        if (layer.id == id)
            return &layer;
    }
    return nullptr;
}

// Expects the layer to exist and to hold text, and dereferences both without checking.
double captionSize(const MemeDocument& document, const QUuid& id)
{
    return layerIn(document, id)->content.asText()->style.size;
}

// How many undo steps the history holds: undone one by one on a copy of the editor's state.
int undoSteps(EditorScreenViewModel& model)
{
    // This works on the model itself: it undoes to the bottom while counting, then redoes as many
    // steps. The model ends where it began as long as every undone step can be redone.
    int steps = 0;
    while (model.canUndo()) {
        model.undo();
        ++steps;
    }
    for (int i = 0; i < steps; ++i)
        model.redo();
    return steps;
}

class LayerEditingTest : public ::testing::Test {
protected:
    // prepare() gets the draft's document through the editor service. If that fails, the model has
    // no document (see the last tests).
    std::unique_ptr<EditorScreenViewModel> editing(const MemeDocument& document)
    {
        auto model = std::make_unique<EditorScreenViewModel>(CreationStart::draft(document), editor,
                                                             std::make_shared<ScriptedPublish>(), nullptr, nullptr,
                                                             std::make_shared<TestKit::TestClock>());
        runSync(model->prepare());
        return model;
    }

    void type(EditorScreenViewModel& model, const QString& text)
    {
        // Requires a caption edit to be open, since the optional is dereferenced; only the text
        // changes.
        TextEditing typed = *model.textEditing();
        typed.text = text;
        model.setTextEditing(typed);
    }

    Scene scene;
    // Shared so a test can script the editor before building a model and read what it recorded
    // afterwards.
    std::shared_ptr<ScriptedEditor> editor = std::make_shared<ScriptedEditor>();
};

} // namespace

// Each operation the screen offers, what it does, and that it is exactly one undo step (or none).
TEST_F(LayerEditingTest, EachOperationIsOneUndoStepThatRestoresTheDocument)
{
    struct Case {
        const char* name;
        std::function<void(EditorScreenViewModel&)> operation;
        std::function<void(const MemeDocument& before, const EditorScreenViewModel&)> check;
        // When false, the operation must leave the document unchanged with nothing to undo.
        bool recordsStep;
    };
    const QList<Case> cases{
        {"select",
         [&](EditorScreenViewModel& m) { m.editText(scene.caption); },
         [&](const MemeDocument&, const EditorScreenViewModel& m) {
             EXPECT_EQ(m.selectedLayerId(), scene.caption.id);
             // Selecting a caption opens it for typing with its current text and style. False
             // marks an existing layer, unlike a caption new from addText.
             EXPECT_EQ(m.textEditing(), TextEditing(scene.caption.id, "hello", arialStyle(), false, std::nullopt));
         },
         false},
        {"type",
         [&](EditorScreenViewModel& m) {
             m.editText(scene.caption);
             type(m, "bye");
             // The step is recorded at commit, which writes the text and closes the edit.
             m.commitText();
         },
         [&](const MemeDocument&, const EditorScreenViewModel& m) {
             EXPECT_EQ(layerIn(*m.document(), scene.caption.id)->text(), QStringLiteral("bye"));
             EXPECT_FALSE(m.textEditing());
         },
         true},
        {"font",
         [&](EditorScreenViewModel& m) {
             m.editText(scene.caption);
             m.chooseFont(MemeFont::impact());
             m.commitText();
         },
         [&](const MemeDocument&, const EditorScreenViewModel& m) {
             const auto style = *layerIn(*m.document(), scene.caption.id)->textStyle();
             EXPECT_EQ(style.font, MemeFont::impact());
             // Choosing Impact also turns capitals on, although arialStyle had them off.
             EXPECT_TRUE(style.allCaps);
         },
         true},
        {"layout style",
         [&](EditorScreenViewModel& m) {
             m.setSelectedLayerId(scene.sticker.id);
             m.changeStyle(MemeStyle::topAndBottom);
         },
         [&](const MemeDocument&, const EditorScreenViewModel& m) {
             EXPECT_EQ(m.document()->style, MemeStyle::topAndBottom);
             // Changing the layout style clears the selection.
             EXPECT_FALSE(m.selectedLayerId());
         },
         true},
        {"add sticker",
         [&](EditorScreenViewModel& m) { m.addSticker(StickerSource::remote(QUrl("https://example.com/s.png"))); },
         [&](const MemeDocument& before, const EditorScreenViewModel& m) {
             ASSERT_EQ(m.document()->layers.size(), before.layers.size() + 1);
             // The new sticker is appended as the last layer and becomes the selection.
             EXPECT_EQ(m.selectedLayerId(), m.document()->layers.last().id);
             EXPECT_TRUE(m.document()->layers.last().content.asSticker());
         },
         true},
        {"add picture",
         [&](EditorScreenViewModel& m) { runSync(m.addImage("png bytes", 0.5)); },
         [&](const MemeDocument& before, const EditorScreenViewModel& m) {
             ASSERT_EQ(m.document()->layers.size(), before.layers.size() + 1);
             EXPECT_EQ(m.selectedLayerId(), m.document()->layers.last().id);
             // The picture takes the file name the scripted import gives and the width passed in.
             // The import received the document as it was before the picture was added.
             EXPECT_EQ(m.document()->layers.last().content.asImage()->fileName, QStringLiteral("image-1.jpg"));
             EXPECT_EQ(m.document()->layers.last().transform()->width, 0.5);
             EXPECT_EQ(editor->importedInto.last(), before);
         },
         true},
        {"drag",
         [&](EditorScreenViewModel& m) { m.move(scene.sticker.id, LayerTransform{0.1, 0.9, 0.3, 0.5}); },
         [&](const MemeDocument&, const EditorScreenViewModel& m) {
             EXPECT_EQ(layerIn(*m.document(), scene.sticker.id)->transform(), (LayerTransform{0.1, 0.9, 0.3, 0.5}));
         },
         true},
        {"resize a caption",
         [&](EditorScreenViewModel& m) { m.move(scene.caption.id, LayerTransform{0.5, 0.7, 0.4, 0}); },
         [&](const MemeDocument&, const EditorScreenViewModel& m) {
             EXPECT_EQ(layerIn(*m.document(), scene.caption.id)->transform()->width, 0.4);
             // Halving the width from 0.8 to 0.4 halves the caption size from 0.1 to 0.05.
             EXPECT_DOUBLE_EQ(captionSize(*m.document(), scene.caption.id), 0.05); // follows the width
         },
         true},
        {"delete",
         [&](EditorScreenViewModel& m) {
             m.setSelectedLayerId(scene.sticker.id);
             m.deleteSelected();
         },
         [&](const MemeDocument&, const EditorScreenViewModel& m) {
             EXPECT_FALSE(layerIn(*m.document(), scene.sticker.id));
             EXPECT_FALSE(m.selectedLayerId());
         },
         true},
        {"bring forward",
         [&](EditorScreenViewModel& m) {
             m.setSelectedLayerId(scene.sticker.id);
             m.bringSelectedForward();
         },
         [&](const MemeDocument&, const EditorScreenViewModel& m) {
             // The sticker is fourth of five layers. Bringing it forward swaps it with the picture
             // so it is last; sending it backward swaps it with the caption, leaving it at index
             // 2.
             EXPECT_EQ(m.document()->layers.last().id, scene.sticker.id);
             EXPECT_EQ(m.selectedLayerId(), scene.sticker.id);
         },
         true},
        {"send backward",
         [&](EditorScreenViewModel& m) {
             m.setSelectedLayerId(scene.sticker.id);
             m.sendSelectedBackward();
         },
         [&](const MemeDocument&, const EditorScreenViewModel& m) {
             EXPECT_EQ(m.document()->layers[2].id, scene.sticker.id);
         },
         true},
        {"caption size",
         [&](EditorScreenViewModel& m) {
             m.setSelectedLayerId(scene.caption.id);
             // Three size changes in a row on one caption form one run, so the check below still
             // finds a single step.
             for (double size : {0.12, 0.15, 0.2})
                 m.sizeSelectedText(size);
         },
         [&](const MemeDocument&, const EditorScreenViewModel& m) {
             EXPECT_EQ(captionSize(*m.document(), scene.caption.id), 0.2);
         },
         true},
        {"sound start",
         [&](EditorScreenViewModel& m) {
             // Two start changes in a row likewise merge into one step, as do the two volume
             // changes below.
             m.setSoundStart(2);
             m.setSoundStart(3);
         },
         [&](const MemeDocument&, const EditorScreenViewModel& m) { EXPECT_EQ(m.document()->soundtrack->start, 3); },
         true},
        {"sound volume",
         [&](EditorScreenViewModel& m) {
             m.setSoundVolume(0.2);
             m.setSoundVolume(0.4);
         },
         [&](const MemeDocument&, const EditorScreenViewModel& m) { EXPECT_EQ(m.document()->soundtrack->volume, 0.4); },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh model per case keeps histories apart.
        auto model = editing(scene.document());
        const MemeDocument before = *model->document();
        c.operation(*model);
        const MemeDocument after = *model->document();
        c.check(before, *model);
        if (!c.recordsStep) {
            EXPECT_EQ(after, before);
            EXPECT_FALSE(model->canUndo());
            continue;
        }
        EXPECT_NE(after, before);
        // undoSteps leaves the model back at after, so the single undo and redo below start from
        // there.
        EXPECT_EQ(undoSteps(*model), 1);
        model->undo();
        EXPECT_EQ(model->document(), before);
        EXPECT_TRUE(model->canRedo());
        model->redo();
        EXPECT_EQ(model->document(), after);
    }
}

TEST_F(LayerEditingTest, ANewCaptionAndItsTextAreOneStep)
{
    // The style the scripted editor offers for a new caption.
    editor->remembered = arialStyle();
    auto model = editing(scene.document());
    const MemeDocument before = *model->document();

    // addText puts an empty caption into the document and opens it, but no step exists until
    // commit.
    model->addText();
    ASSERT_EQ(model->document()->layers.size(), before.layers.size() + 1);
    const QUuid id = model->document()->layers.last().id;
    EXPECT_EQ(model->selectedLayerId(), id);
    EXPECT_EQ(model->textEditing(), TextEditing(id, "", arialStyle(), true, std::nullopt)); // the remembered style
    EXPECT_FALSE(model->canUndo());
    type(*model, "  new  ");
    model->commitText();
    EXPECT_EQ(layerIn(*model->document(), id)->text(), QStringLiteral("  new  ")); // as typed
    // Committing a new caption with text hands its style to the editor to be remembered.
    EXPECT_EQ(editor->rememberedStyles, QList<TextStyle>{arialStyle()});
    EXPECT_EQ(undoSteps(*model), 1);

    // Undo removes the caption and its text together and clears the selection; redo brings it back
    // unselected.
    model->undo();
    EXPECT_EQ(model->document(), before);
    EXPECT_FALSE(model->selectedLayerId());
    model->redo();
    EXPECT_TRUE(layerIn(*model->document(), id));
    EXPECT_FALSE(model->selectedLayerId());
}

TEST_F(LayerEditingTest, ABlankOrCancelledNewCaptionLeavesNoTrace)
{
    auto blank = editing(scene.document());
    const MemeDocument before = *blank->document();
    // Only whitespace on a new caption counts as blank: the layer goes, nothing is recorded and no
    // style is remembered.
    blank->addText();
    type(*blank, " \n\t");
    blank->commitText();
    EXPECT_EQ(blank->document(), before);
    EXPECT_FALSE(blank->selectedLayerId());
    EXPECT_FALSE(blank->canUndo());
    EXPECT_TRUE(editor->rememberedStyles.isEmpty());

    auto cancelled = editing(scene.document());
    cancelled->addText();
    const QUuid id = *cancelled->selectedLayerId();
    type(*cancelled, "never mind");
    // Cancelling drops the new layer and the edit, but the selection keeps the id; selectedLayer()
    // finds nothing because the layer is gone.
    cancelled->cancelText();
    EXPECT_EQ(cancelled->document()->layers, scene.document().layers);
    EXPECT_FALSE(cancelled->textEditing());
    EXPECT_EQ(cancelled->selectedLayerId(), id);
    EXPECT_FALSE(cancelled->selectedLayer());
    EXPECT_FALSE(cancelled->canUndo());
}

TEST_F(LayerEditingTest, EmptyCaptionsWithAPlaceOrAHintStay)
{
    auto model = editing(scene.document());
    // The top caption has a fixed place, so emptying it keeps the layer.
    model->editText(scene.top);
    type(*model, "");
    model->commitText();
    ASSERT_TRUE(layerIn(*model->document(), scene.top.id));
    EXPECT_EQ(layerIn(*model->document(), scene.top.id)->text(), QString());

    // A free caption with a hint also stays when left blank. It becomes an untyped placeholder
    // that cannot be deleted, so deleteSelected changes nothing and keeps the selection.
    model->editText(scene.hinted);
    EXPECT_EQ(model->textEditing()->placeholder(), QStringLiteral("HINT"));
    type(*model, "   ");
    model->commitText();
    ASSERT_TRUE(layerIn(*model->document(), scene.hinted.id));
    EXPECT_TRUE(model->selectedLayer()->isUntypedPlaceholder());
    EXPECT_FALSE(model->canDeleteSelected());
    const MemeDocument kept = *model->document();
    model->deleteSelected();
    EXPECT_EQ(model->document(), kept);
    EXPECT_EQ(model->selectedLayerId(), scene.hinted.id);
}

TEST_F(LayerEditingTest, ImpactTurnsCapitalsOnAndAnotherFontLeavesThem)
{
    auto model = editing(scene.document());
    // With no caption open, choosing a font does nothing.
    model->chooseFont(MemeFont::impact()); // nothing being typed
    EXPECT_FALSE(model->textEditing());
    model->editText(scene.caption);
    model->chooseFont(MemeFont::impact());
    EXPECT_TRUE(model->textEditing()->style.allCaps);
    // Switching back to Arial changes the font but leaves capitals on.
    model->chooseFont(MemeFont::arial());
    EXPECT_EQ(model->textEditing()->style.font, MemeFont::arial());
    EXPECT_TRUE(model->textEditing()->style.allCaps);
}

TEST_F(LayerEditingTest, CaptionSizesStayWithinTheirRangeAndNoNumberIsIgnored)
{
    // Sizes are clamped to 0.0125 through 0.3, and infinities go to those ends. For example, 0.5
    // stores 0.3 and 0.001 stores 0.0125.
    const QList<std::pair<double, double>> sizes{
        {0.5, 0.3}, {0.001, 0.0125}, {0.0125, 0.0125}, {0.2, 0.2}, {infinity, 0.3}, {-infinity, 0.0125},
    };
    for (const auto& [asked, stored] : sizes) {
        SCOPED_TRACE(asked);
        auto model = editing(scene.document());
        model->setSelectedLayerId(scene.caption.id);
        model->sizeSelectedText(asked);
        EXPECT_EQ(captionSize(*model->document(), scene.caption.id), stored);
    }
    auto model = editing(scene.document());
    model->setSelectedLayerId(scene.caption.id);
    // NaN is ignored: the size stays 0.1 and no step is recorded.
    model->sizeSelectedText(notANumber);
    EXPECT_EQ(captionSize(*model->document(), scene.caption.id), 0.1);
    EXPECT_FALSE(model->canUndo());

    // A sticker has no caption size.
    model->setSelectedLayerId(scene.sticker.id);
    // The sticker has no caption size, so nothing is recorded.
    model->sizeSelectedText(0.2);
    EXPECT_FALSE(model->canUndo());
}

TEST_F(LayerEditingTest, ASliderRunIsOneStepUntilAnotherControlOrAnUndoInterrupts)
{
    auto model = editing(scene.document());
    model->setSelectedLayerId(scene.caption.id);
    // Ten sizes from 0.11 to 0.2 on one caption form one run, and undo goes straight back to 0.1.
    for (int i = 1; i <= 10; ++i)
        model->sizeSelectedText(0.1 + i * 0.01);
    EXPECT_EQ(undoSteps(*model), 1);
    model->undo();
    EXPECT_EQ(captionSize(*model->document(), scene.caption.id), 0.1);

    // Caption A, then B, then A again: three steps.
    auto captions = editing(scene.document());
    // Each caption is its own run, so a switch, even back to the first caption, starts a new step.
    for (const QUuid& id : {scene.caption.id, scene.hinted.id, scene.caption.id}) {
        captions->setSelectedLayerId(id);
        captions->sizeSelectedText(captionSize(*captions->document(), id) + 0.05);
    }
    EXPECT_EQ(undoSteps(*captions), 3);

    // Volume, volume, start, start, volume: three steps.
    auto sound = editing(scene.document());
    // Each change of key breaks the run: volume, then start, then volume again gives three steps.
    sound->setSoundVolume(0.1);
    sound->setSoundVolume(0.2);
    sound->setSoundStart(2);
    sound->setSoundStart(3);
    sound->setSoundVolume(0.3);
    EXPECT_EQ(undoSteps(*sound), 3);

    // The same value again changes nothing and the run goes on; after an undo the next change is a new step.
    auto same = editing(scene.document());
    // Repeating 0.5 changes nothing and does not break the run, so 0.5 then 0.6 is one step.
    same->setSoundVolume(0.5);
    same->setSoundVolume(0.5);
    same->setSoundVolume(0.6);
    EXPECT_EQ(undoSteps(*same), 1);
    // After the undo a new run starts: 0.6 and 0.7 make one fresh step, and recording it empties
    // the redo stack.
    same->undo();
    same->setSoundVolume(0.6);
    same->setSoundVolume(0.7);
    EXPECT_EQ(undoSteps(*same), 1);
    EXPECT_FALSE(same->canRedo());

    // No sound track: nothing to set, nothing recorded; numbers that are not finite are never stored.
    auto silent = editing(scene.document(false));
    // With no soundtrack these setters change nothing.
    silent->setSoundVolume(0.5);
    silent->setSoundStart(1);
    EXPECT_FALSE(silent->canUndo());
    // Back on the sound model, non-finite values are ignored, leaving start 3 and volume 0.3 from
    // above.
    sound->setSoundStart(notANumber);
    sound->setSoundVolume(infinity);
    EXPECT_EQ(sound->document()->soundtrack->start, 3);
    EXPECT_EQ(sound->document()->soundtrack->volume, 0.3);
}

TEST_F(LayerEditingTest, MovesThatChangeNothingRecordNothing)
{
    auto model = editing(scene.document());
    model->setSelectedLayerId(scene.picture.id);
    // The picture is already last, the top caption's place is fixed, and the third id matches no
    // layer, so none of these moves records anything.
    model->bringSelectedForward(); // already the last
    model->move(scene.top.id, LayerTransform{0.1, 0.1, 0.5, 0}); // a fixed caption
    model->move(QUuid::createUuid(), LayerTransform{0.1, 0.1, 0.5, 0});
    EXPECT_EQ(model->document()->layers, scene.document().layers);
    EXPECT_FALSE(model->canUndo());

    // A drag that produced numbers that are not finite never stores them.
    model->move(scene.sticker.id, LayerTransform{notANumber, infinity, -infinity, notANumber});
    const LayerTransform stored = *layerIn(*model->document(), scene.sticker.id)->transform();
    EXPECT_EQ(stored, (LayerTransform{0.3, 1, LayerTransform::narrowest, 0}));
}

TEST_F(LayerEditingTest, DeletingAStickerAndUndoingIt)
{
    auto model = editing(scene.document());
    model->setSelectedLayerId(scene.sticker.id);
    EXPECT_TRUE(model->canDeleteSelected());
    model->deleteSelected();
    EXPECT_FALSE(layerIn(*model->document(), scene.sticker.id));
    model->undo();
    EXPECT_TRUE(layerIn(*model->document(), scene.sticker.id));
    // Undo restores the layer but not the selection that the deletion cleared.
    EXPECT_FALSE(model->selectedLayerId()); // cleared by the deletion
}

TEST_F(LayerEditingTest, UndoKeepsASelectionThatStillExistsAndAnOpenTextEdit)
{
    auto model = editing(scene.document());
    model->setSelectedLayerId(scene.sticker.id);
    model->move(scene.sticker.id, LayerTransform{0.2, 0.2, 0.3, 0});
    // Undo keeps the selection because the selected layer still exists.
    model->undo();
    EXPECT_EQ(model->selectedLayerId(), scene.sticker.id);

    model->addSticker(StickerSource::bundled("dog"));
    model->addText();
    const QUuid caption = *model->selectedLayerId();
    type(*model, "typing");
    model->undo(); // the sticker goes; the new caption was no step yet and goes with it
    // The open edit survives with its layer id and typed text even though its layer is gone, while
    // the selection is cleared.
    EXPECT_EQ(model->document()->layers, scene.document().layers);
    EXPECT_FALSE(model->selectedLayerId());
    ASSERT_TRUE(model->textEditing());
    EXPECT_EQ(model->textEditing()->layerId(), caption);
    EXPECT_EQ(model->textEditing()->text, QStringLiteral("typing"));
}

TEST_F(LayerEditingTest, APictureImportThatFailsOrEndsAfterTheDocumentChangedAddsNothing)
{
    // A failed import leaves the layers, the selection and the history as they were.
    editor->importFails = true;
    auto failing = editing(scene.document());
    failing->setSelectedLayerId(scene.sticker.id);
    runSync(failing->addImage("png bytes", 0.5));
    EXPECT_EQ(failing->document()->layers, scene.document().layers);
    EXPECT_EQ(failing->selectedLayerId(), scene.sticker.id);
    EXPECT_FALSE(failing->canUndo());

    // A width that is no number is not imported at all.
    editor->importFails = false;
    editor->calls.clear();
    // The NaN width is rejected before any import call reaches the editor.
    runSync(failing->addImage("png bytes", notANumber));
    EXPECT_FALSE(editor->calls.contains("import"));

    // Edits made while the picture is imported stay, and the picture joins them as its own step.
    editor->importWaits = true;
    // With importWaits set, each import waits on a gate in importGates until the test opens it.
    auto model = editing(scene.document());
    auto importing = model->addImage("png bytes", 0.5);
    // The sticker added while the picture is pending stays; the picture then lands on top as a
    // second step.
    model->addSticker(StickerSource::bundled("dog"));
    editor->importGates.back().open(QStringLiteral("layer-2.png"));
    runSync(std::move(importing));
    EXPECT_EQ(model->document()->layers.last().content.asImage()->fileName, QStringLiteral("layer-2.png"));
    EXPECT_EQ(undoSteps(*model), 2);

    // The picture lies in the folder of the document it was imported into: another document does not get it.
    editor->mediaFails = true;
    // retry() replaces the document with one from makeDocument, which has a new id. When the late
    // import's gate opens, its picture belongs to the earlier document, so nothing is added.
    auto retried = editing(scene.document());
    editor->mediaFails = false;
    editor->makeDocument = [](const CreationStart&) { return Scene().document(); };
    auto late = retried->addImage("png bytes", 0.5);
    runSync(retried->retry());
    const MemeDocument replaced = *retried->document();
    editor->importGates.back().open(QStringLiteral("layer-3.png"));
    runSync(std::move(late));
    EXPECT_EQ(retried->document(), replaced);
    EXPECT_FALSE(retried->selectedLayerId());
}

TEST_F(LayerEditingTest, WithoutADocumentOnlyTheSelectionAndTextEditChange)
{
    // With startFails set, prepare() leaves the model without a document.
    editor->startFails = true;
    auto model = editing(scene.document());
    ASSERT_FALSE(model->document());
    model->setSelectedLayerId(scene.sticker.id);
    // Adding a sticker without a document clears the selection set just before and adds nothing.
    model->addSticker(StickerSource::bundled("cat"));
    EXPECT_FALSE(model->selectedLayerId());
    model->addText();
    model->undo();
    model->setSoundVolume(0.5);
    model->editText(scene.caption);
    EXPECT_TRUE(model->textEditing());
    model->commitText(); // stays open without a document
    EXPECT_TRUE(model->textEditing());
    model->cancelText();
    EXPECT_FALSE(model->textEditing());
    EXPECT_FALSE(model->document());
    EXPECT_FALSE(model->canUndo());
}

// Any sequence of edits, undone completely, gives back the document the editor started with, byte for byte
// in its stored form; redone completely, it gives back the last one. No edit stores a number that is not finite.
TEST_F(LayerEditingTest, UndoingEveryEditOfARandomSequenceRestoresTheStartingDocument)
{
    // One draw in eight takes one of these edge values instead of a number in range.
    const QList<double> oddNumbers{notANumber, infinity, -infinity, 1e300, -1e300, 0};
    for (quint32 seed = 1; seed <= 25; ++seed) {
        SCOPED_TRACE(seed);
        QRandomGenerator random(seed);
        auto model = editing(scene.document());
        const std::string start = QJsonDocument(model->document()->toJson()).toJson().toStdString();
        // Returns an odd value one time in eight, otherwise a uniform number between low and high.
        const auto anyNumber = [&](double low, double high) {
            return random.bounded(8) == 0 ? oddNumbers[random.bounded(int(oddNumbers.size()))]
                                          : low + random.generateDouble() * (high - low);
        };
        // Reads the current layers on each call, since the edits keep changing them.
        const auto anyLayer = [&]() -> std::optional<QUuid> {
            const auto& layers = model->document()->layers;
            if (layers.isEmpty())
                return std::nullopt;
            return layers[random.bounded(int(layers.size()))].id;
        };

        for (int step = 0; step < 40; ++step) {
            switch (random.bounded(13)) {
            case 0:
                model->addText();
                // One new caption in three is blank and vanishes on commit; one in four is
                // cancelled instead.
                type(*model, random.bounded(3) == 0 ? QStringLiteral("  ") : QStringLiteral("line %1").arg(step));
                random.bounded(4) == 0 ? model->cancelText() : model->commitText();
                break;
            case 1:
                // Only text layers can be opened for typing.
                if (const auto id = anyLayer(); id && layerIn(*model->document(), *id)->content.asText()) {
                    model->editText(*layerIn(*model->document(), *id));
                    type(*model, QStringLiteral("edited %1").arg(step));
                    model->chooseFont(random.bounded(2) ? MemeFont::impact() : MemeFont::arial());
                    model->commitText();
                }
                break;
            case 2:
                model->addSticker(StickerSource::bundled(QStringLiteral("s%1").arg(step)));
                break;
            case 3:
                runSync(model->addImage("png bytes", anyNumber(0.1, 1)));
                break;
            case 4:
                if (const auto id = anyLayer())
                    model->move(*id, LayerTransform{anyNumber(0, 1), anyNumber(0, 1), anyNumber(0.08, 1.5),
                                                    anyNumber(-3, 3)});
                break;
            case 5:
                // Picks one of the first four entries of allMemeStyles.
                model->changeStyle(Domain::allMemeStyles[random.bounded(4)]);
                break;
            case 6:
                model->setSelectedLayerId(anyLayer());
                model->sizeSelectedText(anyNumber(0, 0.4));
                break;
            case 7:
                model->setSelectedLayerId(anyLayer());
                model->deleteSelected();
                break;
            case 8:
                model->setSelectedLayerId(anyLayer());
                random.bounded(2) ? model->bringSelectedForward() : model->sendSelectedBackward();
                break;
            case 9:
                model->setSoundStart(anyNumber(0, 10));
                break;
            case 10:
                model->setSoundVolume(anyNumber(0, 1));
                break;
            case 11:
                // edit() applies an arbitrary change through the model, here the effect, and it
                // must undo like the rest.
                model->edit([&](MemeDocument& document) {
                    document.effect = Domain::allMemeEffects[random.bounded(int(Domain::allMemeEffects.size()))];
                });
                break;
            case 12:
                // An undo in the middle of the sequence, and sometimes its redo.
                model->undo();
                if (random.bounded(2))
                    model->redo();
                break;
            }
            // What is stored reads back equal: a number that is not finite would not.
            EXPECT_EQ(MemeDocument::fromJson(model->document()->toJson()), *model->document()) << "step " << step;
        }
        // An undo among the last edits leaves steps to redo: the end is where they all lead.
        while (model->canRedo())
            model->redo();
        const std::string end = QJsonDocument(model->document()->toJson()).toJson().toStdString();
        while (model->canUndo())
            model->undo();
        // Full undo must reproduce the starting JSON exactly, and full redo the end.
        EXPECT_EQ(QJsonDocument(model->document()->toJson()).toJson().toStdString(), start);
        while (model->canRedo())
            model->redo();
        EXPECT_EQ(QJsonDocument(model->document()->toJson()).toJson().toStdString(), end);
    }
}

// What QML reads and writes: layer ids as text (null for none), the caption being typed, and the operations by name.
TEST_F(LayerEditingTest, TheScreenDrivesTheEditorThroughItsProperties)
{
    auto model = editing(scene.document());
    // Support::Ids::text gives the text form of a layer id that QML reads and writes.
    const QString sticker = Support::Ids::text(scene.sticker.id);
    // setProperty returns true because selectedLayerId is a declared property; its setter parses
    // the text.
    EXPECT_TRUE(model->setProperty("selectedLayerId", sticker));
    EXPECT_EQ(model->selectedLayerId(), scene.sticker.id);
    EXPECT_EQ(model->property("selectedLayerId"), sticker);
    EXPECT_TRUE(model->property("canDeleteSelected").toBool());
    model->setProperty("selectedLayerId", QVariant());
    EXPECT_FALSE(model->selectedLayerId());
    // Text that is not an id clears the selection.
    model->setProperty("selectedLayerId", QStringLiteral("not an id"));
    EXPECT_FALSE(model->selectedLayerId());

    QSignalSpy edits(model.get(), &EditorScreenViewModel::textEditingChanged);
    model->editCaption(Support::Ids::text(scene.caption.id));
    EXPECT_TRUE(model->property("isEditingText").toBool());
    EXPECT_EQ(model->property("editedText"), QStringLiteral("hello"));
    model->setProperty("editedText", QStringLiteral("typed in QML"));
    // The font is chosen by its PostScript name.
    model->chooseFontNamed(MemeFont::impact().postScriptName);
    model->commitCaption();
    EXPECT_EQ(edits.count(), 4); // opened, typed, font, closed
    EXPECT_EQ(layerIn(*model->document(), scene.caption.id)->text(), QStringLiteral("typed in QML"));
    EXPECT_EQ(layerIn(*model->document(), scene.caption.id)->textStyle()->font, MemeFont::impact());

    // moveLayer takes the id as text and four numbers in LayerTransform order.
    model->moveLayer(sticker, 0.2, 0.8, 0.5, 0);
    EXPECT_EQ(layerIn(*model->document(), scene.sticker.id)->transform(), (LayerTransform{0.2, 0.8, 0.5, 0}));
    // An unknown style name changes nothing and records nothing.
    model->changeStyleNamed(QStringLiteral("no such style"));
    EXPECT_EQ(model->document()->style, MemeStyle::freeform);
    model->changeStyleNamed(QStringLiteral("topAndBottom"));
    EXPECT_EQ(model->document()->style, MemeStyle::topAndBottom);
    // The three steps are the caption commit, the move and the style change.
    EXPECT_EQ(undoSteps(*model), 3);
}
