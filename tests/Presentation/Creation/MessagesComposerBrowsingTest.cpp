/*
 * Tests the template grid of the composer view model: how the first page is picked from search,
 * browse or the promoted list, how paging starts as templates near the end appear, how answers for
 * a kind or query that has since changed are dropped, and which properties notify QML. Requests
 * made through the fakes stay pending until a test opens or fails them. Only then does runSync
 * drive the returned task to its end. The fixture shares one model over one set of fakes, and
 * tests that need a fresh call log build their own model.
 */
#include "Presentation/Creation/MessagesComposerViewModel.h"

#include "Support/Kit/RunSync.h"
#include "Support/Kit/TemporaryFolder.h"
#include "tests/Presentation/Creation/FakeCreationServices.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace CreationFakes;
using Domain::Template;
using Domain::TemplateKind;
using Domain::TemplatePage;
using Presentation::LoadKind;
using Presentation::MessagesComposerViewModel;
using TestKit::runSync;

namespace {

// Members are initialised in declaration order, so the fakes and the output folder exist before
// the model that is given them.
class ComposerBrowsing : public ::testing::Test {
protected:
    // Starts a first-page load, answers its one request with `page` and ends it.
    void loadWith(const TemplatePage& page)
    {
        // The load leaves one pending page request in the fake, and it must be answered before the
        // task is run to completion.
        auto task = composer.load();
        templates->lastPage().open(page);
        runSync(std::move(task));
    }

    // Any state other than ready reads as an empty list, so assertions can compare whole grids
    // without unwrapping.
    QList<Template> grid() const { return composer.state().value().value_or(QList<Template>{}); }

    std::shared_ptr<FakeTemplates> templates = std::make_shared<FakeTemplates>();
    std::shared_ptr<FakeEditor> editor = std::make_shared<FakeEditor>();
    TestKit::TemporaryFolder output;
    MessagesComposerViewModel composer{templates, editor, std::make_shared<FakeRenderer>(),
                                       QUrl::fromLocalFile(output.path())};
};

} // namespace

TEST_F(ComposerBrowsing, StartsEmptyAndLoadsNothingByItself)
{
    // Memes is the starting kind, and the state reads loading before any load has been asked for.
    EXPECT_EQ(composer.kind(), TemplateKind::memes);
    EXPECT_EQ(composer.query(), QString());
    EXPECT_EQ(composer.state().kind(), LoadKind::loading);
    EXPECT_FALSE(composer.isLoadingMore());
    EXPECT_FALSE(composer.chosen().has_value());
    EXPECT_TRUE(composer.captions().isEmpty());
    EXPECT_TRUE(composer.styles().isEmpty());
    EXPECT_TRUE(composer.positions().isEmpty());
    EXPECT_EQ(composer.selectedLine(), 0);
    EXPECT_FALSE(composer.isPreparing());
    EXPECT_FALSE(composer.isRendering());
    EXPECT_FALSE(composer.failure().has_value());
    EXPECT_FALSE(composer.canSend());
    EXPECT_EQ(composer.previewStyle(), Domain::MemeStyle::topAndBottom);
    EXPECT_TRUE(composer.previewLayers().isEmpty());
    // Constructing the model makes no request; the first request comes from load().
    EXPECT_TRUE(templates->calls.isEmpty());

    // What QML reads: absent values are null, never empty text.
    EXPECT_TRUE(composer.property("failure").isNull());
    EXPECT_TRUE(composer.property("chosen").isNull());
    // Enum values reach QML as their lower-case names.
    EXPECT_EQ(composer.property("kind").toString(), QStringLiteral("memes"));
    EXPECT_EQ(composer.property("stateKind").toString(), QStringLiteral("loading"));
}

TEST_F(ComposerBrowsing, FirstPageComesFromSearchBrowseOrPromoted)
{
    // Call strings in the fake's log read as request, kind, query and page index, for example
    // "search memes cats 1".
    struct Case {
        const char* name;
        TemplateKind kind;
        QString query;
        // Answers for "promoted", when it is asked: a list, or nothing for a failure.
        std::optional<QList<Template>> promoted;
        QStringList calls;
        QList<Template> shown;
        QString nextCall;
    };
    // The two lists start at different ids (100 and 1), so the test can tell a promoted grid from
    // a library grid.
    const QList<Template> promotedList = libraryTemplates(100, 2);
    const QList<Template> libraryPage = libraryTemplates(1, 3);
    // The query is trimmed before use: "  cats \n" searches "cats", and whitespace alone counts as
    // no query. Only memes without a query ask for the promoted list, and an empty or failed
    // promoted answer leads to a browse of page 0.
    const Case cases[] = {
        {"a search, trimmed", TemplateKind::memes, QStringLiteral("  cats \n"), {}, {"search memes cats 0"},
         libraryPage, "search memes cats 1"},
        {"gifs without a query", TemplateKind::gifs, QStringLiteral("   "), {}, {"browse gifs 0"}, libraryPage,
         "browse gifs 1"},
        {"memes without a query show the promoted list", TemplateKind::memes, QString(), promotedList, {"promoted"},
         promotedList, "browse memes 1"},
        {"an empty promoted list falls back to the library", TemplateKind::memes, QStringLiteral(" "),
         QList<Template>{}, {"promoted", "browse memes 0"}, libraryPage, "browse memes 1"},
        {"a failed promoted list falls back to the library", TemplateKind::memes, QString(), std::nullopt,
         {"promoted", "browse memes 0"}, libraryPage, "browse memes 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own fake so that its call log starts empty.
        auto fakes = std::make_shared<FakeTemplates>();
        MessagesComposerViewModel model(fakes, editor, std::make_shared<FakeRenderer>(), QUrl::fromLocalFile(output.path()));
        model.setKind(c.kind);
        model.setQuery(c.query);
        auto task = model.load();
        // The promoted request is answered only when it was the first call, and a null `promoted`
        // answers it with a failure.
        if (fakes->calls.value(0) == QStringLiteral("promoted")) {
            if (c.promoted)
                fakes->promotions.back().open(*c.promoted);
            else
                fakes->promotions.back().fail(Offline());
        }
        // Answering the promotion first lets the model issue its fallback browse before runSync.
        // The library page claims more pages, so paging can continue.
        if (!fakes->pages.empty())
            fakes->lastPage().open(TemplatePage{libraryPage, true});
        runSync(std::move(task));
        EXPECT_EQ(fakes->calls, c.calls);
        EXPECT_EQ(model.state(), Presentation::LoadState<QList<Template>>::ready(c.shown));

        // Paging continues from page 1, with the library after a promoted first page.
        auto more = model.templateAppeared(c.shown.last());
        EXPECT_EQ(fakes->calls.last(), c.nextCall);
        // An empty page answers the paging request so the task can end.
        fakes->lastPage().open(TemplatePage{});
        runSync(std::move(more));
    }
}

TEST_F(ComposerBrowsing, AnswersForALeftKindOrQueryAreDropped)
{
    // A page for the old kind arrives after the switch.
    composer.setKind(TemplateKind::gifs);
    // The gifs request is answered only after the kind has returned to memes, so the answer no
    // longer matches and the state stays loading.
    auto gifs = composer.load();
    composer.setKind(TemplateKind::memes);
    templates->lastPage().open(TemplatePage{libraryTemplates(1, 3), false});
    runSync(std::move(gifs));
    EXPECT_EQ(composer.state().kind(), LoadKind::loading);

    // A late failure for the old query does not replace the newer query's state.
    composer.setQuery(QStringLiteral("cats"));
    auto cats = composer.load();
    composer.setQuery(QStringLiteral("dogs"));
    auto dogs = composer.load();
    // Each load gets its own cancellation token from the fake, and starting the dogs load cancels
    // the token of the cats load.
    EXPECT_FALSE(templates->tokens.last().isCancelled());
    EXPECT_TRUE(templates->tokens[templates->tokens.size() - 2].isCancelled()) << "the newer load supersedes";
    templates->lastPage().open(TemplatePage{});
    runSync(std::move(dogs));
    EXPECT_EQ(composer.state().kind(), LoadKind::empty);
    // The second-to-last request is the cats one. Its failure arrives after dogs has already shown
    // an empty result.
    templates->pages[templates->pages.size() - 2].fail(Offline());
    runSync(std::move(cats));
    EXPECT_EQ(composer.state().kind(), LoadKind::empty);

    // The same for a query the user changed without loading again yet; surrounding spaces do not count.
    composer.setQuery(QStringLiteral("birds"));
    // The query moves from "birds" to "bird" with no new load, so the failure for "birds" is
    // dropped and the empty state from dogs remains.
    auto birds = composer.load();
    composer.setQuery(QStringLiteral("bird"));
    templates->lastPage().fail(Offline());
    runSync(std::move(birds));
    EXPECT_EQ(composer.state().kind(), LoadKind::empty);
    composer.setQuery(QStringLiteral(" bird  "));
    // The search call below shows the trimmed "bird", which matches the pending query.
    loadWith(TemplatePage{libraryTemplates(1, 2), false});
    EXPECT_EQ(templates->calls.last(), QStringLiteral("search memes bird 0"));
    EXPECT_EQ(grid(), libraryTemplates(1, 2));
}

TEST_F(ComposerBrowsing, FailuresShowFailedOnlyWhenNoGridIsShown)
{
    // With no grid shown yet, a failed first page turns the state into failed.
    composer.setQuery(QStringLiteral("cats"));
    auto first = composer.load();
    templates->lastPage().fail(Offline());
    runSync(std::move(first));
    EXPECT_EQ(composer.state().kind(), LoadKind::failed);

    // The query is still "cats" here, so this search replaces the failed state with a ready grid
    // of 20 templates.
    loadWith(TemplatePage{libraryTemplates(1, 20), true});
    composer.setQuery(QStringLiteral("dogs"));
    auto failing = composer.load();
    templates->lastPage().fail(Offline());
    runSync(std::move(failing));
    EXPECT_EQ(grid(), libraryTemplates(1, 20)) << "the old grid stays";
    EXPECT_FALSE(composer.failure().has_value());

    // Its next pages are asked with the old query and dropped, since the query differs.
    auto more = composer.templateAppeared(grid().last());
    EXPECT_EQ(templates->calls.last(), QStringLiteral("search memes cats 1"));
    templates->lastPage().open(TemplatePage{libraryTemplates(21, 5), true});
    runSync(std::move(more));
    // The 5 templates in the answer are not added, and isLoadingMore still returns to false.
    EXPECT_EQ(grid().size(), 20);
    EXPECT_FALSE(composer.isLoadingMore());
}

TEST_F(ComposerBrowsing, NextPageStartsAmongTheLastEightAndSkipsShownTemplates)
{
    composer.setKind(TemplateKind::gifs);
    loadWith(TemplatePage{libraryTemplates(1, 20), true});
    const QList<Template> shown = grid();

    // Index 11 is the 9th from the end of 20. Template 99 is not in the grid. Neither of them
    // starts paging.
    for (const Template& ignored : {shown[20 - 9], libraryTemplate(99)}) {
        auto task = composer.templateAppeared(ignored);
        runSync(std::move(task));
    }
    EXPECT_EQ(templates->calls, QStringList{"browse gifs 0"}) << "the 9th from the end does not page";

    QSignalSpy loadingMore(&composer, &MessagesComposerViewModel::isLoadingMoreChanged);
    // Index 12 is the 8th from the end, which starts page 1 and sets isLoadingMore at once.
    auto more = composer.templateAppeared(shown[20 - 8]);
    EXPECT_TRUE(composer.isLoadingMore());
    // A second appearance while page 1 is pending makes no new request.
    auto again = composer.templateAppeared(shown.last());
    runSync(std::move(again));
    EXPECT_EQ(templates->calls, (QStringList{"browse gifs 0", "browse gifs 1"})) << "one next page at a time";

    // Same identity, other fields: still a repeat.
    Template renamed = shown[3];
    renamed.title = QStringLiteral("renamed");
    templates->lastPage().open(TemplatePage{{renamed, libraryTemplate(21)}, true});
    runSync(std::move(more));
    EXPECT_EQ(grid(), shown + QList<Template>{libraryTemplate(21)});
    EXPECT_FALSE(composer.isLoadingMore());
    // Two notifications: isLoadingMore goes true when paging starts and false when page 1 is
    // merged.
    EXPECT_EQ(loadingMore.count(), 2);

    // A page of repeats adds nothing but moves on to the next page.
    auto repeats = composer.templateAppeared(libraryTemplate(21));
    templates->lastPage().open(TemplatePage{libraryTemplates(1, 3), true});
    runSync(std::move(repeats));
    EXPECT_EQ(grid().size(), 21);
    auto failing = composer.templateAppeared(libraryTemplate(21));
    EXPECT_EQ(templates->calls.last(), QStringLiteral("browse gifs 3"));
    templates->lastPage().fail(Offline());
    runSync(std::move(failing));

    // A failed page is asked for again; a last page ends paging.
    auto retry = composer.templateAppeared(libraryTemplate(21));
    EXPECT_EQ(templates->calls.last(), QStringLiteral("browse gifs 3"));
    templates->lastPage().open(TemplatePage{{libraryTemplate(22)}, false});
    runSync(std::move(retry));
    // Page 3 answered that no more pages follow, so a later appearance at the end of the grid
    // makes no call.
    const auto callsBefore = templates->calls.size();
    auto done = composer.templateAppeared(libraryTemplate(22));
    runSync(std::move(done));
    EXPECT_EQ(templates->calls.size(), callsBefore);
}

TEST_F(ComposerBrowsing, ANextPageArrivingAfterANewerFirstPageMergesIntoIt)
{
    composer.setKind(TemplateKind::gifs);
    loadWith(TemplatePage{libraryTemplates(1, 10), true});
    // Paging from the first grid (ids 1 to 10) asks for page 1, which becomes pages[1].
    auto more = composer.templateAppeared(grid().last());
    loadWith(TemplatePage{libraryTemplates(50, 10), true});
    // The stale page 1 (ids 55 to 64) merges into the newer grid (ids 50 to 59). Repeats 55 to 59
    // are skipped, so the grid becomes ids 50 to 64, that is libraryTemplates(50, 15).
    templates->pages[1].open(TemplatePage{libraryTemplates(55, 10), true});
    runSync(std::move(more));
    EXPECT_EQ(grid(), libraryTemplates(50, 15));

    // The page number grew from the one the newer first page set.
    auto next = composer.templateAppeared(grid().last());
    // The newer first page set page 0, and the merged page 1 moves the next request on to 2.
    EXPECT_EQ(templates->calls.last(), QStringLiteral("browse gifs 2"));
    templates->lastPage().open(TemplatePage{});
    runSync(std::move(next));
}

TEST_F(ComposerBrowsing, PropertiesNotifyOnlyOnChangeAndDerivedOnesWithTheirInputs)
{
    QSignalSpy query(&composer, &MessagesComposerViewModel::queryChanged);
    QSignalSpy kind(&composer, &MessagesComposerViewModel::kindChanged);
    QSignalSpy state(&composer, &MessagesComposerViewModel::stateChanged);
    // Both values already equal the defaults, so neither setter notifies.
    composer.setQuery(QString());
    composer.setKind(TemplateKind::memes);
    EXPECT_EQ(query.count(), 0);
    EXPECT_EQ(kind.count(), 0);
    composer.setQuery(QStringLiteral("cats"));
    composer.setProperty("kind", QStringLiteral("gifs"));
    // "stickers" written through the property system leaves the kind at gifs and does not notify,
    // so both the query and the kind notified once.
    composer.setProperty("kind", QStringLiteral("stickers"));
    EXPECT_EQ(query.count(), 1);
    EXPECT_EQ(kind.count(), 1);
    EXPECT_EQ(composer.kind(), TemplateKind::gifs);

    loadWith(TemplatePage{libraryTemplates(1, 2), false});
    loadWith(TemplatePage{libraryTemplates(1, 2), false});
    // The first load notifies once, from loading to ready. The second load, with an equal page,
    // emits nothing, neither when it starts nor when it ends.
    EXPECT_EQ(state.count(), 1) << "an equal grid does not notify";
    EXPECT_EQ(composer.property("stateKind").toString(), QStringLiteral("ready"));
    // QML sees the grid as a list of maps, one per template, with keys such as "title".
    const QVariantList cells = composer.property("templates").toList();
    ASSERT_EQ(cells.size(), 2);
    EXPECT_EQ(cells[0].toMap().value("title").toString(), QStringLiteral("Template 1"));
}

TEST(ComposerJobs, SupersededAndOrphanedJobsEndQuietly)
{
    auto templates = std::make_shared<FakeTemplates>();
    // With honoursCancel set, the fake ends a request whose token is cancelled without the test
    // answering it.
    templates->honoursCancel = true;
    auto editor = std::make_shared<FakeEditor>();
    TestKit::TemporaryFolder output;
    auto composer = std::make_unique<MessagesComposerViewModel>(templates, editor, std::make_shared<FakeRenderer>(),
                                                                QUrl::fromLocalFile(output.path()));
    composer->setKind(TemplateKind::gifs);

    // The superseded load ends at once, without showing a failure.
    auto first = composer->load();
    auto second = composer->load();
    // The superseded first load finishes here with no answer and leaves the state at loading, with
    // no failure shown.
    runSync(std::move(first));
    EXPECT_EQ(composer->state().kind(), LoadKind::loading);
    templates->lastPage().open(TemplatePage{libraryTemplates(1, 10), true});
    runSync(std::move(second));

    // Jobs still running when the model goes end without touching it.
    auto load = composer->load();
    auto more = composer->templateAppeared(libraryTemplate(10));
    auto choosing = composer->choose(libraryTemplate(3));
    // The model is destroyed while a load, a next page and a preparation are still pending. Each
    // task must then reach its end, including a failure from the editor, without touching the
    // destroyed model.
    composer.reset();
    runSync(std::move(load));
    runSync(std::move(more));
    editor->documents.back().fail(Offline());
    runSync(std::move(choosing));
}
