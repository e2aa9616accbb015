/*
 * Tests the moderation queue screen over FakeModeration. The screen holds paged lists of reported
 * memes and reported accounts, plus a moderation log. Helpers build reported rows, read a list's
 * ids, load both queues by opening their first page gates, and answer the log reload that a
 * decision starts. The tests cover one-time loading per shown section, page sizes and repeated
 * rows, keeping a row, building confirmation requests from a row, and which rows a resolution
 * drops.
 */
#include "Presentation/Moderation/ModerationScreenViewModel.h"

#include "Support/Kit/RunSync.h"
#include "tests/Presentation/Moderation/FakeStaffServices.h"

#include <gtest/gtest.h>

using namespace StaffFakes;
using Domain::ModerationTarget;
using Domain::ReportedAccount;
using Domain::ReportedMeme;
using Presentation::LoadKind;
using Presentation::ModerationRequest;
using Presentation::ModerationScreenViewModel;
using TestKit::runSync;
using Section = ModerationScreenViewModel::Section;

namespace {

ReportedMeme reportedMeme(QString id, std::optional<Domain::Account> poster = std::nullopt)
{
    // The second member of ReportedMeme is left default.
    return ReportedMeme{meme(std::move(id), std::move(poster)), {}};
}

// Builds an account row with the given strike and ban end, 0 and none by default.
ReportedAccount reportedAccount(QString id, qint64 strike = 0, std::optional<Support::Date> bannedUntil = {})
{
    ReportedAccount row{person(std::move(id)), {}};
    row.strike = strike;
    row.bannedUntil = bannedUntil;
    return row;
}

// Collects item ids in shown order, so an assertion can compare a single string list.
template<typename Item>
QStringList ids(const Presentation::PagedList<Item>& list)
{
    QStringList result;
    for (const Item& item : list.items())
        result.append(item.id());
    return result;
}

class ModerationQueueTest : public ::testing::Test {
protected:
    void loadQueues(QList<ReportedMeme> memes, QList<ReportedAccount> accounts)
    {
        // Each refresh registers its page request on the fake before its gate is opened; memes
        // load first, then accounts.
        auto memeLoad = model.memes().refresh();
        moderation->memePages.back().second.open(memes);
        runSync(std::move(memeLoad));
        auto accountLoad = model.accounts().refresh();
        moderation->accountPages.back().second.open(accounts);
        runSync(std::move(accountLoad));
    }

    // Answers the log reload a decision started.
    void answerLog()
    {
        ASSERT_FALSE(moderation->logPages.empty());
        moderation->logPages.back().second.open(QList<Domain::ModerationLogEntry>{});
        // Processes pending Qt events so the answered log load can finish before the test checks
        // the log.
        QCoreApplication::processEvents();
    }

    std::shared_ptr<FakeModeration> moderation = std::make_shared<FakeModeration>();
    ModerationScreenViewModel model{moderation};
    Domain::Account pat = person(QStringLiteral("5"), QStringLiteral("pat"));
};

} // namespace

TEST_F(ModerationQueueTest, OnlyTheShownSectionLoadsAndOnlyOnce)
{
    EXPECT_EQ(model.section(), Section::memes);
    EXPECT_EQ(model.memes().state().kind(), LoadKind::loading);
    EXPECT_FALSE(model.log().isLoaded());
    EXPECT_FALSE(model.pending());

    // Switching to accounts before appeared() means only the accounts page gets requested.
    model.setSection(Section::accounts);
    auto first = model.appeared();
    ASSERT_EQ(moderation->accountPages.size(), 1u);
    EXPECT_TRUE(moderation->memePages.empty());
    moderation->accountPages.back().second.fail(Offline());
    runSync(std::move(first));
    EXPECT_EQ(model.accounts().state().kind(), LoadKind::failed);
    runSync(model.appeared());
    // A second appeared() sends no new request.
    EXPECT_EQ(moderation->accountPages.size(), 1u) << "a failed first load still counts as loaded";

    // refresh() reloads the shown section anyway, which adds a second account request.
    auto reload = model.refresh();
    EXPECT_EQ(moderation->accountPages.size(), 2u);
    moderation->accountPages.back().second.open(QList<ReportedAccount>{reportedAccount("a")});
    runSync(std::move(reload));
    EXPECT_EQ(ids(model.accounts()), QStringList{"a"});
    // The memes section was never shown, so it still reports loading.
    EXPECT_EQ(model.memes().state().kind(), LoadKind::loading);
}

TEST_F(ModerationQueueTest, PagesAreTwentyRowsAndTheLogThirty)
{
    QList<ReportedMeme> full;
    // A full page of queuePageSize rows leaves hasMore true.
    for (int i = 0; i < ModerationScreenViewModel::queuePageSize; ++i)
        full.append(reportedMeme(QString::number(i)));
    auto load = model.appeared();
    moderation->memePages.back().second.open(full);
    runSync(std::move(load));
    EXPECT_TRUE(model.memes().hasMore());
    auto next = model.memes().reached(full.last());
    // Reaching the last row of the first page asks for page 1.
    EXPECT_EQ(moderation->memePages.back().first, 1);
    moderation->memePages.back().second.open(QList<ReportedMeme>{full.last(), reportedMeme("20")});
    runSync(std::move(next));
    // The second page repeats row 19 and adds row 20, so 20 plus 1 new row makes 21; the short
    // page ends hasMore.
    EXPECT_EQ(model.memes().items().size(), 21) << "a repeated row is not shown twice";
    EXPECT_FALSE(model.memes().hasMore());
    EXPECT_EQ(ModerationScreenViewModel::logPageSize, 30);
}

TEST_F(ModerationQueueTest, KeepingDropsTheRowShowsAToastAndReloadsTheLog)
{
    loadQueues({reportedMeme("m1")}, {reportedAccount("a1"), reportedAccount("a2")});
    // keep sends a Keep decision for the first meme row.
    auto keep = model.keep(model.memes().items().first());
    ASSERT_EQ(moderation->resolutions.size(), 1u);
    EXPECT_EQ(moderation->resolutions.back().decision, Domain::ModerationDecision{Domain::ModerationDecision::Keep{}});
    moderation->resolutions.back().answer.open(Domain::ModerationOutcome{});
    // The resolve answer is delivered through the event loop before the dropped row and the toast
    // are checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(model.memes().state().kind(), LoadKind::empty) << "the only row is gone";
    EXPECT_EQ(model.toast(), QStringLiteral("👍 Kept. Its reports are cleared"));
    answerLog();
    runSync(std::move(keep));
    EXPECT_TRUE(model.log().isLoaded());

    auto failed = model.keep(model.accounts().items().first());
    moderation->resolutions.back().answer.fail(Offline());
    // Counted before the failure lands, to show that a failed keep starts no log reload.
    const auto logLoads = moderation->logPages.size();
    // The toast is cleared, so any toast raised by the failure would show up.
    model.setToast(std::nullopt);
    runSync(std::move(failed));
    EXPECT_EQ(model.failure(), QStringLiteral("That didn't work. Try again."));
    EXPECT_EQ(ids(model.accounts()), QStringList({"a1", "a2"}));
    EXPECT_FALSE(model.toast());
    EXPECT_EQ(moderation->logPages.size(), logLoads);
}

TEST_F(ModerationQueueTest, KeepingWhileTheQueueShowsNothingStillToastsAndReloadsTheLog)
{
    // The accounts queue was never loaded, yet keeping a row still succeeds and leaves the queue
    // loading.
    auto keep = model.keep(reportedAccount("a1"));
    moderation->resolutions.back().answer.open(Domain::ModerationOutcome{});
    QCoreApplication::processEvents();
    EXPECT_EQ(model.accounts().state().kind(), LoadKind::loading);
    EXPECT_TRUE(model.toast());
    answerLog();
    runSync(std::move(keep));
}

TEST_F(ModerationQueueTest, RemoveAndBanAskForConfirmationWithWhatTheRowKnows)
{
    model.remove(reportedMeme("m1", pat));
    // A removal request copies the row's meme, poster included, and leaves strike and bannedUntil
    // empty.
    EXPECT_EQ(model.pending(), (ModerationRequest{ModerationTarget::meme(meme("m1", pat)),
                                                  ModerationRequest::Kind::remove, std::nullopt, std::nullopt}));
    model.ban(reportedMeme("m1", pat));
    EXPECT_EQ(model.pending()->kind, ModerationRequest::Kind::ban);
    EXPECT_FALSE(model.pending()->strike) << "the queue does not know the poster's record";
    // An account row carries its strike and ban end into the request.
    model.ban(reportedAccount("a1", 2, Support::Date{99}));
    EXPECT_EQ(model.pending(), (ModerationRequest{ModerationTarget::account(person("a1")), ModerationRequest::Kind::ban,
                                                  2, Support::Date{99}}));
}

TEST_F(ModerationQueueTest, AResolutionDropsWhatItDecided)
{
    struct Case {
        const char* name;
        ModerationRequest request;
        bool takingMemeDown;
        QStringList memesLeft;
        QStringList accountsLeft;
    };
    const auto posterMeme = meme("m1", pat);
    // A ban from a meme drops that meme row and, when the meme has a poster, the poster's account
    // row, but not the poster's other meme m3. A removal drops the meme only when it is taken
    // down, and an account ban drops only the account row.
    const Case cases[] = {
        {"ban poster, meme stays up", {ModerationTarget::meme(posterMeme), ModerationRequest::Kind::ban, {}, {}}, false,
         {"m2", "m3"}, {"a9"}},
        {"ban of a meme without poster", {ModerationTarget::meme(meme("m2")), ModerationRequest::Kind::ban, {}, {}},
         false, {"m1", "m3"}, {"5", "a9"}},
        {"removal kept up", {ModerationTarget::meme(posterMeme), ModerationRequest::Kind::remove, {}, {}}, false,
         {"m1", "m2", "m3"}, {"5", "a9"}},
        {"removal taken down", {ModerationTarget::meme(posterMeme), ModerationRequest::Kind::remove, {}, {}}, true,
         {"m2", "m3"}, {"5", "a9"}},
        {"account ban", {ModerationTarget::account(pat), ModerationRequest::Kind::ban, {}, {}}, false,
         {"m1", "m2", "m3"}, {"a9"}},
    };
    for (const Case& c : cases) {
        // A fresh fake for each case keeps exactly one log request per case.
        moderation = std::make_shared<FakeModeration>();
        ModerationScreenViewModel screen(moderation);
        auto memeLoad = screen.memes().refresh();
        moderation->memePages.back().second.open(
            QList<ReportedMeme>{reportedMeme("m1", pat), reportedMeme("m2"), reportedMeme("m3", pat)});
        runSync(std::move(memeLoad));
        auto accountLoad = screen.accounts().refresh();
        moderation->accountPages.back().second.open(QList<ReportedAccount>{reportedAccount("5"), reportedAccount("a9")});
        runSync(std::move(accountLoad));
        screen.setPending(c.request);

        // resolved is called directly, with the text the toast should show.
        screen.resolved(c.request, c.takingMemeDown, QStringLiteral("done"));
        EXPECT_FALSE(screen.pending()) << c.name;
        EXPECT_EQ(screen.toast(), QStringLiteral("done")) << c.name;
        EXPECT_EQ(ids(screen.memes()), c.memesLeft) << c.name;
        EXPECT_EQ(ids(screen.accounts()), c.accountsLeft) << c.name;
        ASSERT_EQ(moderation->logPages.size(), 1u) << c.name << ": the log reloads in the background";
        moderation->logPages.back().second.open(QList<Domain::ModerationLogEntry>{});
        QCoreApplication::processEvents();
        EXPECT_TRUE(screen.log().isLoaded()) << c.name;
    }
}
