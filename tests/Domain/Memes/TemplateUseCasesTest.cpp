/*
 * Drives TemplateUseCasesImpl against a fake repository that logs each request as a line of text,
 * then checks both the returned values and the exact request log. Results are compared with the
 * fake's own fields (library, ranked, gifs, found), so an equal result shows which repository call
 * produced it. The ranked-listing test installs a gate that holds the ranked answer open, letting
 * the test fail or cancel it after the use case has started but before it resumes. The other tests
 * cover search screening and paging, catalogue choice, saved pages, topic deduplication and
 * favouriting.
 */
#include "Domain/Memes/TemplateUseCasesImpl.h"
#include "Support/Kit/Gate.h"
#include "Support/Kit/RunSync.h"
#include "tests/Domain/Memes/Samples.h"

#include <gtest/gtest.h>

using namespace Domain;
using namespace DomainTesting;
using TestKit::runSync;

namespace {
// A repository failure that is not a cancellation, used to trigger the library fallback and to
// tell it apart from cancellation.
struct NetworkError : Support::Error {
    NetworkError() : Support::Error("offline") {}
};

// Builds a page of library templates with the given ids; hasMore defaults to true, so a result
// with hasMore false shows that the use case built its own page.
TemplatePage pageOf(std::initializer_list<qint64> ids, bool hasMore = true)
{
    TemplatePage page{{}, hasMore};
    for (qint64 id : ids)
        page.templates.append(libraryTemplate(id));
    return page;
}

// Records every request by name and answers from what the test sets.
class FakeTemplates final : public TemplateRepository {
public:
    // Each override logs its name and arguments before answering, so a test can assert both which
    // calls happened and in what order.
    Support::Task<void> recordUse(qint64 id, TemplateUseKind kind) override
    {
        log(QStringLiteral("recordUse %1 %2").arg(id).arg(rawValue(kind)));
        co_return;
    }
    Support::Task<TemplatePage> libraryTemplates(int page, Cancel) override
    {
        log(QStringLiteral("libraryTemplates %1").arg(page));
        if (failLibrary)
            throw NetworkError();
        co_return TemplatePage(library); // copied: co_return of an lvalue moves from it
    }
    Support::Task<std::optional<TemplatePage>> savedLibraryTemplates() override
    {
        log("savedLibraryTemplates");
        co_return TemplatePage(library); // copied: co_return of an lvalue moves from it
    }
    Support::Task<TemplatePage> rankedTemplates(TemplateSort sort, int page, Cancel) override
    {
        log(QStringLiteral("rankedTemplates %1 %2").arg(rawValue(sort)).arg(page));
        // When a gate is set, the ranked call stays suspended here until the test fails the gate;
        // the failure comes out of this call into the use case.
        if (rankedGate)
            co_await rankedGate->wait();
        co_return TemplatePage(ranked);
    }
    Support::Task<std::optional<TemplatePage>> savedRankedTemplates(TemplateSort sort) override
    {
        log("savedRankedTemplates " + rawValue(sort));
        // Never holds a saved ranked page, so a saved ranked first page always comes back absent.
        co_return std::nullopt;
    }
    Support::Task<QList<Template>> promotedTemplates(Cancel) override
    {
        log("promotedTemplates");
        co_return QList<Template>(library.templates);
    }
    Support::Task<QList<Template>> searchLibrary(QString query, Cancel) override
    {
        log("searchLibrary " + query);
        co_return QList<Template>(found);
    }
    Support::Task<QList<TopicPack>> topics(Cancel) override
    {
        log("topics");
        co_return QList<TopicPack>(packs);
    }
    Support::Task<TemplatePage> trendingGIFs(int page, Cancel) override
    {
        log(QStringLiteral("trendingGIFs %1").arg(page));
        co_return TemplatePage(gifs);
    }
    Support::Task<TemplatePage> searchGIFs(QString query, int page, Cancel) override
    {
        log(QStringLiteral("searchGIFs %1 %2").arg(query).arg(page));
        co_return TemplatePage(gifs);
    }
    Support::Task<QList<Template>> favorites(Cancel) override
    {
        log("favorites");
        // Both favorites and searchLibrary answer with found, so the two are told apart by the
        // request log.
        co_return QList<Template>(found);
    }
    Support::Task<void> setFavorite(bool favorite, qint64 id, Cancel) override
    {
        log(QStringLiteral("setFavorite %1 %2").arg(favorite).arg(id));
        co_return;
    }
    // These answer empty and log nothing, so they never appear in any request log.
    Support::Task<QList<Template>> submittedTemplates(Cancel) override { co_return {}; }
    Support::Task<void> submit(QByteArray, QString, bool, Cancel) override { co_return; }
    Support::Task<QList<Template>> reviewQueue(int, Cancel) override { co_return {}; }
    Support::Task<void> vote(bool, qint64, Cancel) override { co_return; }
    Support::Task<void> decide(bool, qint64, std::optional<QString>, bool, Cancel) override { co_return; }
    Support::Task<void> addTextBox(TemplateTextBox, qint64, Cancel) override { co_return; }

    void log(QString request) { requests.append(std::move(request)); }

    QList<QString> requests;
    TemplatePage library = pageOf({1, 2});
    TemplatePage ranked = pageOf({3});
    TemplatePage gifs{{gifTemplate("g1")}, true};
    QList<Template> found{libraryTemplate(9)};
    QList<TopicPack> packs;
    bool failLibrary = false;
    // Null unless a test sets it; shared so the test keeps a handle to fail the gate while the
    // fake is awaiting it.
    std::shared_ptr<TestKit::Gate<void>> rankedGate;
};

class TemplateUseCasesTest : public ::testing::Test {
protected:
    // The use cases hold the same fake, so tests set its answers and read its log directly.
    std::shared_ptr<FakeTemplates> repository = std::make_shared<FakeTemplates>();
    TemplateUseCasesImpl useCases{repository};
};
} // namespace

TEST_F(TemplateUseCasesTest, SearchIsTrimmedScreenedAndSinglePagedForMemes)
{
    const struct {
        TemplateKind kind;
        const char* query;
        int page;
        // Cases: "  cats\n" on page 0 is trimmed to "cats"; a meme search on page 1 and a blank
        // query send nothing; "Pepe dance" for GIFs and "bullfrog" for memes are screened out
        // without a request; " dance " on page 2 reaches the GIF search trimmed.
        const char* request; // none: the empty page without a request
    } cases[] = {
        {TemplateKind::memes, "  cats\n", 0, "searchLibrary cats"},
        {TemplateKind::memes, "  cats\n", 1, nullptr},
        {TemplateKind::memes, "   ", 0, nullptr},
        {TemplateKind::gifs, "Pepe dance", 0, nullptr},
        {TemplateKind::memes, "bullfrog", 0, nullptr},
        {TemplateKind::gifs, " dance ", 2, "searchGIFs dance 2"},
    };
    for (const auto& c : cases) {
        // Cleared per case, so each case's log holds only its own request.
        repository->requests.clear();
        const TemplatePage page = runSync(useCases.search(c.kind, c.query, c.page));
        if (!c.request) {
            EXPECT_TRUE(repository->requests.isEmpty()) << c.query;
            EXPECT_EQ(page, TemplatePage::empty()) << c.query;
            continue;
        }
        EXPECT_EQ(repository->requests, QList<QString>{c.request});
        // A meme search comes back as one page of found with hasMore false; a GIF search passes
        // the repository page through unchanged.
        if (c.kind == TemplateKind::memes)
            EXPECT_EQ(page, (TemplatePage{repository->found, false}));
        else
            EXPECT_EQ(page, repository->gifs);
    }
}

TEST_F(TemplateUseCasesTest, BrowsingPicksTheCatalogue)
{
    // GIFs browse trending both with and without a sort (even with popular asked); memes use the
    // plain library without a sort and the ranked listing with one.
    EXPECT_EQ(runSync(useCases.browse(TemplateKind::gifs, 2)), repository->gifs);
    EXPECT_EQ(runSync(useCases.browse(TemplateKind::memes, 1)), repository->library);
    EXPECT_EQ(runSync(useCases.browse(TemplateKind::gifs, TemplateSort::popular, 2)), repository->gifs);
    EXPECT_EQ(runSync(useCases.browse(TemplateKind::memes, TemplateSort::new_, 0)), repository->ranked);
    EXPECT_EQ(runSync(useCases.promoted()), repository->library.templates);
    EXPECT_EQ(runSync(useCases.favorites()), repository->found);
    EXPECT_EQ(repository->requests,
              (QList<QString>{"trendingGIFs 2", "libraryTemplates 1", "trendingGIFs 2", "rankedTemplates new 0",
                              "promotedTemplates", "favorites"}));
}

TEST_F(TemplateUseCasesTest, SavedPagesOfGIFsAreAbsentWithoutAsking)
{
    // GIF saved pages are answered absent before the repository is consulted; meme saved pages
    // come from the saved library or saved ranked lookup.
    EXPECT_EQ(runSync(useCases.savedFirstPage(TemplateKind::gifs)), std::nullopt);
    EXPECT_EQ(runSync(useCases.savedFirstPage(TemplateKind::gifs, TemplateSort::trending)), std::nullopt);
    EXPECT_TRUE(repository->requests.isEmpty());
    EXPECT_EQ(runSync(useCases.savedFirstPage(TemplateKind::memes)), repository->library);
    EXPECT_EQ(runSync(useCases.savedFirstPage(TemplateKind::memes, TemplateSort::popular)), std::nullopt);
    EXPECT_EQ(repository->requests, (QList<QString>{"savedLibraryTemplates", "savedRankedTemplates popular"}));
}

TEST_F(TemplateUseCasesTest, RankedListingFallsBackToTheLibraryOnFailureButNotOnCancellation)
{
    repository->rankedGate = std::make_shared<TestKit::Gate<void>>();
    // Creating the task runs it up to the gated ranked call, so that request is logged and no
    // library request exists yet.
    auto task = useCases.browse(TemplateKind::memes, TemplateSort::new_, 0);
    EXPECT_EQ(repository->requests, QList<QString>{"rankedTemplates new 0"}); // the library waits for the answer
    // A non-cancellation failure of the ranked call makes the use case fetch the plain library at
    // the same page, 0, and return that page.
    repository->rankedGate->fail(NetworkError());
    EXPECT_EQ(runSync(std::move(task)), repository->library);
    EXPECT_EQ(repository->requests, (QList<QString>{"rankedTemplates new 0", "libraryTemplates 0"}));

    // No second fallback: the library's own failure is the result.
    repository->requests.clear();
    repository->rankedGate = std::make_shared<TestKit::Gate<void>>();
    repository->failLibrary = true;
    auto failing = useCases.browse(TemplateKind::memes, TemplateSort::trending, 1);
    repository->rankedGate->fail(NetworkError());
    EXPECT_THROW(runSync(std::move(failing)), NetworkError);

    // A cancelled ranked call is passed on, and so is a failure that arrives after the caller cancelled.
    for (bool answerIsNetworkError : {false, true}) {
        repository->requests.clear();
        repository->rankedGate = std::make_shared<TestKit::Gate<void>>();
        Support::CancelSource source;
        auto cancelled = useCases.browse(TemplateKind::memes, TemplateSort::popular, 0, source.token());
        // The caller cancels before the ranked answer arrives, so even a NetworkError is reported
        // as a cancellation and no library request follows.
        source.cancel();
        if (answerIsNetworkError)
            repository->rankedGate->fail(NetworkError());
        else
            repository->rankedGate->fail(Support::CancellationError());
        EXPECT_THROW(runSync(std::move(cancelled)), Support::CancellationError);
        EXPECT_EQ(repository->requests, QList<QString>{"rankedTemplates popular 0"});
    }
}

// Templates repeated across packs are dropped in order, and packs left empty are dropped; a
// library template and a GIF with the same id text stay distinct.
TEST_F(TemplateUseCasesTest, TopicsDropRepeatedTemplatesAcrossPacks)
{
    const auto ready = [](QString id, Template t) { return TopicPack::ReadyMeme{std::move(id), std::move(t), {"x"}}; };
    repository->packs = {
        TopicPack{"p1", "Cats", "🐱", {ready("r1", libraryTemplate(1)), ready("r2", gifTemplate("1")), ready("r3", libraryTemplate(1))}},
        TopicPack{"p2", "Dogs", "🐶", {ready("r4", libraryTemplate(1)), ready("r5", libraryTemplate(2))}},
        TopicPack{"p3", "Repeats", "🔁", {ready("r6", gifTemplate("1")), ready("r7", libraryTemplate(2))}},
        TopicPack{"p4", "Empty", "🫙", {}},
    };
    // Trace: p1 keeps r1 and r2 and drops r3; p2 drops r4 (library 1 already seen) and keeps r5;
    // p3 loses r6 and r7 and, with p4 already empty, disappears, leaving two packs.
    const QList<TopicPack> packs = runSync(useCases.topics());
    ASSERT_EQ(packs.size(), 2);
    const auto ids = [](const TopicPack& pack) {
        QList<QString> result;
        for (const auto& meme : pack.memes)
            result.append(meme.id);
        return result;
    };
    EXPECT_EQ(packs[0].id, QString("p1"));
    EXPECT_EQ(ids(packs[0]), (QList<QString>{"r1", "r2"})); // a GIF "1" is not the library template 1
    EXPECT_EQ(packs[1].label, QString("Dogs"));
    EXPECT_EQ(packs[1].emoji, QString("🐶"));
    EXPECT_EQ(ids(packs[1]), QList<QString>{"r5"});
}

TEST_F(TemplateUseCasesTest, FavouritingAGIFSendsNothing)
{
    // A GIF favourite sends no request; a library favourite is sent with false logged as 0 by
    // QString::arg.
    runSync(useCases.setFavorite(true, gifTemplate("g")));
    EXPECT_TRUE(repository->requests.isEmpty());
    runSync(useCases.setFavorite(false, libraryTemplate(42)));
    EXPECT_EQ(repository->requests, QList<QString>{"setFavorite 0 42"});
}

TEST(NoTemplateUseReporting, DoesNothing)
{
    // The no-op reporter finishes without throwing and without any repository behind it.
    NoTemplateUseReporting reporter;
    EXPECT_NO_THROW(runSync(reporter.recordUse(1, TemplateUseKind::save)));
}
