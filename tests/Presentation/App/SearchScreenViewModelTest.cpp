/*
 * Tests the search screen's model. After setQuery, queryChanged() waits for a 300 ms pause on the
 * test clock, then looks up tags through the fake search and people through the optional
 * FindPeople callback at the same time. submit() turns the current text into the list to open. The
 * fakes log calls in search->calls and hold each answer behind a gate, so tests choose when
 * answers arrive and can check that answers for older text are dropped. Text that starts with @
 * looks up only people, and text that starts with # looks up only tags.
 */
#include "Presentation/App/SearchScreenViewModel.h"

#include "Support/Kit/RunSync.h"
#include "Support/Kit/TestClock.h"
#include "tests/Presentation/App/FakeSearch.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using Presentation::MemeListSource;
using Presentation::SearchScreenViewModel;
using SearchFakes::tag;
using TestKit::runSync;
using namespace std::chrono_literals;

namespace {

// Accounts that differ only in their id, which is i as text.
Domain::Account someone(int i)
{
    return Domain::Account{.id = QString::number(i)};
}

class SearchScreenTest : public ::testing::Test {
protected:
    // One call of the people callback: the text it received and the gate the test opens to answer
    // it.
    struct PeopleSearch {
        QString text;
        TestKit::Gate<QList<Domain::Account>> answer;
    };

    // With withPeople false the callback stays empty, and the model then runs no people lookup.
    // The entries live in a deque, so an earlier entry's gate keeps its address when a later call
    // appends.
    std::unique_ptr<SearchScreenViewModel> make(bool withPeople = true)
    {
        SearchScreenViewModel::FindPeople find;
        if (withPeople)
            find = [this](QString text) {
                peopleSearches.push_back({text, {}});
                return peopleSearches.back().answer.wait();
            };
        // The 300 ms pause is measured on the shared test clock.
        return std::make_unique<SearchScreenViewModel>(search, find, 300ms, clock);
    }

    // Types `text`, lets the pause pass and answers the lookups that were made.
    void typeAndAnswer(SearchScreenViewModel& model, const QString& text, QList<Domain::MemeTag> tags,
                       QList<Domain::Account> people = {})
    {
        model.setQuery(text);
        auto run = model.queryChanged();
        clock->advance(300ms);
        // Only a gate that is still shut gets opened. A lookup that never ran, such as tags for @
        // text, or one already answered is left alone.
        if (!search->tagAnswers.empty() && !search->tagAnswers.back().isOpen())
            search->tagAnswers.back().open(tags);
        if (!peopleSearches.empty() && !peopleSearches.back().answer.isOpen())
            peopleSearches.back().answer.open(people);
        runSync(std::move(run));
    }

    std::shared_ptr<SearchFakes::FakeSearch> search = std::make_shared<SearchFakes::FakeSearch>();
    std::shared_ptr<TestKit::TestClock> clock = std::make_shared<TestKit::TestClock>();
    std::deque<PeopleSearch> peopleSearches;
};

} // namespace

// An empty answer counts as nothing loaded, so the next appearance asks again. Once a tag has
// come, a third appearance makes no call.
TEST_F(SearchScreenTest, PopularTagsAreAskedForUntilSomeCome)
{
    auto model = make();
    auto first = model->onAppear();
    search->popularAnswers.back().open(QList<Domain::MemeTag>{});
    runSync(std::move(first));
    auto second = model->onAppear();
    search->popularAnswers.back().open(QList<Domain::MemeTag>{tag(1, "cats")});
    runSync(std::move(second));
    runSync(model->onAppear());
    EXPECT_EQ(search->calls, QStringList({"popular", "popular"}));
    EXPECT_EQ(model->popular().size(), 1);
}

TEST_F(SearchScreenTest, TheLookupWaitsForThePauseAndRunsBothAtOnce)
{
    auto model = make();
    model->setQuery(QStringLiteral("  Cat "));
    EXPECT_TRUE(model->offersMemeSearch());
    auto run = model->queryChanged();
    // 299 ms and then 1 ms shows the lookup starts exactly at 300 ms, with the text trimmed to
    // "Cat".
    clock->advance(299ms);
    EXPECT_TRUE(search->calls.isEmpty()) << "nothing before the pause has passed";
    clock->advance(1ms);
    EXPECT_EQ(search->calls, QStringList{"tags Cat"});
    ASSERT_EQ(peopleSearches.size(), 1u) << "both lookups are under way together";
    EXPECT_EQ(peopleSearches.back().text, QStringLiteral("Cat"));
    QList<Domain::Account> twelve;
    for (int i = 0; i < 12; ++i)
        twelve.append(someone(i));
    peopleSearches.back().answer.open(twelve);
    search->tagAnswers.back().open(QList<Domain::MemeTag>{tag(2, "cat")});
    runSync(std::move(run));
    // Twelve accounts come back, but only peopleShown are kept.
    EXPECT_EQ(model->people().size(), SearchScreenViewModel::peopleShown);
    EXPECT_EQ(model->matches().size(), 1);
    EXPECT_EQ(model->matchedQuery(), QStringLiteral("Cat"));
}

TEST_F(SearchScreenTest, TheLeadingCharacterNarrowsTheLookup)
{
    auto model = make();
    typeAndAnswer(*model, QStringLiteral("@kim"), {}, {someone(1)});
    EXPECT_EQ(search->calls, QStringList()) << "no tag lookup for people";
    EXPECT_EQ(peopleSearches.back().text, QStringLiteral("@kim")) << "the @ is passed on";
    EXPECT_FALSE(model->offersMemeSearch());
    // Text for people has no list to open.
    EXPECT_FALSE(runSync(model->submit()).has_value());

    typeAndAnswer(*model, QStringLiteral("#Cats"), {tag(3, "catsofinstagram"), tag(4, "cats")});
    EXPECT_EQ(peopleSearches.size(), 1u) << "no people lookup for tags";
    EXPECT_TRUE(model->people().isEmpty());
    // The tag named cats beats the first match for #Cats, so the exact match ignores case.
    EXPECT_EQ(runSync(model->submit()).value(), MemeListSource::tag(tag(4, "cats"))) << "the exact tag first";

    // No people callback, so a plain text starts only the tag lookup.
    auto noPeople = make(false);
    typeAndAnswer(*noPeople, QStringLiteral("cats"), {});
    EXPECT_EQ(peopleSearches.size(), 1u);
    EXPECT_TRUE(noPeople->people().isEmpty());
}

TEST_F(SearchScreenTest, AnswersForAnOlderTextAreDroppedAndClearingIsImmediate)
{
    auto model = make();
    model->setQuery(QStringLiteral("ca"));
    auto older = model->queryChanged();
    clock->advance(300ms);
    // The text changes while the "ca" lookups are pending. Their answers arrive afterwards and are
    // dropped, so matchedQuery stays empty.
    model->setQuery(QStringLiteral("cat"));
    search->tagAnswers.back().open(QList<Domain::MemeTag>{tag(1, "ca")});
    peopleSearches.back().answer.open(QList<Domain::Account>{someone(1)});
    runSync(std::move(older));
    EXPECT_TRUE(model->matches().isEmpty());
    EXPECT_EQ(model->matchedQuery(), QString());

    typeAndAnswer(*model, QStringLiteral("cat"), {tag(2, "cat")}, {someone(2)});
    EXPECT_EQ(model->matchedQuery(), QStringLiteral("cat"));
    model->setQuery(QStringLiteral(" \n "));
    // Whitespace-only text clears the results without waiting for the pause, since no clock
    // advance happens here.
    runSync(model->queryChanged());
    EXPECT_TRUE(model->matches().isEmpty());
    EXPECT_TRUE(model->people().isEmpty());
    EXPECT_EQ(model->matchedQuery(), QString());
    EXPECT_FALSE(runSync(model->submit()).has_value());
}

TEST_F(SearchScreenTest, ASupersededPauseIsCancelledAndChangesNothing)
{
    auto model = make();
    model->setQuery(QStringLiteral("c"));
    // startQueryChanged starts the pause without returning a task. The second call cancels the
    // first pause, so processEvents is what lets the remaining task finish.
    model->startQueryChanged();
    model->setQuery(QStringLiteral("ca"));
    model->startQueryChanged();
    clock->advance(300ms);
    EXPECT_EQ(search->calls, QStringList{"tags ca"}) << "only the newest text is looked up";
    search->tagAnswers.back().open(QList<Domain::MemeTag>{});
    peopleSearches.back().answer.open(QList<Domain::Account>{});
    QCoreApplication::processEvents();
    EXPECT_EQ(model->matchedQuery(), QStringLiteral("ca"));
}

TEST_F(SearchScreenTest, SubmitPicksTheListToOpen)
{
    auto model = make();
    model->setQuery(QStringLiteral("  Funny Cats "));
    // Plain text opens a search of the trimmed text, with no lookup.
    EXPECT_EQ(runSync(model->submit()).value(), MemeListSource::search(QStringLiteral("Funny Cats")));

    typeAndAnswer(*model, QStringLiteral("#dogs"), {tag(5, "dogs")});
    model->setQuery(QStringLiteral("#cats"));
    // The matches on screen belong to #dogs, so submit looks up #cats itself and waits. With no
    // exact name, the first tag is used.
    auto submitted = model->submit();
    EXPECT_EQ(search->calls.last(), QStringLiteral("tags #cats")) << "the matches shown belong to another text";
    search->tagAnswers.back().open(QList<Domain::MemeTag>{tag(6, "catstagram")});
    EXPECT_EQ(runSync(std::move(submitted)).value(), MemeListSource::tag(tag(6, "catstagram"))) << "else the first";
    EXPECT_EQ(model->matchedQuery(), QStringLiteral("#cats"));

    model->setQuery(QStringLiteral("#nothing"));
    auto none = model->submit();
    // No tags came back, so there is no list to open.
    search->tagAnswers.back().open(QList<Domain::MemeTag>{});
    EXPECT_FALSE(runSync(std::move(none)).has_value());
}
