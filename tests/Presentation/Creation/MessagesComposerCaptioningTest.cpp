/*
 * Tests the caption screen of the composer. Choosing a template asks the editor for a document,
 * and each text layer of that document becomes one editable line with its own caption, style,
 * optional vertical position and placeholder. The preview merges these edits back into the
 * document's layers, and render() sends the prepared document to the renderer, which writes into a
 * new folder under the output folder. Helpers build text and sticker layers and whole documents,
 * and the fixture's chooseWith answers the editor's pending request so a test starts on the
 * caption screen.
 */
#include "Presentation/Creation/MessagesComposerViewModel.h"

#include "Support/Ids.h"
#include "Support/Kit/RunSync.h"
#include "Support/Kit/TemporaryFolder.h"
#include "tests/Presentation/Creation/FakeCreationServices.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace CreationFakes;
using Domain::LayerTransform;
using Domain::MemeDocument;
using Domain::MemeLayer;
using Domain::MemeStyle;
using Domain::Template;
using Domain::TextStyle;
using Presentation::MessagesComposerViewModel;
using TestKit::runSync;

namespace {

// Each call creates a fresh UUID, so layers built with equal arguments are still distinct layers.
// The placeholder is optional and defaults to none.
MemeLayer caption(MemeLayer::Placement placement, std::optional<QString> placeholder = std::nullopt,
                  QString text = {}, TextStyle style = TextStyle::classic())
{
    return MemeLayer{QUuid::createUuid(), MemeLayer::Content::text(std::move(text), std::move(style)),
                     std::move(placement), std::move(placeholder)};
}

// A sticker is a layer with no text, so it never becomes a caption line, although it still appears
// in the preview.
MemeLayer sticker()
{
    return MemeLayer{QUuid::createUuid(), MemeLayer::Content::sticker(Domain::StickerSource::bundled("cat.png")),
                     MemeLayer::Placement::free(LayerTransform{0.5, 0.5, 0.3, 0}), std::nullopt};
}

// The date is fixed, so two documents built from the same layers differ only in their ids.
MemeDocument documentOver(const Template& over, QList<MemeLayer> layers, MemeStyle style = MemeStyle::topAndBottom)
{
    return MemeDocument{QUuid::createUuid(), Domain::MemeBackground::fromTemplate(over), style, std::move(layers),
                        Support::Date{700000000}, std::nullopt, std::nullopt};
}

QList<MemeLayer> topAndBottom()
{
    return {caption(MemeLayer::Placement::top()), caption(MemeLayer::Placement::bottom())};
}

// Differs from the classic style in both size and fill, so a mix-up between styles is visible.
TextStyle bigRed()
{
    TextStyle style = TextStyle::classic();
    style.size = 0.2;
    style.fill = Domain::RGBAColor{1, 0, 0, 1};
    return style;
}

class ComposerCaptioning : public ::testing::Test {
protected:
    // Chooses `chosen` and answers its preparation with a document of `layers`.
    MemeDocument chooseWith(const Template& chosen, QList<MemeLayer> layers, MemeStyle style = MemeStyle::topAndBottom)
    {
        const MemeDocument document = documentOver(chosen, std::move(layers), style);
        // The editor request stays pending until it is opened with the document below.
        auto task = composer.choose(chosen);
        editor->documents.back().open(document);
        runSync(std::move(task));
        return document;
    }

    // Returns nullopt whenever the model refuses to render or rendering fails.
    std::optional<QUrl> render()
    {
        auto task = composer.render();
        return runSync(std::move(task));
    }

    const Template a = libraryTemplate(1, "A");
    const Template b = libraryTemplate(2, "B");
    std::shared_ptr<FakeTemplates> templates = std::make_shared<FakeTemplates>();
    std::shared_ptr<FakeEditor> editor = std::make_shared<FakeEditor>();
    std::shared_ptr<FakeRenderer> renderer = std::make_shared<FakeRenderer>();
    TestKit::TemporaryFolder output;
    MessagesComposerViewModel composer{templates, editor, renderer, QUrl::fromLocalFile(output.path())};
};

} // namespace

TEST_F(ComposerCaptioning, ChoosingMakesOneLinePerCaptionLayer)
{
    composer.setSelectedLine(2);
    const MemeDocument document = documentOver(
        a, {caption(MemeLayer::Placement::top()), sticker(),
            caption(MemeLayer::Placement::bottom(), std::nullopt, QStringLiteral("typed"), bigRed())});
    auto task = composer.choose(a);
    EXPECT_EQ(composer.chosen(), a);
    // The chosen template is shown at once, while its document is still being prepared and nothing
    // can be sent.
    EXPECT_TRUE(composer.isPreparing());
    EXPECT_FALSE(composer.canSend());
    editor->documents.back().open(document);
    runSync(std::move(task));

    ASSERT_EQ(editor->starts.size(), 1);
    EXPECT_EQ(editor->starts[0], Domain::CreationStart::fromTemplate(a));
    // The sticker in the middle is skipped, so the two text layers give two lines. Their captions
    // and styles come from the layers, and no positions are set.
    EXPECT_EQ(composer.captions(), (QStringList{"", "typed"}));
    EXPECT_EQ(composer.styles(), (QList<TextStyle>{TextStyle::classic(), bigRed()}));
    EXPECT_EQ(composer.positions(), (QList<std::optional<double>>{std::nullopt, std::nullopt}));
    EXPECT_EQ(composer.selectedLine(), 0);
    EXPECT_FALSE(composer.isPreparing());
    // Sending is allowed because one line already holds non-blank text ("typed"), even though the
    // first line is empty.
    EXPECT_TRUE(composer.canSend());
    // The preview keeps all three layers, the sticker included.
    EXPECT_EQ(composer.previewLayers().size(), 3);

    // back() clears every value belonging to the chosen template and resets the preview style to
    // its default.
    composer.back();
    EXPECT_FALSE(composer.chosen().has_value());
    EXPECT_TRUE(composer.captions().isEmpty());
    EXPECT_TRUE(composer.styles().isEmpty());
    EXPECT_TRUE(composer.positions().isEmpty());
    EXPECT_TRUE(composer.previewLayers().isEmpty());
    EXPECT_EQ(composer.previewStyle(), MemeStyle::topAndBottom);
}

TEST_F(ComposerCaptioning, PlaceholdersComeFromTheDocumentOrTheLineCount)
{
    struct Case {
        QList<MemeLayer> layers;
        QStringList hints;
    };
    // Exactly a top line and a bottom line give "TOP TEXT" and "BOTTOM TEXT". Any other set of
    // lines is numbered from 1. A placeholder stored in the document replaces the default for its
    // own line only.
    const Case cases[] = {
        {topAndBottom(), {"TOP TEXT", "BOTTOM TEXT"}},
        {{caption(MemeLayer::Placement::top()), caption(MemeLayer::Placement::bottom()),
          caption(MemeLayer::Placement::band())},
         {"Text 1", "Text 2", "Text 3"}},
        {{caption(MemeLayer::Placement::band())}, {"Text 1"}},
        {{caption(MemeLayer::Placement::top(), QStringLiteral("When the code compiles")),
          caption(MemeLayer::Placement::bottom())},
         {"When the code compiles", "BOTTOM TEXT"}},
        {{sticker()}, {}},
    };
    for (const Case& c : cases) {
        // The document style is freeform in every case, so the hints depend on the layers'
        // placements, not on the style.
        chooseWith(a, c.layers, MemeStyle::freeform);
        EXPECT_EQ(composer.placeholders(), c.hints);
        EXPECT_EQ(composer.property("placeholders").toStringList(), c.hints);
        composer.back();
    }
}

TEST_F(ComposerCaptioning, OnlyThePreparationOfTheTemplateOnScreenApplies)
{
    const MemeDocument forA = documentOver(a, {caption(MemeLayer::Placement::band())});
    const MemeDocument forB = documentOver(b, topAndBottom());
    enum class Late { succeeds, fails };
    for (const Late late : {Late::succeeds, Late::fails}) {
        for (const bool bFirst : {true, false}) {
            auto fakes = std::make_shared<FakeEditor>();
            MessagesComposerViewModel model(templates, fakes, renderer, QUrl::fromLocalFile(output.path()));
            // documents[0] answers the request for a and documents[1] the request for b. Each of
            // the four cases varies the order and whether a's late answer succeeds.
            auto choosingA = model.choose(a);
            auto choosingB = model.choose(b);
            if (bFirst)
                fakes->documents[1].open(forB);
            if (late == Late::succeeds)
                fakes->documents[0].open(forA);
            else
                fakes->documents[0].fail(Offline());
            if (!bFirst)
                fakes->documents[1].open(forB);
            runSync(std::move(choosingA));
            runSync(std::move(choosingB));
            // In all four cases only b's document applies, and a late failure for a neither shows
            // a message nor clears the preparing flag early.
            EXPECT_EQ(model.chosen(), b);
            EXPECT_EQ(model.captions(), (QStringList{"", ""}));
            EXPECT_EQ(model.placeholders(), (QStringList{"TOP TEXT", "BOTTOM TEXT"}));
            EXPECT_FALSE(model.failure().has_value());
            EXPECT_FALSE(model.isPreparing());
        }
    }

    // Going back while preparing shows the grid at once and drops the late document.
    auto choosing = composer.choose(a);
    composer.back();
    EXPECT_FALSE(composer.chosen().has_value());
    editor->documents.back().open(forA);
    runSync(std::move(choosing));
    EXPECT_FALSE(composer.chosen().has_value());
    EXPECT_TRUE(composer.captions().isEmpty());
    EXPECT_TRUE(composer.previewLayers().isEmpty());
}

TEST_F(ComposerCaptioning, AFailedPreparationReturnsToTheGridWithAMessage)
{
    // A successful first choice shows that a failed second choice does not fall back to the
    // earlier template.
    chooseWith(b, topAndBottom());
    auto task = composer.choose(a);
    editor->documents.back().fail(Offline());
    runSync(std::move(task));
    EXPECT_FALSE(composer.chosen().has_value());
    EXPECT_FALSE(composer.isPreparing());
    EXPECT_EQ(composer.failure(), QStringLiteral("Couldn't open that one. Try another."));
    EXPECT_EQ(composer.property("failure").toString(), QStringLiteral("Couldn't open that one. Try another."));

    // The alert clears it by writing null.
    composer.setProperty("failure", QVariant::fromValue(nullptr));
    EXPECT_FALSE(composer.failure().has_value());
    EXPECT_TRUE(composer.property("failure").isNull());
}

TEST_F(ComposerCaptioning, PlacingALineClampsItsCentre)
{
    chooseWith(a, topAndBottom());
    // Each pair is a requested centre and the stored one. Centres are clamped to the range 0.04 to
    // 0.96, so -2 is stored as 0.04 and 0.97 as 0.96.
    const std::pair<double, double> cases[] = {
        {0, 0.04}, {1, 0.96}, {0.96, 0.96}, {0.04, 0.04}, {0.5, 0.5}, {-2, 0.04}, {0.97, 0.96},
    };
    QSignalSpy positions(&composer, &MessagesComposerViewModel::positionsChanged);
    for (const auto& [centerY, placed] : cases) {
        composer.place(1, centerY);
        EXPECT_EQ(composer.positions().value(1), placed) << centerY;
    }
    // Seven placements give seven notifications, including the one that stores 0.96 again.
    EXPECT_EQ(positions.count(), qsizetype(std::size(cases))) << "every placement notifies, equal or not";

    // Lines that don't exist and centres that are not finite numbers change nothing.
    composer.place(5, 0.5);
    composer.place(-1, 0.5);
    composer.place(1, qQNaN());
    composer.place(1, qInf());
    EXPECT_EQ(positions.count(), qsizetype(std::size(cases)));
    EXPECT_EQ(composer.positions().value(1), 0.96);
    EXPECT_EQ(composer.positions().value(0), std::nullopt);
    // A line that was never placed reads as null in QML.
    EXPECT_TRUE(composer.property("positions").toList().value(0).isNull());
}

TEST_F(ComposerCaptioning, ThePreviewShowsTrimmedCaptionsStylesAndPlacements)
{
    // A free layer keeps its own transform, and placing it changes only the second value.
    const MemeLayer freeLine = caption(MemeLayer::Placement::free(LayerTransform{0.3, 0.2, 0.6, 0.25}));
    const MemeLayer topLine = caption(MemeLayer::Placement::top());
    const MemeLayer untouched = caption(MemeLayer::Placement::bottom(), std::nullopt, QStringLiteral("own"));
    chooseWith(a, {freeLine, sticker(), topLine, untouched}, MemeStyle::freeform);
    EXPECT_EQ(composer.previewStyle(), MemeStyle::freeform);

    // Only the first two lines are given captions. The leading and trailing whitespace is trimmed
    // in the preview but not in what captions() returns.
    composer.setCaptions({QStringLiteral("  hello \n"), QStringLiteral("world")}); // the third line keeps its text
    composer.setStyles({bigRed()}); // the second line keeps its own style
    composer.place(0, 0.7);
    composer.place(1, 0.1);

    const QList<MemeLayer> layers = composer.previewLayers();
    ASSERT_EQ(layers.size(), 4);
    EXPECT_EQ(layers[0].text(), QStringLiteral("hello"));
    EXPECT_EQ(layers[0].textStyle(), bigRed());
    EXPECT_EQ(layers[0].transform(), (LayerTransform{0.3, 0.7, 0.6, 0.25}));
    EXPECT_EQ(layers[2].text(), QStringLiteral("world"));
    EXPECT_EQ(layers[2].textStyle(), TextStyle::classic());
    EXPECT_EQ(layers[2].transform(), (LayerTransform{0.5, 0.1, 0.94, 0}));
    // The third line received no caption, style or position, so its layer is unchanged, id
    // included.
    EXPECT_EQ(layers[3], untouched);
    EXPECT_EQ(composer.captions().value(0), QStringLiteral("  hello \n")) << "captions stay as typed";
}

TEST_F(ComposerCaptioning, RenderReturnsTheGIFCopyFromANewUpperCaseFolder)
{
    chooseWith(a, topAndBottom());
    composer.setCaptions({QStringLiteral(" top "), QString()});
    // The fake renderer writes either a GIF or an MP4, and render() returns the path of whichever
    // file was written.
    for (const bool writesGIF : {true, false}) {
        renderer->writesGIF = writesGIF;
        const std::optional<QUrl> file = render();
        ASSERT_TRUE(file.has_value());
        const FakeRenderer::Call& call = renderer->calls.last();

        const QFileInfo folder(call.output.toLocalFile());
        EXPECT_TRUE(folder.isDir());
        EXPECT_EQ(folder.dir().absolutePath(), QDir(output.path()).absolutePath());
        // The folder name must parse as an id and match its upper-case text form exactly.
        const auto folderId = Support::Ids::parse(folder.fileName());
        ASSERT_TRUE(folderId.has_value()) << folder.fileName().toStdString();
        EXPECT_EQ(folder.fileName(), Support::Ids::text(*folderId)) << "upper-case UUID text";
        EXPECT_EQ(file->toLocalFile(), folder.filePath() + (writesGIF ? "/meme.gif" : "/meme.mp4"));

        EXPECT_FALSE(call.watermark);
        // The renderer receives the editor's media and assets, and a document with trimmed text
        // that equals the last document the editor prepared.
        EXPECT_EQ(call.media, editor->media);
        EXPECT_EQ(call.assets, *editor->assets);
        EXPECT_EQ(call.document.layers[0].text(), QStringLiteral("top"));
        EXPECT_EQ(editor->prepared.last(), call.document);
    }
    // Two renders of the same captions still go to two separate folders.
    EXPECT_NE(renderer->calls[0].output, renderer->calls[1].output) << "every render has its own folder";
    EXPECT_EQ(composer.chosen(), a) << "the caller goes back after sending";
    EXPECT_FALSE(composer.failure().has_value());
}

TEST_F(ComposerCaptioning, RenderFailuresLeaveTheCaptionScreenWithAMessage)
{
    struct Case {
        const char* name;
        std::function<void(FakeEditor&, FakeRenderer&)> breakIt;
    };
    // Each case breaks one step of rendering: the editor's media, the editor's assets (cleared),
    // or the renderer itself.
    const Case cases[] = {
        {"media", [](FakeEditor& e, FakeRenderer&) { e.mediaFails = true; }},
        {"assets", [](FakeEditor& e, FakeRenderer&) { e.assets.reset(); }},
        {"renderer", [](FakeEditor&, FakeRenderer& r) { r.fails = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto brokenEditor = std::make_shared<FakeEditor>();
        auto brokenRenderer = std::make_shared<FakeRenderer>();
        c.breakIt(*brokenEditor, *brokenRenderer);
        MessagesComposerViewModel model(templates, brokenEditor, brokenRenderer, QUrl::fromLocalFile(output.path()));
        auto choosing = model.choose(a);
        brokenEditor->documents.back().open(documentOver(a, topAndBottom()));
        runSync(std::move(choosing));
        model.setCaption(0, QStringLiteral("hi"));

        auto rendering = model.render();
        EXPECT_EQ(runSync(std::move(rendering)), std::nullopt);
        // Any of the three failures gives the same message, and the caption screen stays as it
        // was, with the typed captions kept.
        EXPECT_EQ(model.failure(), QStringLiteral("Couldn't make that meme. Try again."));
        EXPECT_FALSE(model.isRendering());
        EXPECT_EQ(model.chosen(), a);
        EXPECT_EQ(model.captions(), (QStringList{"hi", ""}));
    }
}

TEST_F(ComposerCaptioning, NothingIsRenderedWithoutACaptionOrTwiceAtOnce)
{
    chooseWith(a, topAndBottom());
    // Lines that hold only whitespace count as empty, so render() returns nullopt at once without
    // preparing a document or showing a failure.
    composer.setCaptions({QStringLiteral("   "), QStringLiteral("\n\t")});
    EXPECT_FALSE(composer.canSend());
    EXPECT_EQ(render(), std::nullopt);
    EXPECT_TRUE(editor->prepared.isEmpty());
    EXPECT_FALSE(composer.failure().has_value());

    composer.setCaption(1, QStringLiteral("go"));
    // The gate holds the editor's media request, so the first render stays in flight until the
    // gate is opened.
    editor->mediaGate.emplace();
    auto first = composer.render();
    EXPECT_TRUE(composer.isRendering());
    EXPECT_FALSE(composer.canSend());
    // A render started while another is running returns nullopt at once. Only the first render
    // reaches the renderer.
    auto second = composer.render();
    EXPECT_EQ(runSync(std::move(second)), std::nullopt);
    editor->mediaGate->open();
    EXPECT_TRUE(runSync(std::move(first)).has_value());
    EXPECT_EQ(renderer->calls.size(), 1);
    EXPECT_FALSE(composer.isRendering());
    EXPECT_TRUE(composer.canSend());
}

TEST_F(ComposerCaptioning, EditsNotifyAsObserversExpect)
{
    chooseWith(a, topAndBottom());
    QSignalSpy captions(&composer, &MessagesComposerViewModel::captionsChanged);
    QSignalSpy styles(&composer, &MessagesComposerViewModel::stylesChanged);
    QSignalSpy selected(&composer, &MessagesComposerViewModel::selectedLineChanged);
    QSignalSpy canSend(&composer, &MessagesComposerViewModel::canSendChanged);
    QSignalSpy preview(&composer, &MessagesComposerViewModel::previewLayersChanged);

    composer.setCaptions({QString(), QString()});
    composer.setStyles({TextStyle::classic(), TextStyle::classic()});
    composer.setSelectedLine(0);
    EXPECT_EQ(captions.count() + styles.count() + selected.count() + canSend.count() + preview.count(), 0)
        << "equal values do not notify";

    // The first non-blank caption changes captions, canSend (from false to true) and the preview,
    // each notifying once.
    composer.setCaption(0, QStringLiteral("hi"));
    EXPECT_EQ(captions.count(), 1);
    EXPECT_EQ(canSend.count(), 1);
    EXPECT_EQ(preview.count(), 1);
    EXPECT_TRUE(composer.canSend());

    // In place, a style edit notifies even when it changes nothing.
    composer.editStyle(0, [](TextStyle&) {});
    composer.setStyleSize(1, 0.05);
    composer.setStyleFill(1, 0, 0, 1, 1);
    composer.setStyleSize(7, 0.05);
    EXPECT_EQ(styles.count(), 3);
    EXPECT_EQ(composer.styles()[1].size, 0.05);
    EXPECT_EQ(composer.styles()[1].fill, (Domain::RGBAColor{0, 0, 1, 1}));
    // QML reads a style as a map, with its fill as a nested map of colour channels.
    const QVariantMap shown = composer.property("styles").toList().value(1).toMap();
    EXPECT_EQ(shown.value("size").toDouble(), 0.05);
    EXPECT_EQ(shown.value("fill").toMap().value("blue").toDouble(), 1.0);
}
