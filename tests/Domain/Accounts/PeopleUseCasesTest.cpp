/*
 * Tests the people use cases against three fakes: a repository that logs every call, a session
 * store, and a recorder of notification requests. Each call to FakePeople appends a line to
 * `calls`, so a test can assert both what reached the repository and what never did. Its
 * unfiltered `following` answer is the per-account follow set that the use cases cache. That
 * answer can be made to fail or be held open by a gate. The fixture signs in A ("ann"), who
 * follows X, while B follows Z. `listed` reads a followers list and reduces each person to an (id,
 * follows) pair, so a test can check which people are marked as followed for whoever is signed in.
 */
#include "Domain/Accounts/AccountError.h"
#include "Domain/Accounts/PeopleUseCases.h"

#include "Domain/Accounts/AccountPrinters.h"
#include "Domain/Accounts/ErrorKind.h"
#include "Domain/Accounts/FakeSessions.h"
#include "Support/Kit/Gate.h"

#include <QHash>
#include <gtest/gtest.h>

using namespace Domain;
using AccountsTesting::account;
using AccountsTesting::FakeSessions;
using AccountsTesting::kindOf;
using Kind = AccountError::Kind;

namespace {

class FakePeople final : public PeopleRepository {
public:
    // Each override appends its name and arguments here, in call order; an empty list proves that
    // a refusal happened before any repository call.
    QStringList calls;
    // Answers for the unfiltered follow-set load, keyed by account id; an id with no entry yields
    // an empty list through QHash::value.
    QHash<QString, QList<Account>> followingOf;
    // When true, the unfiltered load throws Support::Error, which lets tests check how the use
    // cases behave while no follow set can be had.
    bool followingFails = false;
    QList<Account> listed;
    QList<Person> searched;
    // Records the note of each report in order, so trimming and clipping can be compared after
    // several calls.
    QList<std::optional<QString>> notes;
    // When set, only A's unfiltered load waits on this gate, so a test can switch accounts while
    // A's load is still pending.
    TestKit::Gate<void>* followingGate = nullptr;

    Support::Task<void> follow(QString accountId) override
    {
        calls << "follow " + accountId;
        co_return;
    }
    Support::Task<void> unfollow(QString accountId) override
    {
        calls << "unfollow " + accountId;
        co_return;
    }
    Support::Task<QList<Account>> followers(QString of, QString matching) override
    {
        calls << "followers " + of + " [" + matching + "]";
        co_return QList<Account>(listed);
    }
    Support::Task<QList<Account>> following(QString of, QString matching) override
    {
        calls << "following " + of + " [" + matching + "]";
        // Only a call with an empty filter counts as the follow-set load; a filtered call is a
        // shown list and answers with `listed`.
        if (matching.isEmpty()) {
            // B's load never waits, so in the late-load test B's list completes while A's stays
            // parked.
            if (followingGate && of == "A")
                co_await followingGate->wait();
            if (followingFails)
                throw Support::Error(QStringLiteral("offline"));
            co_return followingOf.value(of);
        }
        co_return QList<Account>(listed);
    }
    Support::Task<QList<Account>> suggestions() override
    {
        calls << "suggestions";
        co_return QList<Account>(listed);
    }
    Support::Task<QList<Person>> search(QString query) override
    {
        calls << "search " + query;
        co_return QList<Person>(searched);
    }
    Support::Task<QList<Account>> accounts(QList<QString> emails) override
    {
        calls << "accounts " + QStringList(emails).join(",");
        co_return QList<Account>(listed);
    }
    Support::Task<void> block(QString accountId) override
    {
        calls << "block " + accountId;
        co_return;
    }
    Support::Task<void> unblock(QString accountId) override
    {
        calls << "unblock " + accountId;
        co_return;
    }
    Support::Task<QList<Account>> blocked() override { co_return QList<Account>{}; }
    Support::Task<void> report(QString accountId, ReportReason reason, std::optional<QString> note) override
    {
        calls << "report " + accountId + " " + rawValue(reason);
        notes.append(note);
        co_return;
    }
};

// Keeps every notification request in send order, so a test can check both what was announced and
// that nothing was.
class RecordingRequests final : public NotificationRequesting {
public:
    QList<NotificationRequest> sent;
    Support::Task<void> send(NotificationRequest request) override
    {
        sent.append(request);
        co_return;
    }
};

// Follow notifications are built from the follower's username, so tests that expect a notification
// sign in with a named account.
Account named(QString id, QString username)
{
    Account a = account(std::move(id));
    a.username = std::move(username);
    return a;
}

// Keeps order and any duplicates, so expectations check list order as well as marks.
QList<std::pair<QString, bool>> marks(const QList<Person>& people)
{
    QList<std::pair<QString, bool>> result;
    for (const Person& p : people)
        result.append({p.id(), p.follows});
    return result;
}

using Marks = QList<std::pair<QString, bool>>;

class PeopleTest : public ::testing::Test {
protected:
    std::shared_ptr<FakePeople> repository = std::make_shared<FakePeople>();
    std::shared_ptr<FakeSessions> sessions = std::make_shared<FakeSessions>();
    std::shared_ptr<RecordingRequests> requests = std::make_shared<RecordingRequests>();
    // The use cases share the fakes, so a test can change fake state or the signed-in account
    // after construction.
    std::shared_ptr<PeopleUseCasesImpl> people = std::make_shared<PeopleUseCasesImpl>(repository, sessions, requests);

    void SetUp() override
    {
        sessions->stored = Session{.account = named("A", "ann")};
        repository->followingOf["A"] = {account("X")};
        repository->followingOf["B"] = {account("Z")};
        // X appears twice, but every expectation below shows it once, in first position, so shown
        // lists drop repeated ids.
        repository->listed = {account("X"), account("Y"), account("W"), account("X")};
    }
    void signInAs(Account a) { sessions->stored.account = std::move(a); }
    // The owner Q does not matter; the marks come from the follow set of whichever account is
    // signed in.
    Marks listed() { return marks(TestKit::runSync(people->followers(account("Q")))); }
};

} // namespace

TEST_F(PeopleTest, FollowNeedsAnotherSignedInUserAndNotifies)
{
    // With A signed in, following A is refused as notYourself; after sign-out the same call is
    // refused as needsSignIn.
    EXPECT_EQ(kindOf<AccountError>(people->follow(account("A"))), Kind::notYourself);
    sessions->stored.account.reset();
    EXPECT_EQ(kindOf<AccountError>(people->follow(account("B"))), Kind::needsSignIn);
    EXPECT_EQ(kindOf<AccountError>(people->report(account("B"), ReportReason::spam, std::nullopt)), Kind::needsSignIn);
    // None of the refusals above reached the repository.
    EXPECT_TRUE(repository->calls.isEmpty());

    signInAs(account("T", true)); // a temporary account passes, but has no name to announce
    TestKit::runSync(people->follow(account("B")));
    EXPECT_TRUE(requests->sent.isEmpty());
    signInAs(named("A", "ann"));
    TestKit::runSync(people->follow(account("B")));
    // The request targets the followed id B and names the follower by username: "@ann".
    const NotificationRequest expected{NotificationRequest::Follower{"B", "@ann followed you!"}};
    EXPECT_EQ(requests->sent, QList<NotificationRequest>{expected});
}

TEST_F(PeopleTest, ListsMarkFollowsFromOneLoadPerAccount)
{
    // Changes before any list leave the cache empty; the first list loads the server's list.
    TestKit::runSync(people->follow(account("Y")));
    // Neither change is cached because nothing was loaded yet, so the first list shows the
    // server's follows, with X still followed despite the block.
    TestKit::runSync(people->block(account("X")));
    EXPECT_EQ(listed(), (Marks{{"X", true}, {"Y", false}, {"W", false}}));

    TestKit::runSync(people->follow(account("W")));
    TestKit::runSync(people->unfollow(account("X")));
    // Once loaded, the follow and unfollow update the cache in place: W becomes followed and X
    // does not, without a second load.
    EXPECT_EQ(listed(), (Marks{{"X", false}, {"Y", false}, {"W", true}}));
    EXPECT_EQ(repository->calls.filter("following A").size(), 1);
}

TEST_F(PeopleTest, FollowsChangeOnlyTheCacheOfTheAccountThatMadeThem)
{
    EXPECT_EQ(listed(), (Marks{{"X", true}, {"Y", false}, {"W", false}}));

    // B follows W while A's follows are cached: A's cache must not learn it.
    signInAs(named("B", "bob"));
    TestKit::runSync(people->follow(account("W")));
    // A search result marked as followed while B is signed in also belongs only to B's cache.
    repository->searched = {Person{account("Y"), true}};
    TestKit::runSync(people->search("y"));
    signInAs(named("A", "ann"));
    EXPECT_EQ(listed(), (Marks{{"X", true}, {"Y", false}, {"W", false}}));

    // B's lists load B's follows; while that load fails nobody shows as followed.
    signInAs(named("B", "bob"));
    repository->followingFails = true;
    // The failed load is not cached as an empty set, so the next list tries again.
    EXPECT_EQ(listed(), (Marks{{"X", false}, {"Y", false}, {"W", false}}));
    repository->followingFails = false;
    repository->listed = {account("Z")};
    // The retried load returns B's follows, and Z is marked.
    EXPECT_EQ(listed(), (Marks{{"Z", true}}));
    // Trusted ids are the signed-in account plus its cached follows: B and Z.
    EXPECT_EQ(TestKit::runSync(people->trustedAccountIds()), (QSet<QString>{"B", "Z"}));
}

TEST_F(PeopleTest, SearchSuggestionsAndFriends)
{
    // A query of only "@" and whitespace gives an empty result without a repository call.
    EXPECT_TRUE(TestKit::runSync(people->search(" @\n@ ")).isEmpty());
    EXPECT_TRUE(repository->calls.isEmpty());
    TestKit::runSync(people->following(account("Q"), "@bob "));
    // The filter is trimmed and loses its leading "@": "@bob " reaches the repository as "bob".
    EXPECT_EQ(repository->calls.first(), "following Q [bob]");

    // Suggestions leave out the user and the followed; search results come as the server marks them.
    repository->listed = {account("A"), account("X"), account("Y")};
    // Of A, X and Y, A is the user and X is already followed, so only Y is suggested.
    EXPECT_EQ(marks(TestKit::runSync(people->suggestions())), (Marks{{"Y", false}}));
    repository->searched = {Person{account("V"), true}, Person{account("V"), true}};
    // Search keeps the server's duplicates and marks as given.
    EXPECT_EQ(marks(TestKit::runSync(people->search("@v"))), (Marks{{"V", true}, {"V", true}}));
    repository->listed = {account("V")};
    // The search above marked V as followed, and that mark now shows in the signed-in account's
    // list.
    EXPECT_EQ(listed(), (Marks{{"V", true}}));

    repository->calls.clear();
    // Both entries fail e-mail validation, so nothing is sent.
    EXPECT_TRUE(TestKit::runSync(people->friends({"bad", "a b@c.de"})).isEmpty());
    EXPECT_TRUE(repository->calls.isEmpty());
    repository->listed = {account("A"), account("X")};
    EXPECT_EQ(marks(TestKit::runSync(people->friends({"Bob@X.org", "bob@x.ORG", "bad", "al@x.org"}))),
              (Marks{{"X", true}}));
    EXPECT_EQ(repository->calls.first(), "accounts al@x.org,bob@x.org");
}

TEST_F(PeopleTest, ReportNotesAreTrimmedAndClipped)
{
    TestKit::runSync(people->report(account("B"), ReportReason::spam, QStringLiteral(" \n ")));
    TestKit::runSync(people->report(account("B"), ReportReason::other, QString(600, u'a')));
    TestKit::runSync(people->report(account("B"), ReportReason::other, QStringLiteral(" why ")));
    // A blank note becomes no note, 600 characters are clipped to 500, and surrounding whitespace
    // is trimmed.
    EXPECT_EQ(repository->notes, (QList<std::optional<QString>>{std::nullopt, QString(500, u'a'), QStringLiteral("why")}));
}

TEST_F(PeopleTest, TrustedAccountsAndUnblock)
{
    repository->followingFails = true;
    // A failed load still trusts the signed-in account itself.
    EXPECT_EQ(TestKit::runSync(people->trustedAccountIds()), QSet<QString>{"A"});
    repository->followingFails = false;
    EXPECT_EQ(TestKit::runSync(people->trustedAccountIds()), (QSet<QString>{"A", "X"}));
    TestKit::runSync(people->unblock(account("X")));
    // An unblock leaves the cached follows as they were.
    EXPECT_EQ(TestKit::runSync(people->trustedAccountIds()), (QSet<QString>{"A", "X"}));
    sessions->stored.account.reset();
    TestKit::runSync(people->unblock(account("X")));
    // Signed out, unblock completes without a refusal, and no id is trusted.
    EXPECT_TRUE(TestKit::runSync(people->trustedAccountIds()).isEmpty());
}

TEST_F(PeopleTest, ALateLoadForAnAccountThatLeftNeverReachesTheNextOne)
{
    TestKit::Gate<void> gate;
    repository->followingGate = &gate;
    repository->listed = {account("X"), account("Z")};
    auto forA = people->followers(account("Q"));
    // Runs A's load until it parks on the gate.
    TestKit::drainEvents();

    signInAs(named("B", "bob"));
    // B's list loads B's own follow set, so Z is marked and X is not.
    EXPECT_EQ(listed(), (Marks{{"X", false}, {"Z", true}}));
    gate.open();
    // A's pending list completes with A's follows, marking X.
    EXPECT_EQ(marks(TestKit::runSync(std::move(forA))), (Marks{{"X", true}, {"Z", false}}));

    // B's follows stay cached and in use; A's late list did not replace them.
    repository->calls.clear();
    EXPECT_EQ(listed(), (Marks{{"X", false}, {"Z", true}}));
    EXPECT_TRUE(repository->calls.filter("following").isEmpty());
}
