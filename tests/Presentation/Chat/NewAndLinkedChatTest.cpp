/*
 * Tests the new-chat people picker and the linked-chat view model against a fake inbox whose
 * replies each test sets, fails or holds back. The NewChat fixture seeds the fake with the viewer
 * "7" and four contacts. It can also hand the model a wider people search that always answers with
 * `wider` and records every text it was asked for. Each test builds a model, sets a query or picks
 * people, and drives its load or start task to the end with runSync. It then checks what the model
 * shows, the LoadKind it ends in and the calls that reached the fake. Held replies open gates in
 * call order, so a test decides which answer lands first.
 */
#include "Presentation/Chat/LinkedChatViewModel.h"
#include "Presentation/Chat/NewChatPickers.h"
#include "Presentation/Chat/NewChatViewModel.h"

#include "Support/Kit/RunSync.h"
#include "tests/Presentation/Chat/FakeChatServices.h"

#include <gtest/gtest.h>

using namespace ChatFakes;
using Domain::Account;
using Presentation::LinkedChatViewModel;
using Presentation::LoadKind;
using Presentation::NewChatViewModel;
using TestKit::runSync;
using Accounts = QList<Domain::Account>;

namespace {

// Joins the account ids with single spaces in list order, so an expected result reads like "1 4 2
// 8"; an empty list gives an empty string.
QString accountIds(const Accounts& accounts)
{
    QStringList ids;
    for (const Account& account : accounts)
        ids.append(account.id);
    return ids.join(u' ');
}

class NewChat : public ::testing::Test {
protected:
    NewChat()
    {
        inbox->viewerReply.value = person("7", "me");
        // Contact 3 is made without a name, so the cases below can show that a nameless contact
        // never matches a needle.
        inbox->peopleReply.value = {person("1", "Annie"), person("2", "bob"), person("3"), person("4", "joanna")};
    }

    // A wider search that answers with `wider` for every text and records the texts.
    NewChatViewModel::SearchPeople widerSearch()
    {
        // The lambda captures the fixture, so `wider` is copied and `searched` appended at each
        // call rather than when the search is made; the fixture must outlive any model holding
        // this search.
        return [this](QString text) -> Support::Task<Accounts> {
            searched.append(text);
            return newChatAnswer(wider);
        };
    }

    // Completes at once with the accounts; the by-value parameter lives in the coroutine frame, so
    // later changes to `wider` do not alter an answer already made.
    static Support::Task<Accounts> newChatAnswer(Accounts accounts) { co_return accounts; }

    QString shown(const NewChatViewModel& model) const
    {
        // Every state but ready has no value, so loading, empty and failed all read as an empty
        // string here.
        return accountIds(model.people().value().value_or(Accounts{}));
    }

    // The fake is shared with the model, so the test can change its replies after the model is
    // built.
    std::shared_ptr<FakeInboxUseCases> inbox = std::make_shared<FakeInboxUseCases>();
    Accounts wider;
    QStringList searched;
};

} // namespace

TEST_F(NewChat, TheNeedleFiltersTheContactsAndTheWiderSearchAddsOnlyNewPeople)
{
    // Account 2 is a contact that does not match "ann", 7 is the viewer, and 8 comes twice, so
    // each rule of the merge shows in one answer.
    wider = {person("2", "bob"), person("7", "me"), person("8", "annabel"), person("8", "annabel")};
    NewChatViewModel model(inbox, widerSearch());

    struct Case {
        QString query;
        QString people;
        QStringList searched;
    };
    // Worked case " @ann": the needle becomes "ann", which matches Annie (1) and joanna (4); the
    // wider answer then adds bob (2), skips the viewer 7 and adds 8 once, giving "1 4 2 8". The
    // wider search receives "ann" with the at sign and spaces gone, but "ANN" keeps its case.
    const std::vector<Case> cases = {
        // Blank or only at signs: every contact, and no wider search.
        {"", "1 2 3 4", {}},
        {"  @@ ", "1 2 3 4", {}},
        // The at sign and the letter case do not matter; a contact without a name never matches.
        {" @ann", "1 4 2 8", {"ann"}},
        {"ANN", "1 4 2 8", {"ANN"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        // Cleared per case, so each case checks only the texts its own load sent to the wider
        // search.
        searched.clear();
        model.setQuery(c.query);
        runSync(model.load());
        EXPECT_EQ(searched, c.searched);
        EXPECT_EQ(shown(model), c.people);
    }
    // The contacts are always asked in full; the matching ones come first, then the wider search's new people
    // (a matching contact, the viewer and repeats left out).
    EXPECT_EQ(QSet<QString>(inbox->calls.begin(), inbox->calls.end()), (QSet<QString>{"people []", "viewer"}));

    // With the contact list failing, the people state turns failed while failure() stays unset;
    // that message is only filled by a failed start, as the picking test shows.
    inbox->peopleReply.failWith(Offline());
    runSync(model.load());
    EXPECT_EQ(model.people().kind(), LoadKind::failed);
    EXPECT_FALSE(model.failure());
}

TEST_F(NewChat, WithoutAWiderSearchNoMatchIsEmpty)
{
    // No wider search: "zed" matches no contact and nothing else is asked, so the state is empty
    // rather than failed.
    NewChatViewModel model(inbox, nullptr);
    model.setQuery(QStringLiteral("zed"));
    runSync(model.load());
    EXPECT_EQ(model.people().kind(), LoadKind::empty);
}

TEST_F(NewChat, AnAnswerForAnOlderQueryIsDropped)
{
    NewChatViewModel model(inbox, nullptr);
    // Copied before holding, so both gates can answer with the same full contact list.
    const Accounts contacts = inbox->peopleReply.value;
    // While held, each people call waits on its own gate, indexed in call order: gate 0 belongs to
    // "ann" and gate 1 to "bob".
    inbox->peopleReply.hold = true;
    model.setQuery(QStringLiteral("ann"));
    auto old = model.load();
    model.setQuery(QStringLiteral("bob"));
    auto newer = model.load();

    // The newer search answers first; the older one's late list changes nothing.
    inbox->peopleReply.gates[1].open(contacts);
    runSync(std::move(newer));
    // The "bob" needle filters the full list down to contact 2.
    EXPECT_EQ(shown(model), "2");
    inbox->peopleReply.gates[0].open(contacts);
    runSync(std::move(old));
    // Still "2": the late "ann" answer, which would show "1 4", was dropped because a newer query
    // had already loaded.
    EXPECT_EQ(shown(model), "2");
}

TEST_F(NewChat, PickingTogglesByIdAndStartingRunsOnceWithThePickedPeople)
{
    NewChatViewModel model(inbox, nullptr);
    model.toggle(person("1", "Annie"));
    model.toggle(person("2", "bob"));
    // Another copy of the same account unpicks it.
    model.toggle(person("1", "renamed"));
    EXPECT_EQ(accountIds(model.picked()), "2");
    EXPECT_TRUE(model.isPicked(person("2")));
    // A toggle that re-adds an account puts it at the end, so the picks read in picking order, "2
    // 1".
    model.toggle(person("1"));
    EXPECT_EQ(accountIds(model.picked()), "2 1");

    // Holding the chat reply keeps the first start in flight, so the second start below overlaps
    // it.
    inbox->chatReply.hold = true;
    auto starting = model.start();
    EXPECT_TRUE(model.isStarting());
    // The overlapping start completes without a second call; the fake sees "chat 2,1" once, with
    // ids in pick order.
    runSync(model.start());
    EXPECT_EQ(inbox->count("chat 2,1"), 1);
    Domain::ChatThread group = thread(QStringLiteral("G9"));
    inbox->chatReply.last().open(group);
    runSync(std::move(starting));
    EXPECT_FALSE(model.isStarting());
    EXPECT_EQ(model.started(), group);
    // A successful start leaves the picks in place.
    EXPECT_EQ(accountIds(model.picked()), "2 1");

    // Failures: the server's reason, else the fixed text; picks and results stay.
    inbox->chatReply.hold = false;
    // start(person) replaces the picks with that one account, which is why the picks read "5" even
    // though the start fails.
    inbox->chatReply.failWith(Refused(QStringLiteral("They blocked you")));
    runSync(model.start(person("5")));
    EXPECT_EQ(accountIds(model.picked()), "5");
    EXPECT_EQ(model.failure(), QStringLiteral("They blocked you"));
    // An error without a reason from the server falls back to the fixed text, and the chat from
    // the earlier success stays as started().
    inbox->chatReply.failWith(Domain::ChatError(Domain::ChatError::Kind::noOneToChatWith));
    runSync(model.start());
    EXPECT_EQ(model.failure(), QStringLiteral("Couldn't start that chat."));
    EXPECT_EQ(model.started(), group);

    // A model with nothing picked sends no call at all when started.
    NewChatViewModel empty(inbox, nullptr);
    inbox->calls.clear();
    runSync(empty.start());
    EXPECT_TRUE(inbox->calls.isEmpty());
}

// The linked chat keeps asking for thread T5 while it has none or failed, and stops once it holds
// the chat.
TEST(LinkedChat, LoadsTheChatOnceAndAsksAgainOnlyAfterNoneOrAFailure)
{
    auto inbox = std::make_shared<FakeInboxUseCases>();
    LinkedChatViewModel model(QStringLiteral("T5"), inbox);
    EXPECT_EQ(model.state().kind(), LoadKind::loading);

    inbox->threadReply.value = std::nullopt;
    runSync(model.load());
    EXPECT_EQ(model.state().kind(), LoadKind::empty);

    // A retry shows the failed state until its answer.
    inbox->threadReply.failWith(Offline());
    runSync(model.load());
    EXPECT_EQ(model.state().kind(), LoadKind::failed);
    // Clearing the failure lets the next reply come from the held gate instead.
    inbox->threadReply.failure = nullptr;
    inbox->threadReply.hold = true;
    auto retry = model.load();
    // During the retry the state stays failed; it does not drop back to loading before the answer
    // arrives.
    EXPECT_EQ(model.state().kind(), LoadKind::failed);
    inbox->threadReply.last().open(thread(QStringLiteral("T5")));
    runSync(std::move(retry));
    EXPECT_EQ(model.state().value(), thread(QStringLiteral("T5")));

    runSync(model.load());
    // Three calls: after the empty answer, after the failure and for the retry; the load after the
    // chat arrived asks nothing.
    EXPECT_EQ(inbox->calls, (QStringList{"thread T5", "thread T5", "thread T5"}));
}

TEST_F(NewChat, ThePeoplePickerOfTheMemeActionsIsAFreshNewChatEveryTime)
{
    const Presentation::NewChatPickers pickers;
    wider = {person("8", "annabel")};
    const std::shared_ptr<NewChatViewModel> first = pickers.makePeoplePicker(inbox, widerSearch());
    first->setQuery(QStringLiteral("ann"));
    // Contacts 1 and 4 match "ann" and the wider search adds 8, giving "1 4 8".
    first->toggle(person("1"));
    runSync(first->load());
    EXPECT_EQ(shown(*first), "1 4 8");
    EXPECT_EQ(searched, QStringList{"ann"});

    const std::shared_ptr<NewChatViewModel> second = pickers.makePeoplePicker(inbox, nullptr);
    // The second picker is a separate object with no query, no picks and a loading state, so
    // nothing carries over from the first.
    EXPECT_NE(second, first);
    EXPECT_EQ(second->query(), QString());
    EXPECT_TRUE(second->picked().isEmpty());
    EXPECT_EQ(second->people().kind(), LoadKind::loading);
}
