/*
 * Builds a set of creation view models over fakes, never starts them, and checks their starting
 * values through both the C++ accessors and the property names read by expectProperties. The first
 * test covers the composer, create, publish, drafts, describe, submit and review screens using
 * plain fakes. The second covers the editor screen and its pickers using scripted fakes and a test
 * clock. Each test ends by checking that the fakes' call records are empty; the one stated
 * exception is a single sound library read.
 */
#include "Presentation/Creation/CreateScreenViewModel.h"
#include "Presentation/Creation/DescribeMemeViewModel.h"
#include "Presentation/Creation/EditorScreenViewModel.h"
#include "Presentation/Creation/Editing/EditHistory.h"
#include "Presentation/Creation/GiphyStickerSearchViewModel.h"
#include "Presentation/Creation/MessagesComposerViewModel.h"
#include "Presentation/Creation/PublishScreenViewModel.h"
#include "Presentation/Creation/ReviewTemplatesViewModel.h"
#include "Presentation/Creation/SoundPickerViewModel.h"
#include "Presentation/Creation/StickerPickerViewModel.h"
#include "Presentation/Creation/SubmitTemplateViewModel.h"
#include "Presentation/Creation/UnpostedMemesViewModel.h"

#include "Support/Kit/TemporaryFolder.h"
#include "Support/Kit/TestClock.h"
#include "tests/Presentation/Common/PropertyTable.h"
#include "tests/Presentation/Creation/FakeCreationServices.h"

#include <gtest/gtest.h>

using namespace CreationFakes;
using namespace Presentation;
using PresentationKit::expectProperties;
using namespace std::chrono_literals;

// Creation view models built with fakes and never started show exactly their stated starting values, both as
// C++ reads them and as QML does; none of them asks a use case for anything.
TEST(CreationScreensInitialState, FreshViewModelsShowTheirStartingValues)
{
    // Fakes are held by shared pointer so their call records can be checked after every view model
    // has been built.
    auto templates = std::make_shared<FakeTemplates>();
    auto editor = std::make_shared<FakeEditor>();
    auto renderer = std::make_shared<FakeRenderer>();
    // Gives the composer a real local folder to hold as its output location.
    TestKit::TemporaryFolder output;

    // A fresh history holds no steps, so neither undo nor redo is available.
    EditHistory history;
    EXPECT_FALSE(history.canUndo());
    EXPECT_FALSE(history.canRedo());

    MessagesComposerViewModel composer(templates, editor, renderer, QUrl::fromLocalFile(output.path()));
    EXPECT_FALSE(composer.chosen());
    EXPECT_FALSE(composer.failure());
    EXPECT_EQ(composer.kind(), Domain::TemplateKind::memes);
    EXPECT_EQ(composer.state().kind(), LoadKind::loading);
    EXPECT_TRUE(composer.styles().isEmpty());
    EXPECT_TRUE(composer.positions().isEmpty());
    // Absent optionals are expected as an invalid QVariant. Lists and text are expected as empty
    // values of their own type, and enums as their names, such as "memes" and "loading".
    expectProperties(composer, {{"chosen", QVariant()},
                                {"failure", QVariant()},
                                {"isLoadingMore", false},
                                {"isPreparing", false},
                                {"isRendering", false},
                                {"selectedLine", 0},
                                {"query", QString()},
                                {"captions", QStringList()},
                                {"styles", QVariantList()},
                                {"positions", QVariantList()},
                                {"stateKind", "loading"},
                                {"kind", "memes"}});

    auto catalogue = std::make_shared<FakeCatalogue>();
    auto submissions = std::make_shared<FakeSubmissions>();
    auto clock = std::make_shared<TestKit::TestClock>();
    // One callback that answers true serves all three flag arguments.
    const auto on = [] { return true; };
    // The screen is given a 300 ms delay, measured on the test clock.
    CreateScreenViewModel create(catalogue, submissions, clock, 300ms, on, on, on);
    EXPECT_EQ(create.category(), CreateCategory::memes);
    EXPECT_EQ(create.sort(), Domain::TemplateSort::trending);
    EXPECT_EQ(create.state().kind(), LoadKind::loading);
    EXPECT_FALSE(create.route());
    EXPECT_FALSE(create.isLoadRunning());
    EXPECT_FALSE(create.hasMore());
    EXPECT_EQ(create.page(), 0);
    EXPECT_TRUE(create.favorites().isEmpty());
    EXPECT_TRUE(create.topics().isEmpty());
    // canReview and showsSorts are expected to be false even though every callback passed in
    // answers true.
    expectProperties(create, {{"category", "memes"},
                              {"sort", "trending"},
                              {"query", QString()},
                              {"stateKind", "loading"},
                              {"isLoadingMore", false},
                              {"favorites", QVariantList()},
                              {"canReview", false},
                              {"showsSorts", false},
                              {"topics", QVariantList()},
                              {"route", QVariant()}});
    // The list model behind the template grid starts with no rows.
    EXPECT_EQ(create.templatesModel()->rowCount(), 0);

    auto publish = std::make_shared<FakePublish>();
    // A default rendered meme and a photo document give the screen its input; the fifth dependency
    // is passed as null.
    PublishScreenViewModel publishing(Domain::RenderedMeme(), photoDocument(), publish,
                                      std::make_shared<FakeNotificationPrimer>(), nullptr,
                                      std::make_shared<FakeTagSearch>(), std::make_shared<RecordingSounds>(),
                                      std::make_shared<RecordingFreshPosts>());
    EXPECT_EQ(publishing.posting(), PublishScreenViewModel::Posting::idle());
    EXPECT_EQ(publishing.saving(), PublishScreenViewModel::Saving::idle);
    EXPECT_TRUE(publishing.mentionSuggestions().isEmpty());
    // canPost starts true with an empty caption, while charactersLeft has no value yet.
    expectProperties(publishing, {{"asksForNotifications", false},
                                  {"asksForReview", false},
                                  {"isPrivate", false},
                                  {"caption", QString()},
                                  {"mentionSuggestions", QVariantList()},
                                  {"popularTags", QVariantList()},
                                  {"selectedTags", QVariantList()},
                                  {"tagSuggestions", QVariantList()},
                                  {"posting", "idle"},
                                  {"postingRefusal", QVariant()},
                                  {"saving", "idle"},
                                  {"charactersLeft", QVariant()},
                                  {"canPost", true},
                                  {"postedMemeLink", QVariant()}});

    auto unposted = std::make_shared<FakeUnposted>();
    // Drafts start loading with a count of zero, without reading the unposted store.
    UnpostedMemesViewModel drafts(unposted);
    EXPECT_EQ(drafts.state().kind(), LoadKind::loading);
    EXPECT_EQ(drafts.count(), 0);
    expectProperties(drafts, {{"failure", QVariant()},
                              {"postingId", QVariant()},
                              {"toast", QVariant()},
                              {"stateKind", "loading"},
                              {"count", 0}});

    auto ideas = std::make_shared<FakeIdeas>();
    // An empty starting idea leaves the screen in its writing phase with canMake false.
    DescribeMemeViewModel describe(ideas, QString());
    EXPECT_EQ(describe.phase(), DescribeMemeViewModel::Phase::writing());
    expectProperties(describe, {{"idea", QString()},
                                {"phase", "writing"},
                                {"memes", QVariantList()},
                                {"failureMessage", QVariant()},
                                {"canMake", false}});

    // Reuses the submissions fake from the create screen; with no image chosen, canSubmit is
    // false.
    SubmitTemplateViewModel submit(submissions, QString());
    EXPECT_FALSE(submit.imageData());
    EXPECT_EQ(submit.phase(), SubmitTemplateViewModel::Phase::editing());
    expectProperties(submit, {{"imageData", QVariant()},
                              {"title", QString()},
                              {"mine", QVariantList()},
                              {"phase", "editing"},
                              {"published", QVariant()},
                              {"canSubmit", false}});

    // Review shares the same submissions fake, so the empty record checked below covers all three
    // screens that use it.
    ReviewTemplatesViewModel review(submissions);
    EXPECT_EQ(review.state().kind(), LoadKind::loading);
    EXPECT_FALSE(review.lastOutcome());
    EXPECT_FALSE(review.removedCount());
    EXPECT_EQ(review.nextPage(), 0);
    expectProperties(review, {{"lastOutcome", QVariant()},
                              {"removedCount", QVariant()},
                              {"actionFailed", false},
                              {"canRemoveDeclined", false},
                              {"decidesDirectly", false},
                              {"hasMore", false},
                              {"isLoadingMore", false},
                              {"rejectsOutright", false},
                              {"stateKind", "loading"},
                              {"outcomeMessage", QVariant()}});

    // Each fake records every request it gets; empty records show that construction alone reached
    // no service.
    EXPECT_TRUE(templates->calls.isEmpty());
    EXPECT_TRUE(publish->calls.isEmpty());
    EXPECT_TRUE(unposted->calls.isEmpty());
    EXPECT_TRUE(ideas->calls.isEmpty());
    EXPECT_TRUE(catalogue->calls.isEmpty());
    EXPECT_TRUE(submissions->calls.isEmpty());
    // The plain editor fake is checked through its starts record rather than calls.
    EXPECT_TRUE(editor->starts.isEmpty());
    EXPECT_TRUE(renderer->calls.isEmpty());
}

// The meme editor and the pickers it hands out.
TEST(CreationScreensInitialState, FreshEditorViewModelsShowTheirStartingValues)
{
    // Scripted fakes give the editor screen and its pickers services to be built against.
    auto editor = std::make_shared<ScriptedEditor>();
    auto publish = std::make_shared<ScriptedPublish>();
    auto templates = std::make_shared<ScriptedTemplateBoxes>();
    auto sounds = std::make_shared<ScriptedSounds>();
    auto clock = std::make_shared<TestKit::TestClock>();

    // Template 1 is only construction input; the checks below expect nothing derived from it yet.
    EditorScreenViewModel screen(Domain::CreationStart::fromTemplate(libraryTemplate(1)), editor, publish, templates,
                                 sounds, clock);
    EXPECT_EQ(screen.phase(), EditorScreenViewModel::Phase::preparing);
    EXPECT_FALSE(screen.assetsDirectory());
    EXPECT_FALSE(screen.document());
    EXPECT_FALSE(screen.media());
    EXPECT_FALSE(screen.published());
    EXPECT_FALSE(screen.selectedLayerId());
    EXPECT_FALSE(screen.textEditing());
    // Equality with a default history shows that construction recorded no edits.
    EXPECT_EQ(screen.history(), EditHistory());
    // The sticker picker the screen hands out starts empty as well.
    EXPECT_TRUE(screen.stickerPicker().stickers().isEmpty());
    // offersSound is the only flag here that starts true.
    expectProperties(screen, {{"phase", "preparing"},
                              {"document", QVariant()},
                              {"media", QVariant()},
                              {"assetsDirectory", QVariant()},
                              {"selectedLayerId", QVariant()},
                              {"published", QVariant()},
                              {"soundURL", QVariant()},
                              {"isEditingText", false},
                              {"editedText", QString()},
                              {"canUndo", false},
                              {"canRedo", false},
                              {"canSaveTemplateBoxes", false},
                              {"exportFailed", false},
                              {"refusedBlank", false},
                              {"savedTemplateBoxes", false},
                              {"canDeleteSelected", false},
                              {"offersSound", true}});

    // Built on the same scripted editor and clock as the screen.
    StickerPickerViewModel stickers(editor, clock);
    EXPECT_TRUE(stickers.stickers().isEmpty());
    expectProperties(stickers, {{"stickers", QVariantList()}});

    // Same 350 ms delay as the search tests; without onAppear it stays in loading and makes no
    // search.
    GiphyStickerSearchViewModel search(editor, 350ms, clock);
    EXPECT_EQ(search.state().kind(), LoadKind::loading);
    EXPECT_FALSE(search.hasMore());
    EXPECT_EQ(search.page(), 0);
    EXPECT_FALSE(search.isSearching());
    expectProperties(search, {{"query", QString()},
                              {"stateKind", "loading"},
                              {"stickers", QVariantList()},
                              {"isLoadingMore", false}});

    // Given a photo document from a jpeg start and a callback that ignores what it is handed.
    SoundPickerViewModel picker(sounds, documentFor(Domain::CreationStart::photo("jpeg")), [](const auto&) {});
    EXPECT_FALSE(picker.failure());
    expectProperties(picker, {{"failure", QVariant()}, {"isWorking", false}});
    EXPECT_EQ(sounds->libraryReads, 1); // read once, as the sheet opens

    // The scripted editor records searches in calls, so an empty record confirms the search view
    // model never searched.
    EXPECT_TRUE(editor->calls.isEmpty());
    EXPECT_TRUE(publish->exports.isEmpty());
    EXPECT_EQ(templates->boxQuestions, 0);
}
