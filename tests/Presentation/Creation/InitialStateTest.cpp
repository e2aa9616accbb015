#include "Presentation/Creation/Editing/EditHistory.h"
#include "Presentation/Creation/MessagesComposerViewModel.h"

#include "Support/Kit/TemporaryFolder.h"
#include "tests/Presentation/Common/PropertyTable.h"
#include "tests/Presentation/Creation/FakeCreationServices.h"

#include <gtest/gtest.h>

using namespace CreationFakes;
using namespace Presentation;
using PresentationKit::expectProperties;

// Creation view models built with fakes and never started show exactly their stated starting values, both as
// C++ reads them and as QML does; none of them asks a use case for anything.
TEST(CreationScreensInitialState, FreshViewModelsShowTheirStartingValues)
{
    auto templates = std::make_shared<FakeTemplates>();
    auto editor = std::make_shared<FakeEditor>();
    auto renderer = std::make_shared<FakeRenderer>();
    TestKit::TemporaryFolder output;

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

    EXPECT_TRUE(templates->calls.isEmpty());
    EXPECT_TRUE(editor->starts.isEmpty());
    EXPECT_TRUE(renderer->calls.isEmpty());
}
