/*
 * Tests the sheet on which a moderator confirms a removal or a ban. The fixture builds sheets over
 * FakeModeration and a test clock set to date 1000, and confirmed() drives one confirmation by
 * answering the last recorded resolve call. The tests cover the reason requirement, when the
 * take-down toggle is offered and sent, and titles, footers and messages read at the current clock
 * time. They also cover one-at-a-time confirmation with a failure text that stays. The last test
 * runs over the real ModerationUseCasesImpl with a recording repository and checks refused
 * decisions and note clipping.
 */
#include "Presentation/Moderation/ModerationActionViewModel.h"

#include "Domain/Feed/Moderation/ModerationUseCasesImpl.h"

#include "Support/Kit/RunSync.h"
#include "Support/Kit/TestClock.h"
#include "tests/Domain/Feed/FeedTesting.h"
#include "tests/Presentation/Moderation/FakeStaffServices.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace StaffFakes;
using Domain::ModerationDecision;
using Domain::ModerationTarget;
using Domain::ReportReason;
using Presentation::ModerationActionViewModel;
using Presentation::ModerationRequest;
using TestKit::runSync;
using Kind = ModerationRequest::Kind;

namespace {

class ModerationSheetTest : public ::testing::Test {
protected:
    // Wraps the arguments in a ModerationRequest; strike and bannedUntil stay empty unless given.
    std::unique_ptr<ModerationActionViewModel> sheet(ModerationTarget target, Kind kind,
                                                     std::optional<qint64> strike = std::nullopt,
                                                     std::optional<Support::Date> bannedUntil = std::nullopt)
    {
        return std::make_unique<ModerationActionViewModel>(ModerationRequest{std::move(target), kind, strike, bannedUntil},
                                                           moderation, clock);
    }

    // Confirms and answers with `outcome`; the decision that was sent.
    ModerationDecision confirmed(ModerationActionViewModel& model, Domain::ModerationOutcome outcome = {})
    {
        // confirm() records its resolve call on the fake before it returns, so back() below is
        // this call's resolution.
        auto task = model.confirm();
        moderation->resolutions.back().answer.open(outcome);
        // A successful confirm yields a value, which is what EXPECT_TRUE checks here.
        EXPECT_TRUE(runSync(std::move(task)));
        return moderation->resolutions.back().decision;
    }

    std::shared_ptr<FakeModeration> moderation = std::make_shared<FakeModeration>();
    std::shared_ptr<TestKit::TestClock> clock = std::make_shared<TestKit::TestClock>(Support::Date{1000});
    Domain::Account poster = person(QStringLiteral("5"), QStringLiteral("pat"));
};

} // namespace

TEST_F(ModerationSheetTest, NothingIsSentWithoutAReason)
{
    auto model = sheet(ModerationTarget::meme(meme(QStringLiteral("m1"), poster)), Kind::remove);
    // No reason has been chosen, so confirming yields nothing, sends no resolve and sets no
    // failure.
    EXPECT_FALSE(model->canConfirm());
    EXPECT_FALSE(runSync(model->confirm()));
    EXPECT_TRUE(moderation->resolutions.empty());
    EXPECT_FALSE(model->failure());
    // impersonation appears only in the account reason list, so setting it by name on a meme
    // removal leaves the reason unset.
    model->setReasonName(QStringLiteral("impersonation"));
    EXPECT_FALSE(model->reason()) << "an account's reason is not offered for a meme";
}

TEST_F(ModerationSheetTest, TheTakeDownChoiceFollowsTargetAndKind)
{
    struct Case {
        const char* name;
        ModerationTarget target;
        Kind kind;
        bool removesMeme;
        bool offers;
        bool takesDown;
        ModerationDecision sent;
    };
    const auto aMeme = ModerationTarget::meme(meme(QStringLiteral("m1"), poster));
    const auto anAccount = ModerationTarget::account(poster);
    // The spaces around the note are kept in the decision this fake receives, because the fake
    // does no trimming.
    const QString note = QStringLiteral("  see DMs ");
    // The take-down toggle is offered only for a ban on a meme. For an account ban the toggle is
    // ignored and sent false, and a removal always takes the meme down whatever the toggle says.
    const Case cases[] = {
        {"ban account", anAccount, Kind::ban, true, false, false,
         {ModerationDecision::Ban{ReportReason::spam, note, false}}},
        {"ban poster, meme down", aMeme, Kind::ban, true, true, true,
         {ModerationDecision::Ban{ReportReason::spam, note, true}}},
        {"ban poster, meme stays", aMeme, Kind::ban, false, true, false,
         {ModerationDecision::Ban{ReportReason::spam, note, false}}},
        {"remove meme", aMeme, Kind::remove, false, false, true, {ModerationDecision::Remove{ReportReason::spam, note}}},
    };
    for (const Case& c : cases) {
        auto model = sheet(c.target, c.kind);
        model->setReason(ReportReason::spam);
        model->setNote(note);
        model->setRemovesMeme(c.removesMeme);
        EXPECT_EQ(model->offersRemovingMeme(), c.offers) << c.name;
        EXPECT_EQ(model->takesMemeDown(), c.takesDown) << c.name;
        EXPECT_EQ(confirmed(*model), c.sent) << c.name << ": the note goes as typed";
    }
}

TEST_F(ModerationSheetTest, TitlesAndFooters)
{
    auto banPoster = sheet(ModerationTarget::meme(meme(QStringLiteral("m1"), poster)), Kind::ban);
    EXPECT_EQ(banPoster->title(), QStringLiteral("Ban @pat"));
    EXPECT_EQ(banPoster->confirmTitle(), QStringLiteral("Ban"));
    EXPECT_TRUE(banPoster->footer().startsWith(QStringLiteral("Each ban is a strike")));
    // A meme without a creator and an account without a username both leave the handle after @
    // empty.
    EXPECT_EQ(sheet(ModerationTarget::meme(meme(QStringLiteral("m2"))), Kind::ban)->title(), QStringLiteral("Ban @"));
    EXPECT_EQ(sheet(ModerationTarget::account(person(QStringLiteral("9"))), Kind::ban)->title(), QStringLiteral("Ban @"));

    // Strike 2, with a ban running until 1500 while the clock reads 1000, so the target is still
    // banned.
    auto running = sheet(ModerationTarget::account(poster), Kind::ban, 2, Support::Date{1500});
    EXPECT_TRUE(running->footer().startsWith(QStringLiteral("They're already banned.")));
    // After 600 seconds the clock is past 1500, so the footer names the next strike, 3, and its
    // one-day ban.
    clock->advance(std::chrono::seconds(600));
    EXPECT_EQ(running->footer(), QStringLiteral("This is strike 3: banned for 1 day.")) << "read at the current time";

    auto removal = sheet(ModerationTarget::meme(meme(QStringLiteral("m1"), poster)), Kind::remove);
    EXPECT_EQ(removal->title(), QStringLiteral("Remove this meme"));
    EXPECT_EQ(removal->confirmTitle(), QStringLiteral("Remove"));
    EXPECT_EQ(removal->reasonNames(),
              QStringList({"nudity", "harassment", "violence", "spam", "stolen", "other"}));
    // An empty outcome still produces the full removal message.
    EXPECT_EQ(removal->doneMessage({}), QString::fromUtf8("\xF0\x9F\x97\x91\xEF\xB8\x8F Removed. The poster was told why"));
    // An outcome at strike 4 is worded as a one-year ban.
    EXPECT_EQ(running->doneMessage({4, std::nullopt}), QStringLiteral("🚫 Banned for 1 year (strike 4)"));
    // A ban offers the account reason list, which differs from the meme list a removal offers.
    EXPECT_EQ(running->reasonNames(), QStringList({"spam", "inappropriate", "harassment", "impersonation", "other"}));
}

TEST_F(ModerationSheetTest, OneConfirmationAtATimeAndFailuresStay)
{
    auto model = sheet(ModerationTarget::account(poster), Kind::ban);
    model->setReason(ReportReason::harassment);
    // The spy counts canConfirmChanged, so the test can see the flag go off and come back on.
    QSignalSpy canConfirm(model.get(), &ModerationActionViewModel::canConfirmChanged);

    auto first = model->confirm();
    EXPECT_TRUE(model->isWorking());
    EXPECT_FALSE(model->canConfirm());
    // While the first confirm is working, a second one yields nothing and adds no resolution.
    EXPECT_FALSE(runSync(model->confirm())) << "a second tap while the first runs";
    EXPECT_EQ(moderation->resolutions.size(), 1u);
    // A note typed while the first call is working is kept and sent on the next attempt.
    model->setNote(QStringLiteral("typed later"));
    moderation->resolutions.back().answer.fail(Offline());
    EXPECT_FALSE(runSync(std::move(first)));
    EXPECT_EQ(model->failure(), QStringLiteral("That didn't work. Try again."));
    EXPECT_FALSE(model->isWorking());
    EXPECT_TRUE(model->canConfirm());
    // At least two changes: off when the work began and on again when it failed.
    EXPECT_GE(canConfirm.count(), 2);
    EXPECT_EQ(model->note(), QStringLiteral("typed later")) << "the sheet keeps what the moderator typed";

    // The retry succeeds with strike 3, and its decision carries the note typed later.
    const auto sent = confirmed(*model, {3, std::nullopt});
    EXPECT_EQ(std::get<ModerationDecision::Ban>(sent.value).note, QStringLiteral("typed later"));
    EXPECT_EQ(model->failure(), QStringLiteral("That didn't work. Try again.")) << "a success does not clear it";
}

namespace {

// The moderation server as the real use cases reach it: records each decision and answers strike 2.
class DecisionLog final : public Domain::ModerationRepository {
public:
    // Each resolve is appended as a target and decision pair, in call order.
    QList<std::pair<ModerationTarget, ModerationDecision>> resolved;

    Support::Task<QList<Domain::ReportedMeme>> reportedMemes(qint64) override { co_return {}; }
    Support::Task<QList<Domain::ReportedAccount>> reportedAccounts(qint64) override { co_return {}; }
    Support::Task<Domain::ModerationOutcome> resolve(ModerationTarget target, ModerationDecision decision) override
    {
        resolved.append({target, decision});
        // Every resolve answers strike 2 with no end date, which the sheet words as a 12-hour ban.
        co_return Domain::ModerationOutcome{2, std::nullopt};
    }
    Support::Task<QList<Domain::ModerationLogEntry>> log(qint64) override { co_return {}; }
};

} // namespace

// Over the real use cases: the two decisions that make no sense are refused before anything is sent and show
// the sheet's one failure text; a long note reaches the server trimmed and clipped.
TEST(ModerationSheetOverTheUseCases, RefusedDecisionsAndTheNoteClipping)
{
    auto server = std::make_shared<DecisionLog>();
    auto session = std::make_shared<FeedTesting::StubSession>();
    session->account = FeedTesting::staff(QStringLiteral("9"), true, false);
    auto useCases = std::make_shared<Domain::ModerationUseCasesImpl>(server, session);
    auto clock = std::make_shared<TestKit::TestClock>();
    // Runs one confirm to completion; the repository answers at once, so no gate is needed.
    const auto confirmAs = [](ModerationActionViewModel& sheet) { return runSync(sheet.confirm()); };

    // Removing an account and banning a meme with no creator are the two refused combinations
    // tried here.
    ModerationActionViewModel removeAccount(
        ModerationRequest{ModerationTarget::account(person(QStringLiteral("5"))), Kind::remove}, useCases, clock);
    removeAccount.setReason(ReportReason::spam);
    ModerationActionViewModel banOrphan(ModerationRequest{ModerationTarget::meme(meme(QStringLiteral("m1"))), Kind::ban},
                                        useCases, clock);
    banOrphan.setReason(ReportReason::spam);
    for (ModerationActionViewModel* sheet : {&removeAccount, &banOrphan}) {
        EXPECT_FALSE(confirmAs(*sheet));
        EXPECT_EQ(sheet->failure(), QStringLiteral("That didn't work. Try again."));
    }
    EXPECT_TRUE(server->resolved.isEmpty()) << "refused before anything is sent";

    ModerationActionViewModel ban(ModerationRequest{ModerationTarget::account(person(QStringLiteral("5"))), Kind::ban},
                                  useCases, clock);
    ban.setReason(ReportReason::harassment);
    // Two spaces, 600 x characters and a newline: trimming leaves 600 x, then clipping cuts them
    // to noteLimit.
    ban.setNote(QStringLiteral("  ") + QString(600, u'x') + QStringLiteral("\n"));
    const auto outcome = confirmAs(ban);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(ban.doneMessage(*outcome), QStringLiteral("🚫 Banned for 12 hours (strike 2)"));
    ASSERT_EQ(server->resolved.size(), 1);
    const auto& sent = std::get<ModerationDecision::Ban>(server->resolved.first().second.value);
    EXPECT_EQ(sent.note, QString(Domain::ModerationUseCasesImpl::noteLimit, u'x'));
    // For an account ban the take-down flag is sent false.
    EXPECT_FALSE(sent.removingMeme);
}
