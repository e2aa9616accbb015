/*
 * Tests CreateScreenViewModel, the create screen's model that loads a grid of templates by
 * category, sort and search text. It also loads favourites and topic packs, reads a review right
 * from submissions, and turns picks into routes. The fixture builds it with a test clock, a 300 ms
 * typing delay and three switch callbacks for sorts, topics and describe. A
 * QAbstractItemModelTester watches the templates model so every row signal is checked. The fake
 * catalogue records each call as text and holds each answer on a gate, so tests choose when and
 * how pages, favourites, topics and favourite marks answer.
 */
#include "Presentation/Creation/CreateScreenViewModel.h"

#include "Support/Kit/RunSync.h"
#include "Support/Kit/TestClock.h"
#include "tests/Presentation/Creation/FakeCreationServices.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace CreationFakes;
using namespace std::chrono_literals;
using Domain::CreationStart;
using Domain::Template;
using Domain::TemplatePage;
using Domain::TemplateSort;
using Domain::TopicPack;
using Presentation::CreateCategory;
using Presentation::CreateRoute;
using Presentation::CreateScreenViewModel;
using Presentation::LoadKind;
using TestKit::runSync;

namespace {

// A copy of library template 0 with a giphy source and the animated flag, standing for a GIF in
// the grid.
Template gifTemplate(QString id)
{
    Template gif = libraryTemplate(0);
    gif.source = Template::Source::giphy(std::move(id));
    gif.isAnimated = true;
    return gif;
}

// Each picture becomes a ready meme with id "<pack>-<title>" and the lines "top" and "bottom".
TopicPack topicPack(QString id, QList<Template> pictures)
{
    TopicPack pack{id, QStringLiteral("Topic ") + id, QStringLiteral("🔥"), {}};
    for (const Template& picture : pictures)
        pack.memes.append(TopicPack::ReadyMeme{id + QStringLiteral("-") + picture.title, picture, {"top", "bottom"}});
    return pack;
}

class CreateScreen : public ::testing::Test {
protected:
    CreateScreen()
    {
        tester = std::make_unique<QAbstractItemModelTester>(model->templatesModel(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    ~CreateScreen() override
    {
        // The tester watches the model's templates model, so it is destroyed before the model.
        tester.reset();
        model.reset();
    }

    // Appears with the given switches and answers favourites, topics (when asked) and the first page.
    void appearWith(const TemplatePage& firstPage, QList<Template> favorites = {}, QList<TopicPack> topics = {})
    {
        auto appearing = model->onAppear();
        catalogue->favoriteLists.back().open(favorites);
        // Topics are only asked when the topics switch was on, so the gate exists only then.
        if (!catalogue->topicLists.empty())
            catalogue->topicLists.back().open(topics);
        catalogue->lastPage().open(firstPage);
        runSync(std::move(appearing));
    }

    // Any state but ready reads as an empty grid.
    QList<Template> grid() const { return model->state().value().value_or(QList<Template>{}); }

    std::shared_ptr<FakeCatalogue> catalogue = std::make_shared<FakeCatalogue>();
    std::shared_ptr<FakeSubmissions> submissions = std::make_shared<FakeSubmissions>();
    std::shared_ptr<TestKit::TestClock> clock = std::make_shared<TestKit::TestClock>();
    // The switches are read through lambdas capturing the fixture, so a test can flip them after
    // the model exists.
    bool sortsOn = true;
    bool topicsOn = true;
    bool describeOn = true;
    std::unique_ptr<CreateScreenViewModel> model = std::make_unique<CreateScreenViewModel>(
        catalogue, submissions, clock, 300ms, [this] { return sortsOn; }, [this] { return topicsOn; },
        [this] { return describeOn; });
    std::unique_ptr<QAbstractItemModelTester> tester;
};

} // namespace

TEST_F(CreateScreen, FirstAppearanceLoadsGridFavouritesTopicsAndTheReviewRightOnce)
{
    submissions->reviews = true;
    // A stored page under the key "memes trending" is what the model shows before the network
    // answers.
    catalogue->stored[QStringLiteral("memes trending")] = TemplatePage{libraryTemplates(90, 2), true};
    const QList<Template> favorites{libraryTemplate(7)};
    const QList<TopicPack> topics{topicPack("a", libraryTemplates(50, 2))};

    auto appearing = model->onAppear();
    EXPECT_TRUE(model->showsSorts());
    // The stored first page shows before the network answers.
    EXPECT_EQ(grid(), libraryTemplates(90, 2));
    // Call order on first appearance: stored page, first page, favourites, then topics.
    EXPECT_EQ(catalogue->calls,
              (QStringList{"saved memes trending", "browse memes trending 0", "favorites", "topics"}));
    catalogue->favoriteLists.back().open(favorites);
    catalogue->topicLists.back().open(topics);
    // The first appearance does not finish until the grid's first page answers as well.
    EXPECT_FALSE(appearing.isReady()) << "waits for the grid too";
    catalogue->lastPage().open(TemplatePage{libraryTemplates(1, 20), true});
    runSync(std::move(appearing));

    EXPECT_EQ(grid(), libraryTemplates(1, 20));
    EXPECT_EQ(model->favorites(), favorites);
    EXPECT_EQ(model->topics(), topics);
    EXPECT_TRUE(model->canReview());
    EXPECT_TRUE(model->topicsVisible());
    EXPECT_FALSE(model->isLoadRunning());

    const QStringList before = catalogue->calls;
    runSync(model->onAppear());
    // The first appearance ran already, so the second sends nothing.
    EXPECT_EQ(catalogue->calls, before) << "a second appearance does nothing";
}

TEST_F(CreateScreen, SwitchesOffAndFailingSideListsShowNothingExtra)
{
    sortsOn = false;
    topicsOn = false;
    auto appearing = model->onAppear();
    EXPECT_FALSE(model->showsSorts());
    // Failing favourites leave the favourites empty; the grid loads anyway.
    catalogue->favoriteLists.back().fail(Offline());
    catalogue->lastPage().open(TemplatePage{libraryTemplates(1, 3), false});
    runSync(std::move(appearing));

    // With sorts off the keys drop the sort: "memes" rather than "memes trending".
    EXPECT_EQ(catalogue->calls, (QStringList{"saved memes", "browse memes 0", "favorites"})) << "no topics asked";
    EXPECT_TRUE(model->favorites().isEmpty());
    EXPECT_FALSE(model->sortsVisible());
    EXPECT_FALSE(model->topicsVisible());

    // The switch is read once: turning it on later changes nothing.
    sortsOn = true;
    runSync(model->onAppear());
    EXPECT_FALSE(model->showsSorts());
}

TEST_F(CreateScreen, FirstPageOutcomesWithAndWithoutAStoredPage)
{
    struct Case {
        const char* name;
        std::optional<TemplatePage> stored;
        // The network's answer; none for a failure.
        std::optional<TemplatePage> answer;
        LoadKind kind;
        QList<Template> shown;
    };
    // Two stored templates from 90, used to tell the stored page from network answers.
    const TemplatePage storedPage{libraryTemplates(90, 2), true};
    const QList<Case> cases{
        {"page", std::nullopt, TemplatePage{libraryTemplates(1, 3), false}, LoadKind::ready, libraryTemplates(1, 3)},
        {"empty page", storedPage, TemplatePage{}, LoadKind::empty, {}},
        {"failure without stored page", std::nullopt, std::nullopt, LoadKind::failed, {}},
        {"failure keeps the stored page", storedPage, std::nullopt, LoadKind::ready, libraryTemplates(90, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        catalogue = std::make_shared<FakeCatalogue>();
        if (c.stored)
            catalogue->stored[QStringLiteral("memes")] = *c.stored;
        tester.reset();
        // All switches off, so the stored and browse keys read "memes".
        model = std::make_unique<CreateScreenViewModel>(catalogue, submissions, clock, 300ms, [] { return false; },
                                                        [] { return false; }, [] { return false; });
        tester = std::make_unique<QAbstractItemModelTester>(model->templatesModel(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
        auto appearing = model->onAppear();
        catalogue->favoriteLists.back().open(QList<Template>{});
        if (c.answer)
            catalogue->lastPage().open(*c.answer);
        else
            catalogue->lastPage().fail(Offline());
        runSync(std::move(appearing));
        EXPECT_EQ(model->state().kind(), c.kind);
        EXPECT_EQ(grid(), c.shown);
        EXPECT_FALSE(model->isLoadRunning());

        // A retry starts over at once, from the stored page when there is one.
        model->retry();
        // The retry asks again at once; with a stored page the grid shows it as ready, otherwise
        // the state is loading.
        EXPECT_EQ(model->state().kind(), c.stored ? LoadKind::ready : LoadKind::loading);
        EXPECT_EQ(catalogue->calls.last(), QStringLiteral("browse memes 0"));
        catalogue->lastPage().open(TemplatePage{libraryTemplates(1, 1), false});
        runSync(model->waitForLoad());
        EXPECT_EQ(grid(), libraryTemplates(1, 1));
    }
}

TEST_F(CreateScreen, CategoriesReloadAndPhotosAskForNothing)
{
    appearWith(TemplatePage{libraryTemplates(1, 3), false});
    QSignalSpy categories(model.get(), &CreateScreenViewModel::categoryChanged);
    QSignalSpy sorts(model.get(), &CreateScreenViewModel::sortChanged);
    QSignalSpy queries(model.get(), &CreateScreenViewModel::queryChanged);
    const qsizetype asked = catalogue->calls.size();

    // The same value neither notifies nor reloads.
    model->setCategory(CreateCategory::memes);
    // Memes, trending and an empty query are already current, so these three set calls neither
    // signal nor ask.
    model->setSort(TemplateSort::trending);
    model->setQuery(QString());
    EXPECT_EQ(categories.count() + sorts.count() + queries.count(), 0);
    EXPECT_EQ(catalogue->calls.size(), asked);

    // Photos ask the catalogue for nothing and show an empty grid.
    model->setCategory(CreateCategory::photos);
    EXPECT_EQ(model->state().kind(), LoadKind::empty);
    EXPECT_FALSE(model->isLoadRunning());
    EXPECT_EQ(catalogue->calls.size(), asked);
    EXPECT_FALSE(model->sortsVisible());
    EXPECT_FALSE(model->describeVisible());

    model->setCategory(CreateCategory::gifs);
    EXPECT_TRUE(model->showsGiphyAttribution());
    EXPECT_EQ(model->state().kind(), LoadKind::loading);
    EXPECT_EQ(catalogue->calls.mid(asked), (QStringList{"saved gifs", "browse gifs 0"}));
    catalogue->lastPage().open(TemplatePage{{gifTemplate("g1")}, false});
    runSync(model->waitForLoad());
    EXPECT_EQ(grid(), QList<Template>{gifTemplate("g1")});

    // The category property takes a string name; sorts were on, so memes reload with the trending
    // sort.
    model->setProperty("category", "memes");
    EXPECT_EQ(model->category(), CreateCategory::memes);
    EXPECT_EQ(catalogue->calls.last(), QStringLiteral("browse memes trending 0"));
    catalogue->lastPage().open(TemplatePage{libraryTemplates(1, 3), false});
    runSync(model->waitForLoad());
}

TEST_F(CreateScreen, TypingIsDebouncedAndOnlyTheLastTextIsAsked)
{
    catalogue->stored[QStringLiteral("memes trending")] = TemplatePage{libraryTemplates(90, 2), true};
    appearWith(TemplatePage{libraryTemplates(1, 3), false});
    const qsizetype asked = catalogue->calls.size();

    model->setQuery(QStringLiteral("c"));
    // The state turns loading on the first keystroke, before any call is made.
    EXPECT_EQ(model->state().kind(), LoadKind::loading) << "loading from the first change on";
    clock->advance(100ms);
    model->setQuery(QStringLiteral("ca"));
    clock->advance(100ms);
    model->setQuery(QStringLiteral("cat "));
    // Time since the first key is 499 ms, but only 299 ms since "cat ", so nothing is asked yet; 1
    // ms more reaches the 300 ms delay.
    clock->advance(299ms);
    EXPECT_EQ(catalogue->calls.size(), asked) << "nothing asked before the delay after the last change";
    clock->advance(1ms);
    // The text keeps its trailing space, hence two spaces before the page number.
    EXPECT_EQ(catalogue->calls.mid(asked), QStringList{"search memes cat  0"}) << "the text goes as typed";
    EXPECT_TRUE(model->isSearching());
    EXPECT_FALSE(model->sortsVisible());
    EXPECT_FALSE(model->describeVisible());
    catalogue->lastPage().open(TemplatePage{libraryTemplates(40, 2), false});
    runSync(model->waitForLoad());
    EXPECT_EQ(grid(), libraryTemplates(40, 2));

    // Spaces only are no search: the listing is asked, but without the stored page.
    model->setQuery(QStringLiteral("   "));
    EXPECT_FALSE(model->isSearching());
    EXPECT_TRUE(model->sortsVisible());
    // Spaces only are no search: the listing is asked after the delay, and the state is loading
    // because the stored page is not shown.
    clock->advance(300ms);
    EXPECT_EQ(catalogue->calls.last(), QStringLiteral("browse memes trending 0"));
    EXPECT_EQ(model->state().kind(), LoadKind::loading);
    catalogue->lastPage().open(TemplatePage{libraryTemplates(1, 3), false});
    runSync(model->waitForLoad());

    // A line break is text: a search.
    model->setQuery(QStringLiteral("\n"));
    EXPECT_TRUE(model->isSearching());
    clock->advance(300ms);
    catalogue->lastPage().open(TemplatePage{});
    runSync(model->waitForLoad());
    EXPECT_EQ(model->state().kind(), LoadKind::empty);

    // Clearing the text shows the stored page after the delay, before the answer.
    model->setQuery(QString());
    clock->advance(300ms);
    // Clearing the query brings the stored page back before the network answers.
    EXPECT_EQ(grid(), libraryTemplates(90, 2));
    catalogue->lastPage().open(TemplatePage{libraryTemplates(1, 3), false});
    runSync(model->waitForLoad());
    EXPECT_EQ(grid(), libraryTemplates(1, 3));
}

TEST_F(CreateScreen, NextPageStartsNearTheEndOnceAndMergesWithoutRepeats)
{
    // Twenty templates at positions 0 to 19; positions 14 to 19 are the last six.
    appearWith(TemplatePage{libraryTemplates(1, 20), true});
    const qsizetype asked = catalogue->calls.size();

    model->templateAppeared(libraryTemplate(14)); // position 13
    EXPECT_EQ(catalogue->calls.size(), asked);
    // Template 15 sits at position 14, the first of the last six, so the next page is asked.
    model->templateAppeared(libraryTemplate(15)); // position 14, one of the last six
    EXPECT_EQ(catalogue->calls.mid(asked), QStringList{"browse memes trending 1"});
    EXPECT_TRUE(model->isLoadingMore());
    // The next page is already loading, so the last item asks nothing more.
    model->templateAppeared(libraryTemplate(20));
    EXPECT_EQ(catalogue->calls.size(), asked + 1) << "one next page at a time";

    // Repeats of shown templates are left out; the page still counts. The view sees rows added, not a new grid.
    QSignalSpy inserts(model->templatesModel(), &QAbstractItemModel::rowsInserted);
    QSignalSpy resets(model->templatesModel(), &QAbstractItemModel::modelReset);
    // The second page is 19 to 22 plus another 22; 19 and 20 are shown already and are left out,
    // so 21, 22 and 22 are added.
    QList<Template> second = libraryTemplates(19, 4);
    second.append(libraryTemplate(22));
    catalogue->lastPage().open(TemplatePage{second, true});
    runSync(model->waitForLoad());
    QList<Template> expected = libraryTemplates(1, 22);
    expected.append(libraryTemplate(22));
    EXPECT_EQ(grid(), expected) << "the new page's own repeats stay";
    EXPECT_EQ(inserts.count(), 1);
    EXPECT_EQ(resets.count(), 0);
    // 20 shown plus 3 added gives 23 rows, added in one insert and without a reset.
    EXPECT_EQ(model->templatesModel()->rowCount(), 23);
    EXPECT_EQ(model->page(), 1);
    EXPECT_FALSE(model->isLoadingMore());

    // Only repeats: nothing added, yet the page counts and its flag ends paging.
    model->templateAppeared(libraryTemplate(22));
    EXPECT_EQ(catalogue->calls.last(), QStringLiteral("browse memes trending 2"));
    // Every row here is already shown, so nothing is added, but the page number becomes 2 and the
    // page's false flag ends paging.
    catalogue->lastPage().open(TemplatePage{libraryTemplates(1, 20), false});
    runSync(model->waitForLoad());
    EXPECT_EQ(grid(), expected);
    EXPECT_EQ(model->page(), 2);
    EXPECT_FALSE(model->hasMore());
    model->templateAppeared(libraryTemplate(22));
    // With no more pages, reaching the end starts no load.
    EXPECT_FALSE(model->isLoadRunning());
}

TEST_F(CreateScreen, ALatePageOfTheOldSortIsDropped)
{
    appearWith(TemplatePage{libraryTemplates(1, 20), true});

    // A next page of the trending grid is slow; the user switches to new.
    model->templateAppeared(libraryTemplate(20));
    // A reference to the slow next page's gate, kept so the test can answer it after the sort
    // changes.
    TestKit::Gate<TemplatePage>& lateNextPage = catalogue->lastPage();
    model->setSort(TemplateSort::new_);
    EXPECT_FALSE(model->isLoadingMore()) << "the replaced page no longer loads";
    // The token before last belongs to the replaced next page, which is cancelled; the last one
    // belongs to the new sort's first page.
    EXPECT_TRUE(catalogue->tokens[catalogue->tokens.size() - 2].isCancelled());
    EXPECT_EQ(catalogue->calls.last(), QStringLiteral("browse memes new 0"));
    TestKit::Gate<TemplatePage>& newFirstPage = catalogue->lastPage();

    // So is the first page of the new sort; the user switches on to popular.
    model->setSort(TemplateSort::popular);
    EXPECT_EQ(catalogue->calls.last(), QStringLiteral("browse memes popular 0"));
    catalogue->lastPage().open(TemplatePage{libraryTemplates(200, 3), true});
    runSync(model->waitForLoad());
    EXPECT_EQ(grid(), libraryTemplates(200, 3));

    // The old answers arrive last and are dropped: no grid, flag or page changes.
    QSignalSpy states(model.get(), &CreateScreenViewModel::stateChanged);
    // Both stale answers arrive after popular loaded; neither changes state, page or hasMore,
    // which all come from popular's first page.
    lateNextPage.open(TemplatePage{libraryTemplates(21, 20), true});
    newFirstPage.open(TemplatePage{libraryTemplates(100, 20), true});
    TestKit::drainEvents();
    EXPECT_EQ(states.count(), 0);
    EXPECT_EQ(grid(), libraryTemplates(200, 3));
    EXPECT_EQ(model->page(), 0);
    EXPECT_TRUE(model->hasMore());
    EXPECT_FALSE(model->isLoadRunning());

    // A failed next page only ends the loading flag; the same page is asked for again.
    model->templateAppeared(libraryTemplate(202));
    catalogue->lastPage().fail(Offline());
    runSync(model->waitForLoad());
    EXPECT_FALSE(model->isLoadingMore());
    EXPECT_EQ(grid(), libraryTemplates(200, 3));
    // The failed next page left the page number at 0, so page 1 is asked again.
    model->templateAppeared(libraryTemplate(202));
    EXPECT_EQ(catalogue->calls.last(), QStringLiteral("browse memes popular 1"));
    catalogue->lastPage().open(TemplatePage{});
    runSync(model->waitForLoad());
}

TEST_F(CreateScreen, FavouritesAreMarkedAtOnceAndPutBackOnRefusal)
{
    appearWith(TemplatePage{libraryTemplates(1, 3), false}, {libraryTemplate(9)});
    const qsizetype asked = catalogue->calls.size();

    // GIFs cannot be favourites.
    runSync(model->toggleFavorite(gifTemplate("g")));
    // A GIF cannot be a favourite, so toggling it sends no call.
    EXPECT_EQ(catalogue->calls.size(), asked);

    auto marking = model->toggleFavorite(libraryTemplate(2));
    // The mark shows at once: template 2 at grid index 1 is flagged and goes to the front of the
    // favourites before the answer.
    EXPECT_TRUE(grid()[1].isFavorite);
    ASSERT_EQ(model->favorites().size(), 2);
    EXPECT_EQ(model->favorites().first().id(), libraryTemplate(2).id());
    EXPECT_TRUE(model->favorites().first().isFavorite);
    EXPECT_EQ(catalogue->calls.last(), QStringLiteral("setFavorite true 2"));
    catalogue->marks.back().fail(Offline());
    runSync(std::move(marking));
    // The refusal undoes the mark in the grid and removes it from the favourites.
    EXPECT_FALSE(grid()[1].isFavorite);
    EXPECT_EQ(model->favorites(), QList<Template>{libraryTemplate(9)});

    // Un-favouriting one that fails puts it back at the front.
    Template favorite = libraryTemplate(9);
    favorite.isFavorite = true;
    auto unmarking = model->toggleFavorite(favorite);
    // Unmarking removes the favourite at once; the refusal then puts it back at the front.
    EXPECT_TRUE(model->favorites().isEmpty());
    catalogue->marks.back().fail(Offline());
    runSync(std::move(unmarking));
    EXPECT_EQ(model->favorites(), QList<Template>{favorite});

    auto accepted = model->toggleFavorite(libraryTemplate(3));
    catalogue->marks.back().open();
    runSync(std::move(accepted));
    EXPECT_TRUE(grid()[2].isFavorite);
    // An accepted mark stays in the grid and the favourites.
    EXPECT_EQ(model->favorites().size(), 2);
}

TEST_F(CreateScreen, PickingAndChoosingRouteToTheRightScreen)
{
    // The first picture goes straight to the editor, while the other picture goes through cropping
    // first.
    const QByteArray gif("GIF89a....");
    const QByteArray jpeg("\xFF\xD8\xFF\xE0....");
    const Template chosen = libraryTemplate(4);
    const TopicPack pack = topicPack("a", {libraryTemplate(5)});
    struct Case {
        const char* name;
        std::function<void(CreateScreenViewModel&)> act;
        CreateRoute route;
        QString kindName;
    };
    // Each case yields a route and the kind name the screen reads from the route property.
    const QList<Case> cases{
        {"template", [&](auto& m) { m.select(chosen); }, CreateRoute::editor(CreationStart::fromTemplate(chosen)),
         "editor"},
        {"ready meme", [&](auto& m) { m.select(pack.memes.first()); },
         CreateRoute::editor(CreationStart::readyMeme(libraryTemplate(5), {"top", "bottom"})), "editor"},
        {"GIF picture", [&](auto& m) { m.pickedPhoto(gif); }, CreateRoute::editor(CreationStart::photo(gif)),
         "editor"},
        {"other picture", [&](auto& m) { m.pickedPhoto(jpeg); }, CreateRoute::crop(jpeg), "crop"},
        {"cropped", [&](auto& m) { m.cropped(jpeg); }, CreateRoute::editor(CreationStart::photo(jpeg)), "editor"},
        {"video", [&](auto& m) { m.pickedVideo(QUrl::fromLocalFile("/v/clip.mov")); },
         CreateRoute::editor(CreationStart::video(QUrl::fromLocalFile("/v/clip.mov"))), "editor"},
        {"describe", [&](auto& m) { m.go("describeMeme"); },
         CreateRoute::of(CreateRoute::Kind::describeMeme), "describeMeme"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model->clearRoute();
        c.act(*model);
        EXPECT_EQ(model->route(), c.route);
        EXPECT_EQ(model->property("route").toString(), c.kindName);
    }
    model->clearRoute();
    model->go("editor");
    EXPECT_TRUE(model->property("route").isNull()) << "the screen names only the routes without payload";
    // Routing only sets the route; it never calls the catalogue.
    EXPECT_TRUE(catalogue->calls.isEmpty());
}

TEST_F(CreateScreen, RemovalsAndHiddenTopicsChangeTheListsAndAlwaysNotify)
{
    const QList<TopicPack> topics{topicPack("a", {libraryTemplate(5)}), topicPack("b", {libraryTemplate(6)})};
    appearWith(TemplatePage{libraryTemplates(1, 2), false}, {libraryTemplate(1)}, topics);

    QSignalSpy topicChanges(model.get(), &CreateScreenViewModel::topicsChanged);
    QSignalSpy favoriteChanges(model.get(), &CreateScreenViewModel::favoritesChanged);
    // Hiding a pack that is not listed still signals topicsChanged.
    model->hidden(topicPack("zzz", {}));
    EXPECT_EQ(topicChanges.count(), 1);
    model->hidden(topicPack("a", {}));
    EXPECT_EQ(model->topics(), QList<TopicPack>{topics[1]});

    // Removing template 1 takes it from both the grid and the favourites.
    model->removed(libraryTemplate(1));
    EXPECT_EQ(grid(), QList<Template>{libraryTemplate(2)});
    EXPECT_TRUE(model->favorites().isEmpty());
    model->removed(libraryTemplate(2));
    EXPECT_EQ(model->state().kind(), LoadKind::empty);
    // Two favourite signals, though the second removal touched no favourite, so every removal
    // notifies.
    EXPECT_EQ(favoriteChanges.count(), 2);
}

TEST_F(CreateScreen, VisibilityFlagsFollowCategorySearchSortAndSwitches)
{
    appearWith(TemplatePage{libraryTemplates(1, 2), false}, {}, {topicPack("a", {libraryTemplate(5)})});
    EXPECT_TRUE(model->sortsVisible());
    EXPECT_TRUE(model->describeVisible());
    EXPECT_TRUE(model->topicsVisible());

    QSignalSpy topicsVisible(model.get(), &CreateScreenViewModel::topicsVisibleChanged);
    model->setSort(TemplateSort::popular);
    // Switching to popular hides the topics, which only show on the trending grid.
    EXPECT_FALSE(model->topicsVisible()) << "topics show on the trending grid only";
    EXPECT_GE(topicsVisible.count(), 1);
    EXPECT_TRUE(model->sortsVisible());

    // The describe switch is read each time, unlike the sorts switch, which is read once on first
    // appearance.
    describeOn = false;
    EXPECT_FALSE(model->describeVisible());
    describeOn = true;
    // GIFs hide both describe and sorts while their first page loads.
    model->setCategory(CreateCategory::gifs);
    EXPECT_FALSE(model->describeVisible());
    EXPECT_FALSE(model->sortsVisible());
    catalogue->lastPage().open(TemplatePage{});
    runSync(model->waitForLoad());
}

TEST_F(CreateScreen, AModelThatGoesAwayMidLoadIsLeftAlone)
{
    auto appearing = model->onAppear();
    model->setQuery(QStringLiteral("cats"));
    tester.reset();
    // Destroying the model mid-load cancels the first page's token and drops the pending debounced
    // search.
    model.reset();
    EXPECT_TRUE(catalogue->tokens.first().isCancelled());
    catalogue->favoriteLists.back().open(QList<Template>{});
    catalogue->topicLists.back().open(QList<TopicPack>{});
    catalogue->lastPage().open(TemplatePage{libraryTemplates(1, 2), false});
    runSync(std::move(appearing));
    // A second passes, far beyond the delay, and still no search call follows "topics".
    clock->advance(1s);
    EXPECT_EQ(catalogue->calls.last(), QStringLiteral("topics")) << "the pending search never starts";
}

TEST_F(CreateScreen, ACancellationFromBelowShowsNoFailureAndEndsTheLoad)
{
    catalogue->stored[QStringLiteral("memes trending")] = TemplatePage{libraryTemplates(1, 20), true};
    auto appearing = model->onAppear();
    catalogue->favoriteLists.back().open(QList<Template>{});
    catalogue->topicLists.back().open(QList<TopicPack>{});
    // A cancellation from the catalogue is not a failure: the stored page stays shown and the load
    // ends.
    catalogue->lastPage().fail(Support::CancellationError());
    runSync(std::move(appearing));
    EXPECT_EQ(grid(), libraryTemplates(1, 20)) << "the stored page stays, never failed";
    EXPECT_FALSE(model->isLoadRunning()) << "nothing is left waiting for it";

    const qsizetype asked = catalogue->calls.size();
    model->setSort(TemplateSort::popular);
    catalogue->lastPage().fail(Support::CancellationError());
    runSync(model->waitForLoad());
    // With no stored page for popular, the cancelled load leaves the state loading rather than
    // failed.
    EXPECT_EQ(model->state().kind(), LoadKind::loading) << "no stored page: still nothing to show, no failure";
    EXPECT_FALSE(model->isLoadRunning());
    EXPECT_EQ(catalogue->calls.mid(asked), (QStringList{"saved memes popular", "browse memes popular 0"}));
}
