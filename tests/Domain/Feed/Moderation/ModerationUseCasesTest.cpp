/*
 * Checks that ModerationUseCasesImpl refuses non-staff viewers and nonsensical decisions before
 * calling the repository, and that notes are trimmed and clipped before they are sent.
 * RecordingModeration logs every call in `calls` and keeps each resolved target and decision, so
 * tests can read back exactly what was sent. With `refuses` set, resolve records the call and then
 * throws a server refusal. ModerationFixture starts with a moderator account whose id is "9", and
 * tests replace `session->account` to change the viewer.
 */
#include "Domain/Feed/Moderation/ModerationError.h"
#include "Domain/Feed/Moderation/ModerationUseCasesImpl.h"

#include "Domain/Accounts/ErrorKind.h"
#include "Domain/Feed/FeedTesting.h"
#include "Support/Kit/RunSync.h"

#include <gtest/gtest.h>

namespace Domain {

namespace {

class RecordingModeration final : public ModerationRepository {
public:
    QStringList calls;
    QList<std::pair<ModerationTarget, ModerationDecision>> resolved;
    // Makes resolve throw AccountsTesting::ServerRefusal after recording, to test that the error
    // propagates.
    bool refuses = false;

    Support::Task<QList<ReportedMeme>> reportedMemes(qint64 page) override
    {
        calls << QStringLiteral("memes %1").arg(page);
        co_return QList<ReportedMeme>{};
    }
    Support::Task<QList<ReportedAccount>> reportedAccounts(qint64 page) override
    {
        calls << QStringLiteral("accounts %1").arg(page);
        co_return QList<ReportedAccount>{};
    }
    Support::Task<ModerationOutcome> resolve(ModerationTarget target, ModerationDecision decision) override
    {
        calls << "resolve " + target.id();
        resolved.append({target, decision});
        if (refuses)
            throw AccountsTesting::ServerRefusal(QStringLiteral("already resolved"));
        // Fixed outcome for a successful resolve; the tests here look only at what was sent.
        co_return ModerationOutcome{2, Support::Date{100}};
    }
    Support::Task<QList<ModerationLogEntry>> log(qint64 page) override
    {
        calls << QStringLiteral("log %1").arg(page);
        co_return QList<ModerationLogEntry>{};
    }
};

struct ModerationFixture {
    std::shared_ptr<RecordingModeration> repository = std::make_shared<RecordingModeration>();
    std::shared_ptr<FeedTesting::StubSession> session = std::make_shared<FeedTesting::StubSession>();
    ModerationUseCasesImpl useCases{repository, session};

    // A moderator by default, so tests that are not about rights pass the staff check.
    ModerationFixture() { session->account = FeedTesting::staff(QStringLiteral("9"), true, false); }
};

// Builds a spam ban with the given note; removingMeme defaults to false.
ModerationDecision banWithNote(std::optional<QString> note, bool removingMeme = false)
{
    return ModerationDecision{ModerationDecision::Ban{ReportReason::spam, std::move(note), removingMeme}};
}

// Reads the note out of a Ban or Remove decision; any other kind, such as Keep, has no note.
std::optional<QString> sentNote(const ModerationDecision& decision)
{
    if (const auto* ban = std::get_if<ModerationDecision::Ban>(&decision.value))
        return ban->note;
    if (const auto* remove = std::get_if<ModerationDecision::Remove>(&decision.value))
        return remove->note;
    return std::nullopt;
}

} // namespace

// Expects staff to mean a moderator, the exact id "1", or a god flag that is true. A curator, an
// id that only resembles "1", and no account are not staff.
TEST(ModerationUseCases, WhoCountsAsStaff)
{
    const std::pair<std::optional<Account>, bool> cases[] = {
        {std::nullopt, false},
        {FeedTesting::staff("9", true, false), true},
        {FeedTesting::staff("9", false, true), false}, // a curator is no moderator
        {FeedTesting::staff("1", false, false), true},
        {FeedTesting::staff("01", false, false), false},
        {FeedTesting::staff(" 1", false, false), false},
        {FeedTesting::staff("9", false, false, true), true},
        {FeedTesting::staff("9", false, false, false), false},
    };
    for (const auto& [account, isStaff] : cases)
        EXPECT_EQ(ModerationUseCasesImpl::isStaff(account), isStaff) << (account ? account->id.toStdString() : "none");
}

TEST(ModerationUseCases, NonStaffIsRefusedBeforeAnyRequest)
{
    // Runs once with no account and once with a curator, each on a fresh fixture so the recordings
    // start empty.
    for (const std::optional<Account>& viewer :
         {std::optional<Account>(), std::optional<Account>(FeedTesting::staff("9", false, true))}) {
        ModerationFixture f;
        f.session->account = viewer;
        using Kind = ModerationError::Kind;
        const auto refusal = [](auto task) { return AccountsTesting::kindOf<ModerationError>(std::move(task)); };
        EXPECT_EQ(refusal(f.useCases.reportedMemes(0)), Kind::notAllowed);
        EXPECT_EQ(refusal(f.useCases.reportedAccounts(0)), Kind::notAllowed);
        EXPECT_EQ(refusal(f.useCases.log(0)), Kind::notAllowed);
        // Not `nothingToRemove`: the staff check comes first.
        const ModerationDecision remove{ModerationDecision::Remove{ReportReason::spam, std::nullopt}};
        EXPECT_EQ(refusal(f.useCases.resolve(ModerationTarget::account(FeedTesting::person("5")), remove)),
                  Kind::notAllowed);
        // Nothing reached the repository for either viewer.
        EXPECT_TRUE(f.repository->calls.isEmpty());
    }

    ModerationFixture staff;
    TestKit::runSync(staff.useCases.reportedMemes(3));
    TestKit::runSync(staff.useCases.reportedAccounts(0));
    TestKit::runSync(staff.useCases.log(7));
    EXPECT_EQ(staff.repository->calls, (QStringList{"memes 3", "accounts 0", "log 7"}));
    // One session restore per allowed call.
    EXPECT_EQ(staff.session->restores, 3);
}

// Only removing from an account, and banning a meme's poster when the meme has none, are refused.
// The other six combinations are sent, as the count of resolved entries at the end shows.
TEST(ModerationUseCases, TheTwoNonsensicalDecisionsAreRefused)
{
    ModerationFixture f;
    const FeedMeme orphan = FeedTesting::memeBy("m1", std::nullopt);
    const FeedMeme posted = FeedTesting::memeBy("m2", FeedTesting::person("5"));
    const Account account = FeedTesting::person("5");
    using D = ModerationDecision;
    using Kind = ModerationError::Kind;
    const auto refusal = [](auto task) { return AccountsTesting::kindOf<ModerationError>(std::move(task)); };

    EXPECT_EQ(refusal(f.useCases.resolve(ModerationTarget::account(account), D{D::Remove{ReportReason::spam, {}}})),
              Kind::nothingToRemove);
    EXPECT_EQ(refusal(f.useCases.resolve(ModerationTarget::meme(orphan), banWithNote(std::nullopt, true))), Kind::noPoster);
    EXPECT_TRUE(f.repository->calls.isEmpty());

    // Everything else is sent.
    EXPECT_EQ(refusal(f.useCases.resolve(ModerationTarget::meme(orphan), D{D::Keep{}})), std::nullopt);
    EXPECT_EQ(refusal(f.useCases.resolve(ModerationTarget::meme(orphan), D{D::Remove{ReportReason::nudity, {}}})),
              std::nullopt);
    EXPECT_EQ(refusal(f.useCases.resolve(ModerationTarget::meme(posted), banWithNote(std::nullopt, true))), std::nullopt);
    EXPECT_EQ(refusal(f.useCases.resolve(ModerationTarget::meme(posted), banWithNote(std::nullopt, false))), std::nullopt);
    EXPECT_EQ(refusal(f.useCases.resolve(ModerationTarget::account(account), D{D::Keep{}})), std::nullopt);
    EXPECT_EQ(refusal(f.useCases.resolve(ModerationTarget::account(account), banWithNote(std::nullopt))), std::nullopt);
    // Six, not eight: the two refused decisions never reached the repository.
    EXPECT_EQ(f.repository->resolved.size(), 6);
}

// Notes are trimmed of surrounding whitespace, including U+2028, and become absent when nothing is
// left. They are then cut to at most 500 UTF-8 bytes at a character boundary. The last case shows
// that trimming comes before clipping: 493 letters plus the seven-byte sequence make exactly 500
// bytes, so all of it is kept.
TEST(ModerationUseCases, NotesAreTrimmedAndClippedBeforeTheyAreSent)
{
    ModerationFixture f;
    const ModerationTarget target = ModerationTarget::account(FeedTesting::person("5"));
    const QString family = QStringLiteral("\U0001F575\uFE0F"); // two scalars, seven bytes
    const std::pair<std::optional<QString>, std::optional<QString>> cases[] = {
        {std::nullopt, std::nullopt},
        {QStringLiteral(" \n\t\u2028 "), std::nullopt},
        {QStringLiteral(" word \n"), QStringLiteral("word")},
        {QString(500, u'a'), QString(500, u'a')},
        {QString(501, u'a'), QString(500, u'a')},
        {QString(600, u'a'), QString(500, u'a')},
        {QString(499, u'a') + QStringLiteral("\U0001F600"), QString(499, u'a')},
        {QString(498, u'a') + family, QString(498, u'a')},
        {QStringLiteral("  ") + QString(493, u'a') + family + QStringLiteral(" "), QString(493, u'a') + family},
    };
    for (const auto& [note, sent] : cases) {
        TestKit::runSync(f.useCases.resolve(target, banWithNote(note)));
        EXPECT_EQ(sentNote(f.repository->resolved.last().second), sent);
    }
    // Remove decisions are clipped the same way: 700 letters become 500.
    const ModerationDecision remove{ModerationDecision::Remove{ReportReason::spam, QString(700, u'b')}};
    TestKit::runSync(f.useCases.resolve(ModerationTarget::meme(FeedTesting::memeBy("m", std::nullopt)), remove));
    EXPECT_EQ(sentNote(f.repository->resolved.last().second), QString(500, u'b'));
}

// The repository's error is expected to propagate as a Support::Error whose serverReason is the
// server's own text.
TEST(ModerationUseCases, TheServersRefusalReachesTheCallerUnchanged)
{
    ModerationFixture f;
    f.repository->refuses = true;
    try {
        TestKit::runSync(f.useCases.resolve(ModerationTarget::account(FeedTesting::person("5")),
                                            ModerationDecision{ModerationDecision::Keep{}}));
        FAIL() << "the refusal was lost";
    } catch (const Support::Error& error) {
        EXPECT_EQ(error.serverReason(), QStringLiteral("already resolved"));
    }
}

} // namespace Domain
