/*
 * Checks the moderation value types: the ban length for each strike, when a new strike is added,
 * and the raw texts, emoji and lists of report reasons. It also checks the account and reasons of
 * each target kind, and equality of decisions and log actions. Each test calls free functions or
 * static members directly, with no fakes.
 */
#include "Domain/Feed/Moderation/BanLadder.h"
#include "Domain/Feed/Moderation/ModerationDecision.h"
#include "Domain/Feed/Moderation/ModerationLogEntry.h"
#include "Domain/Feed/Moderation/ModerationTarget.h"
#include "Domain/Feed/Moderation/ReportReason.h"
#include "Support/Text/TextMeasures.h"

#include <gtest/gtest.h>

namespace Domain {

TEST(BanLadder, DurationsByStrike)
{
    // Strikes at or below 1 share the shortest duration, and 4 and above share the longest.
    const std::pair<qint64, double> cases[] = {
        {-3, 3600}, {0, 3600}, {1, 3600}, {2, 43200}, {3, 86400}, {4, 31536000}, {5, 31536000}, {100, 31536000},
    };
    for (const auto& [strike, seconds] : cases)
        EXPECT_EQ(BanLadder::duration(strike), seconds) << strike;
}

TEST(BanLadder, ARunningBanAddsNoStrike)
{
    const Support::Date now{1000};
    // No new strike while a running ban still ends after now; a ban ending exactly now or earlier,
    // or no ban at all, adds one to the count.
    EXPECT_EQ(BanLadder::nextStrike(0, std::nullopt, now), 1);
    EXPECT_EQ(BanLadder::nextStrike(3, now.addingSeconds(1), now), std::nullopt);
    EXPECT_EQ(BanLadder::nextStrike(3, now, now), 4);
    EXPECT_EQ(BanLadder::nextStrike(3, now.addingSeconds(-60), now), 4);
}

TEST(ReportReason, RawTextsEmojiAndLists)
{
    // Parsing is case-sensitive.
    EXPECT_EQ(reportReason(u"spam"), ReportReason::spam);
    EXPECT_EQ(reportReason(u"Spam"), std::nullopt);
    for (ReportReason reason : ReportReasons::all()) {
        EXPECT_EQ(reportReason(rawValue(reason)), reason);
        // Every emoji is four UTF-8 bytes except the one for stolen, which is seven.
        EXPECT_EQ(Support::Text::utf8Length(emoji(reason)), reason == ReportReason::stolen ? 7 : 4)
            << rawValue(reason).toStdString();
    }
    EXPECT_EQ(ReportReasons::all().size(), 8);
    EXPECT_EQ(title(ReportReason::impersonation), QStringLiteral("Pretending to be someone else"));

    using R = ReportReason;
    EXPECT_EQ(ReportReasons::forMemes(), (QList<R>{R::nudity, R::harassment, R::violence, R::spam, R::stolen, R::other}));
    EXPECT_EQ(ReportReasons::forAccounts(), (QList<R>{R::spam, R::inappropriate, R::harassment, R::impersonation, R::other}));
}

TEST(ModerationTarget, AccountAndReasonsFollowTheCase)
{
    FeedMeme meme;
    meme.id = QStringLiteral("5");
    EXPECT_EQ(ModerationTarget::meme(meme).account(), std::nullopt);
    EXPECT_EQ(ModerationTarget::meme(meme).id(), QStringLiteral("5"));
    EXPECT_EQ(ModerationTarget::meme(meme).reasons(), ReportReasons::forMemes());

    Account poster;
    poster.id = QStringLiteral("9");
    meme.creator = poster;
    EXPECT_EQ(ModerationTarget::meme(meme).account(), poster);
    EXPECT_EQ(ModerationTarget::account(poster).account(), poster);
    EXPECT_EQ(ModerationTarget::account(poster).id(), QStringLiteral("9"));
    EXPECT_EQ(ModerationTarget::account(poster).reasons(), ReportReasons::forAccounts());
}

TEST(ModerationDecision, EqualityCoversEveryPayloadField)
{
    using D = ModerationDecision;
    EXPECT_EQ(D{D::Keep{}}, D{D::Keep{}});
    EXPECT_NE((D{D::Ban{ReportReason::spam, std::nullopt, true}}), (D{D::Ban{ReportReason::spam, std::nullopt, false}}));
    EXPECT_NE((D{D::Remove{ReportReason::spam, std::nullopt}}), (D{D::Ban{ReportReason::spam, std::nullopt, false}}));

    EXPECT_EQ(moderationAction(u"ban"), ModerationLogEntry::Action::ban);
    EXPECT_EQ(moderationAction(u"Ban"), std::nullopt);
    EXPECT_EQ(rawValue(ModerationLogEntry::Action::keep), QStringLiteral("keep"));
}

} // namespace Domain
